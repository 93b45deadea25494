#include "unionhost/cli/TOperatorCommands.h"

#include <string>
#include <vector>

#include "host/TKSVException.h"
#include "unionhost/cli/TCommandInterpreter.h"
#include "unionhost/host/THost.h"
#include "unionhost/ops/TDriftJsonWriter.h"
#include "unionhost/ops/TDriftReport.h"
#include "unionhost/ops/TLoadHealth.h"
#include "unionhost/ops/TSchemaDirectoryScanner.h"
#include "unionhost/ops/TSchemaListBuilder.h"
#include "unionhost/ops/TSchemaListWriter.h"

namespace NQOVKSV20 {

namespace {

void SchemaList(TArguments& arguments, std::ostream& out)
{
    const std::string output = arguments.TakeOption("--output");
    const std::string version = arguments.TakeOption("--version", "1.0");
    const std::string directory = arguments.TakePositional("the schema directory");
    arguments.Finish();

    TSchemaDirectoryScanner scanner;
    const TSchemaListBuilder::TResult result = TSchemaListBuilder::Build(scanner.ScanDirectory(directory));
    if (!result.fProblems.empty()) {
        std::string text = "no list written: " + std::to_string(result.fProblems.size()) + " problem" +
                           (result.fProblems.size() == 1 ? "" : "s") + " in " + directory;
        for (const std::string& problem : result.fProblems) {
            text += "\n  " + problem;
        }
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kParseError), text);
    }
    const std::string text = TSchemaListWriter::Format(result.fFiles, version);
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

void Drift(const THost& host, TArguments& arguments, std::ostream& out)
{
    const bool json = arguments.TakeFlag("--json");
    arguments.Finish();
    const TDriftReport report = TDriftReport::Build(host.GetUnderlyingNamespaces());
    if (json) {
        TDriftJsonWriter::Write(report, out);
    } else {
        report.WriteText(out);
    }
}

// The plug-in loads the listed files from data/schema beside itself.
std::string SchemaDirectory(const THost& host)
{
    const std::vector<std::string>& plugins = host.GetPluginFiles();
    const std::string pluginDirectory =
        plugins.empty() ? host.GetPluginPath() : plugins.front().substr(0, plugins.front().rfind('/'));
    return pluginDirectory + "/data/schema";
}

void Health(const THost& host, TArguments& arguments, std::ostream& out)
{
    arguments.Finish();
    TLoadHealth::Measure(host.GetSchemaListPath(), SchemaDirectory(host), host.GetLoadErrors(), host.GetRepository())
        .WriteText(out);
}

} // namespace

void RegisterSchemaListCommand(TCommandInterpreter& interpreter)
{
    interpreter.Register("schemalist", "schemalist DIRECTORY [--output FILE] [--version VERSION]",
                         "Orders the CIM-XML files of a directory so that they load in one pass (qualifier "
                         "declarations first, superclasses before subclasses) and writes the schema list, to "
                         "FILE (replaced whole, only when nothing is wrong) or to the output. Reports each class "
                         "whose superclass is in no file, each class declared twice and each superclass cycle.",
                         [](TArguments& arguments, std::ostream& out) { SchemaList(arguments, out); });
}

void RegisterOperatorCommands(TCommandInterpreter& interpreter, const THost& host)
{
    RegisterSchemaListCommand(interpreter);
    interpreter.Register("drift", "drift [--json]",
                         "How the same-named classes of the attached namespaces differ from the first "
                         "namespace's, which the union class answers from: superclass, properties and their "
                         "types, keys, methods, qualifiers.",
                         [&host](TArguments& arguments, std::ostream& out) { Drift(host, arguments, out); });
    interpreter.Register(
        "health", "health",
        "How the repository was filled: the files the schema list names, those that loaded, those that failed and "
        "why, what the repository holds, and the error lines of the "
        "allocation.",
        [&host](TArguments& arguments, std::ostream& out) { Health(host, arguments, out); });
}

} // namespace NQOVKSV20
