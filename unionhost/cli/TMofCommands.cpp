#include "unionhost/cli/TMofCommands.h"

#include <string>
#include <vector>

#include "host/TKSVException.h"
#include "unionhost/cli/TCommandInterpreter.h"
#include "unionhost/mof/TMofCompiler.h"
#include "unionhost/mof/TMofOutput.h"

namespace NQOVKSV20 {

namespace {

std::string Count(std::size_t count, const std::string& what, const std::string& plural = std::string())
{
    return std::to_string(count) + " " + (count == 1 ? what : plural.empty() ? what + "s" : plural);
}

unsigned long ErrorLimit(const std::string& text)
{
    std::size_t end = 0;
    unsigned long limit = 0;
    try {
        limit = std::stoul(text, &end);
    } catch (const std::exception&) {
        end = 0;
    }
    if (end != text.size() || limit == 0) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter),
                            "--max-errors needs a count above 0, not \"" + text + "\"");
    }
    return limit;
}

void Mof(TArguments& arguments, std::ostream& out)
{
    const std::string output = arguments.TakeOption("--output");
    const std::string version = arguments.TakeOption("--version", "1.0");
    const unsigned long limit = ErrorLimit(arguments.TakeOption("--max-errors", "50"));
    std::vector<std::string> files{arguments.TakePositional("a MOF file")};
    for (std::string file; !(file = arguments.TakeOptionalPositional()).empty();) {
        files.push_back(file);
    }
    arguments.Finish();
    if (output.empty()) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), "--output DIR is needed");
    }

    TMofCompiler compiler(limit);
    for (const std::string& file : files) {
        compiler.AddFile(file);
    }
    const bool resolved = compiler.Resolve();
    for (const std::string& message : compiler.GetDiagnostics().GetMessages()) {
        out << message << "\n";
    }
    const TMofDiagnostics& diagnostics = compiler.GetDiagnostics();
    if (!resolved) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kParseError),
                            Count(diagnostics.GetErrorCount(), "error") + ", " +
                                Count(diagnostics.GetWarningCount(), "warning") + "; " + output + " is left as it was");
    }
    const std::vector<TMofCompiler::TFile> written = compiler.Write();
    TMofOutput::WriteDirectory(written, output, version);
    const TMofSchema& schema = compiler.GetSchema();
    out << "wrote " << output << ": " << Count(schema.fOrder.size(), "class", "classes") << ", "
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
    interpreter.Register("mof", "mof MOF-FILE... --output DIR [--version VERSION] [--max-errors N]",
                         "Compiles MOF (DMTF DSP0221) files and what they include into CIM-XML in DIR: a file for "
                         "each class with its inherited members, qualifiers.xml, a file for the instances of each "
                         "MOF file that declares some, and the schema list schema.xml in load order. Every error is "
                         "shown as FILE:LINE:COLUMN (up to N, 50 by default); with any, DIR is left as it was. DIR "
                         "holds the output only: an earlier one is replaced whole.",
                         [](TArguments& arguments, std::ostream& out) { Mof(arguments, out); });
}

} // namespace NQOVKSV20
