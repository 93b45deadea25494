/*
 * Gives the interpreter three operator commands and holds their handlers. Each registration joins
 * an options type, a function that binds the command's words to it, and a handler that runs with
 * the filled options. The schemalist handler works on a directory alone and reports trouble by
 * throwing. The drift and health handlers take a started host they may only read, build a report
 * object from it and write that report out. Their result, kClean or kFound, comes from the same
 * report object, so the text and the outcome cannot disagree.
 */
#include "unionhost/cli/TOperatorCommands.h"

#include <string>
#include <vector>

#include "host/TKSVException.h"
#include "unionhost/cli/TCommandInterpreter.h"
#include "unionhost/cli/TCommonOptions.h"
#include "unionhost/host/THost.h"
#include "unionhost/ops/TDriftJsonWriter.h"
#include "unionhost/ops/TDriftReport.h"
#include "unionhost/ops/TLoadHealth.h"
#include "unionhost/ops/TSchemaDirectoryScanner.h"
#include "unionhost/ops/TSchemaListBuilder.h"
#include "unionhost/ops/TSchemaListWriter.h"

namespace NQOVKSV20 {

namespace {

struct TSchemaListOptions {
    std::string fDirectory;
    std::string fOutput;
    std::string fVersion = "1.0";
};

// Binds the words to the members by reference, so the options must outlive the parse. DIRECTORY
// has no dashes and is therefore positional. The default of --version is captured for the help
// from the member's value at this moment, so the member must be set before this runs.
void DefineSchemaList(CLI::App& command, TSchemaListOptions& options)
{
    command.add_option("DIRECTORY", options.fDirectory, "the folder of CIM-XML files")->required();
    command.add_option("--output", options.fOutput, "the list file, replaced whole only when nothing is wrong")
        ->type_name("FILE");
    command.add_option("--version", options.fVersion, "the list's version")
        ->type_name("VERSION")
        ->capture_default_str();
}

// All or nothing: the list is formatted only after the builder reported no problem, so an existing
// output file is untouched when the directory is faulty.
void SchemaList(const TSchemaListOptions& options, std::ostream& out)
{
    const std::string& output = options.fOutput;
    const std::string& version = options.fVersion;
    const std::string& directory = options.fDirectory;

    TSchemaDirectoryScanner scanner;
    const TSchemaListBuilder::TResult result = TSchemaListBuilder::Build(scanner.ScanDirectory(directory));
    // All problems go into one exception, one indented line each, so that a directory can be
    // mended in one round. With two problems the text begins "no list written: 2 problems in",
    // followed by the directory.
    if (!result.fProblems.empty()) {
        std::string text = "no list written: " + std::to_string(result.fProblems.size()) + " problem" +
                           (result.fProblems.size() == 1 ? "" : "s") + " in " + directory;
        for (const std::string& problem : result.fProblems) {
            text += "\n  " + problem;
        }
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kParseError), text);
    }
    const std::string text = TSchemaListWriter::Format(result.fFiles, version);
    // Without --output the list itself goes to the stream, and nothing else may be mixed into it.
    // The count and the skipped files are therefore told only when the list went to a file.
    if (output.empty()) {
        out << text;
        return;
    }
    TSchemaListWriter::WriteFile(output, text);
    out << "wrote " << output << ": " << result.fFiles.size() << " files\n";
    for (const std::string& skipped : result.fSkipped) {
        out << "  skipped " << skipped << "\n";
    }
}

struct TDriftOptions {
    bool fJson = false;
};

void DefineDrift(CLI::App& command, TDriftOptions& options)
{
    command.add_flag("--json", options.fJson, "writes the report as one JSON document");
}

TCommandInterpreter::EOutcome Drift(const THost& host, const TDriftOptions& options, std::ostream& out)
{
    const TDriftReport report = TDriftReport::Build(host.GetUnderlyingNamespaces());
    if (options.fJson) {
        TDriftJsonWriter::Write(report, out);
    } else {
        report.WriteText(out);
    }
    // The outcome depends on the differences alone, whichever of the two formats was written.
    return report.GetDrifts().empty() ? TCommandInterpreter::kClean : TCommandInterpreter::kFound;
}

// The plug-in loads the listed files from data/schema beside itself.
std::string SchemaDirectory(const THost& host)
{
    // The first plug-in file decides the directory; with no files the configured plug-in path
    // stands in. For example, "/opt/u/plugins/a.so" is cut at its last slash and gives
    // "/opt/u/plugins/data/schema".
    const std::vector<std::string>& plugins = host.GetPluginFiles();
    const std::string pluginDirectory =
        plugins.empty() ? host.GetPluginPath() : plugins.front().substr(0, plugins.front().rfind('/'));
    return pluginDirectory + "/data/schema";
}

// A failed file or an error line makes the exit status 1, as drift's
// differences do, so that a script or a monitor can tell from it alone.
TCommandInterpreter::EOutcome Health(const THost& host, const TNoOptions&, std::ostream& out)
{
    const TLoadHealth health = TLoadHealth::Measure(host.GetSchemaListPath(), SchemaDirectory(host),
                                                    host.GetLoadErrors(), host.GetRepository());
    health.WriteText(out);
    return health.IsHealthy() ? TCommandInterpreter::kClean : TCommandInterpreter::kFound;
}

} // namespace

void RegisterOperatorCommands(TCommandInterpreter& interpreter)
{
    interpreter.AddCommand<TSchemaListOptions>(
        "schemalist",
        "Orders the CIM-XML files of a directory so that they load in one pass (qualifier declarations first, "
        "superclasses before subclasses) and writes the schema list, to FILE or to the output. Reports each class "
        "whose superclass is in no file, each class declared twice and each superclass cycle. Needs no host.",
        DefineSchemaList, SchemaList);
    // A host command's handler gets the host as its first argument, which is why this registration
    // differs from that of schemalist.
    interpreter.AddHostCommand<TDriftOptions>(
        "drift",
        "How the same-named classes of the attached namespaces differ from the first namespace's, which the union "
        "class answers from: superclass, properties with their types and default values, keys, methods with their "
        "parameters, qualifiers with their values and flavors. Exit status 1 when any class differs, 0 otherwise "
        "(as diff).",
        DefineDrift, Drift);
    interpreter.AddHostCommand<TNoOptions>(
        "health",
        "How the repository was filled: the files the schema list names, those that loaded, those that failed and "
        "why, what the repository holds, and the error lines of the allocation. Exit status 1 when a listed file "
        "failed or an error line was logged, 0 otherwise.",
        TCommonOptions::AddNothing, Health);
}

} // namespace NQOVKSV20
