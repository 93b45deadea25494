/*
 * Runs the mof command, which turns MOF files into a directory of CIM-XML. DefineMof binds the
 * options, and Mof takes the compiler through a fixed order: add the files, resolve, report the
 * messages, then write. The output directory is touched in the last step alone, after resolving
 * has succeeded.
 */
#include "unionhost/cli/TMofCommands.h"

#include <string>
#include <vector>

#include "host/TKSVException.h"
#include "unionhost/cli/TCommandInterpreter.h"
#include "unionhost/mof/TMofCompiler.h"
#include "unionhost/mof/TMofOutput.h"

namespace NQOVKSV20 {

namespace {

struct TMofOptions {
    std::vector<std::string> fFiles;
    std::string fOutput;
    std::string fVersion = "1.0";
    std::size_t fMaxErrors = 50;
};

void DefineMof(CLI::App& command, TMofOptions& options)
{
    command.add_option("MOF-FILE", options.fFiles, "the MOF files; what they include is read with them")
        ->required()
        ->type_name("FILE");
    command.add_option("--output", options.fOutput, "the directory of the output, replaced whole")
        ->required()
        ->type_name("DIR");
    // capture_default_str takes the value the variable holds now as the default shown in the help,
    // so the struct's initial values are the one place to change it.
    command.add_option("--version", options.fVersion, "the schema list's version")
        ->type_name("VERSION")
        ->capture_default_str();
    // PositiveNumber turns away 0 and negative numbers while the command line is parsed.
    command.add_option("--max-errors", options.fMaxErrors, "the errors shown at the most")
        ->type_name("N")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
}

std::string Count(std::size_t count, const std::string& what, const std::string& plural = std::string())
{
    // Count(1, "class", "classes") gives "1 class" and Count(2, "class", "classes") gives "2
    // classes"; without a plural an s is added, so Count(0, "file") gives "0 files".
    return std::to_string(count) + " " + (count == 1 ? what : plural.empty() ? what + "s" : plural);
}

void Mof(const TMofOptions& options, std::ostream& out)
{
    TMofCompiler compiler(options.fMaxErrors);
    for (const std::string& file : options.fFiles) {
        // All files go in before the single Resolve below, which works on them together.
        compiler.AddFile(file);
    }
    const bool resolved = compiler.Resolve();
    // The messages are written before the result is looked at, so warnings show after a success as
    // well as after a failure.
    for (const std::string& message : compiler.GetDiagnostics().GetMessages()) {
        out << message << "\n";
    }
    const TMofDiagnostics& diagnostics = compiler.GetDiagnostics();
    // Throwing here, ahead of Write and WriteDirectory, is what keeps the earlier output directory
    // as it was. The counts go into the exception's text, for instance "2 errors, 1 warning; DIR
    // is left as it was".
    if (!resolved) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kParseError),
                            Count(diagnostics.GetErrorCount(), "error") + ", " +
                                Count(diagnostics.GetWarningCount(), "warning") + "; " + options.fOutput +
                                " is left as it was");
    }
    const std::vector<TMofCompiler::TFile> written = compiler.Write();
    TMofOutput::WriteDirectory(written, options.fOutput, options.fVersion);
    const TMofSchema& schema = compiler.GetSchema();
    // The summary comes after WriteDirectory has returned, so an exception while writing prevents
    // it. The file count covers what the compiler returned; schema.xml is named apart.
    out << "wrote " << options.fOutput << ": " << Count(schema.fOrder.size(), "class", "classes") << ", "
        << Count(schema.fQualifierDecls.size(), "qualifier declaration") << ", "
        << Count(schema.fInstances.size(), "instance") << " in " << Count(written.size(), "file") << " and schema.xml";
    if (diagnostics.GetWarningCount() != 0) {
        out << " (" << Count(diagnostics.GetWarningCount(), "warning") << ")";
    }
    out << "\n";
}

} // namespace

void RegisterMofCommand(TCommandInterpreter& interpreter)
{
    // AddCommand is used, not AddHostCommand, and Mof accordingly takes no THost.
    interpreter.AddCommand<TMofOptions>(
        "mof",
        "Compiles MOF (DMTF DSP0221) files and what they include into CIM-XML in DIR: a file for each class with its "
        "inherited members, qualifiers.xml, a file for the instances of each MOF file that declares some, and the "
        "schema list schema.xml in load order. Every error is shown as FILE:LINE:COLUMN (up to N); with any, DIR is "
        "left as it was. DIR holds the output only: an earlier one is replaced whole. Needs no host.",
        DefineMof, Mof);
}

} // namespace NQOVKSV20
