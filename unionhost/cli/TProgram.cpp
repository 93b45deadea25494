#include "unionhost/cli/TProgram.h"

#include <exception>
#include <filesystem>
#include <fstream>

#include <boost/shared_ptr.hpp>

#include "host/TKSVException.h"
#include "host/TRootObject.h"
#include "unionhost/cli/TCommandGroups.h"
#include "unionhost/cli/TCommandInterpreter.h"
#include "unionhost/host/THost.h"
#include "unionhost/host/THostDescriptionReader.h"
#include "unionhost/host/TLogFilter.h"

namespace NQOVKSV20 {

namespace {

[[noreturn]] void Refuse(const std::string& text)
{
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), text);
}

std::string Describe(const std::exception& error)
{
    const TKSVException* host = dynamic_cast<const TKSVException*>(&error);
    return host != nullptr && !host->GetDetail().empty() ? host->GetDetail() : error.what();
}

int ParseVerbosity(const std::string& text)
{
    if (text.size() != 1 || text[0] < '0' || text[0] > '4') {
        Refuse("--verbosity takes a number from 0 (errors) to 4 (debug), not \"" + text + "\"");
    }
    return text[0] - '0';
}

// The core logger for the length of the program.
class TScopedLogger {
public:
    explicit TScopedLogger(boost::shared_ptr<ILogger> logger) : fPrevious(TRootObject::SetCoreLogger(logger)) {}
    ~TScopedLogger() { TRootObject::SetCoreLogger(fPrevious); }
    TScopedLogger(const TScopedLogger&) = delete;
    TScopedLogger& operator=(const TScopedLogger&) = delete;

private:
    boost::shared_ptr<ILogger> fPrevious;
};

} // namespace

void TProgram::WriteUsage(std::ostream& out)
{
    out << "usage: unionhost [options] HOST-DESCRIPTION [COMMAND ...]\n"
           "       unionhost [options] --no-host [COMMAND ...]\n"
           "Loads the plug-ins, makes the namespaces the host description names, allocates a union\n"
           "namespace over them and answers commands: each COMMAND argument, then the lines of --file,\n"
           "or else the lines of standard input (with a prompt on a terminal). \"help\" lists the commands.\n"
           "options:\n"
           "  --plugins DIR        the plug-in directory (default: the description's PLUGINDIR,\n"
           "                       else ../plugins beside the program)\n"
           "  --file FILE          run the commands of FILE, one a line\n"
           "  --echo               print each command and comment before its answer\n"
           "  --no-host            start no host: only the commands that need none (schemalist)\n"
           "  -v, --verbosity N    log lines shown on standard error: 0 errors, 1 warnings (default),\n"
           "                       2 notices, 3 information, 4 debugging; each -v adds one\n"
           "  -h, --help           this text\n";
}

TProgram::TOptions TProgram::ParseOptions(const std::vector<std::string>& arguments) const
{
    TOptions options;
    bool onlyPositional = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const auto value = [&](const std::string& name) -> std::string {
            if (i + 1 >= arguments.size()) {
                Refuse(name + " needs a value");
            }
            return arguments[++i];
        };
        if (onlyPositional || argument.empty() || argument[0] != '-') {
            if (options.fDescription.empty() && !options.fNoHost) {
                options.fDescription = argument;
            } else {
                options.fCommands.push_back(argument);
            }
        } else if (argument == "--") {
            onlyPositional = true;
        } else if (argument == "-h" || argument == "--help") {
            options.fHelp = true;
        } else if (argument.find_first_not_of('v', 1) == std::string::npos && argument.size() > 1) {
            options.fVerbosity += static_cast<int>(argument.size() - 1);
        } else if (argument == "--verbosity") {
            options.fVerbosity = ParseVerbosity(value(argument));
        } else if (argument.compare(0, 12, "--verbosity=") == 0) {
            options.fVerbosity = ParseVerbosity(argument.substr(12));
        } else if (argument == "--plugins") {
            options.fPluginPath = value(argument);
        } else if (argument == "--file" || argument == "-f") {
            options.fFile = value(argument);
        } else if (argument == "--echo") {
            options.fEcho = true;
        } else if (argument == "--no-host") {
            if (!options.fDescription.empty()) {
                options.fCommands.insert(options.fCommands.begin(), options.fDescription);
                options.fDescription.clear();
            }
            options.fNoHost = true;
        } else {
            Refuse("unknown option " + argument);
        }
    }
    if (!options.fHelp && !options.fNoHost && options.fDescription.empty()) {
        Refuse("no host description given");
    }
    return options;
}

std::string TProgram::DefaultPluginPath()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::string();
    }
    return (program.parent_path().parent_path() / "plugins").string();
}

int TProgram::Run(const std::vector<std::string>& arguments)
{
    TOptions options;
    try {
        options = ParseOptions(arguments);
    } catch (const TKSVException& error) {
        fErr << "unionhost: " << Describe(error) << " (unionhost --help tells the usage)" << std::endl;
        return kExitStartFailed;
    }
    if (options.fHelp) {
        WriteUsage(fOut);
        return kExitOK;
    }
    const TScopedLogger logger(boost::shared_ptr<ILogger>(new TLogFilter(fErr, options.fVerbosity)));
    if (options.fNoHost) {
        return RunCommands(options, nullptr);
    }
    std::unique_ptr<THost> host;
    try {
        const THostDescription description = THostDescriptionReader::Read(options.fDescription);
        THost::TOptions hostOptions;
        hostOptions.fPluginPath = options.fPluginPath;
        if (hostOptions.fPluginPath.empty() && description.fPluginPath.empty()) {
            hostOptions.fPluginPath = DefaultPluginPath();
        }
        hostOptions.fProgress = fTerminals.fError ? &fErr : nullptr;
        host.reset(new THost(description, hostOptions));
    } catch (const std::exception& error) {
        fErr << "unionhost: " << Describe(error) << std::endl;
        return kExitStartFailed;
    }
    return RunCommands(options, host.get());
}

int TProgram::RunCommands(const TOptions& options, THost* host)
{
    TCommandInterpreter interpreter(fOut, fErr);
    interpreter.SetEcho(options.fEcho);
    if (host != nullptr) {
        RegisterCommandGroups(interpreter, *host);
    } else {
        RegisterHostFreeCommandGroups(interpreter);
    }

    unsigned int failures = 0;
    for (const std::string& command : options.fCommands) {
        if (interpreter.HasQuit()) {
            break;
        }
        failures += interpreter.Execute(command) ? 0 : 1;
    }
    if (!options.fFile.empty() && !interpreter.HasQuit()) {
        std::ifstream file(options.fFile);
        if (!file) {
            fErr << "error: cannot read command file " << options.fFile << std::endl;
            return kExitCommandFailed;
        }
        failures += interpreter.Run(file, false);
    }
    if (options.fCommands.empty() && options.fFile.empty()) {
        failures += interpreter.Run(fIn, fTerminals.fInput);
        if (fTerminals.fInput) {
            return kExitOK;
        }
    }
    return failures == 0 ? kExitOK : kExitCommandFailed;
}

} // namespace NQOVKSV20
