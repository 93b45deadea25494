/*
 * Turns the program's arguments into options, an optional host and a command, runs them and works
 * out the exit status. Options are parsed in up to two passes, before and after the HOST word,
 * both adding to the same TOptions. Run then prepares the command, installs the logger, starts the
 * host if something needs it and hands it to the interpreter, in that order. After that come the
 * command, the lines of the file, or, with neither, standard input. Failures are counted and
 * differences noted along the way, and both are weighed only at the end.
 */
#include "unionhost/cli/TProgram.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>

#include <CLI/CLI.hpp>
#include <boost/shared_ptr.hpp>

#include "host/TKSVException.h"
#include "host/TRootObject.h"
#include "unionhost/cli/TCommandGroups.h"
#include "unionhost/cli/TCommandHelpFormatter.h"
#include "unionhost/cli/TCommandInterpreter.h"
#include "unionhost/cli/TCommonOptions.h"
#include "unionhost/cli/TCompleter.h"
#include "unionhost/cli/THistory.h"
#include "unionhost/cli/TLineEditor.h"
#include "unionhost/cli/TUnionQuery.h"
#include "unionhost/host/THost.h"
#include "unionhost/host/THostDescriptionReader.h"
#include "unionhost/host/TLogFilter.h"

namespace NQOVKSV20 {

namespace {

const char kUsage[] = "unionhost [options] HOST COMMAND [ARGS...]\n"
                      "       unionhost [options] HOST                (a shell, or the lines of standard input)\n"
                      "       unionhost [options] --file FILE HOST\n"
                      "       unionhost [options] --no-host COMMAND [ARGS...]\n"
                      "       unionhost [options] passwd USERS-FILE USER";

const char kDescription[] =
    "Loads the plug-ins, makes the namespaces the host description HOST (see examples/host.xml) names, allocates a "
    "union namespace over "
    "them and runs COMMAND with its ARGS; without one, the lines of --file, or else a shell on a terminal (with "
    "history and completion) or the lines of standard input. \"unionhost HOST help\" lists the commands, "
    "\"unionhost HOST COMMAND --help\" tells one.";

[[noreturn]] void Refuse(const std::string& text)
{
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), text);
}

// A TKSVException is described by its detail when it has one; any other exception, or one without
// detail, by what().
std::string Describe(const std::exception& error)
{
    const TKSVException* host = dynamic_cast<const TKSVException*>(&error);
    return host != nullptr && !host->GetDetail().empty() ? host->GetDetail() : error.what();
}

// The core logger for the length of the program.
class TScopedLogger {
public:
    // SetCoreLogger hands back the logger it replaces, which the destructor reinstates. Copying is
    // barred because each copy would reinstate it again.
    explicit TScopedLogger(boost::shared_ptr<ILogger> logger) : fPrevious(TRootObject::SetCoreLogger(logger)) {}
    ~TScopedLogger() { TRootObject::SetCoreLogger(fPrevious); }
    TScopedLogger(const TScopedLogger&) = delete;
    TScopedLogger& operator=(const TScopedLogger&) = delete;

private:
    boost::shared_ptr<ILogger> fPrevious;
};

} // namespace

// Binds the options to the caller's TOptions, so an option absent from one pass keeps the value an
// earlier pass gave it. The count of -v goes to a variable of its own, because each pass counts
// afresh and would overwrite the total.
void TProgram::Define(CLI::App& program, TOptions& options, int& moreVerbose)
{
    program.formatter(std::make_shared<TCommandHelpFormatter>(kUsage));
    // The options are the program's up to the first word: HOST, or the
    // command with --no-host; the words after the command are its own.
    program.prefix_command();
    program
        .add_option("--plugins", options.fPluginPath,
                    "the plug-in directory (default: the description's PLUGINDIR, else ../plugins beside the "
                    "program)")
        ->type_name("DIR");
    program.add_option("-f,--file", options.fFile, "runs the commands of FILE, one a line")->type_name("FILE");
    program.add_flag("--echo", options.fEcho, "prints each command and comment before its answer");
    program.add_flag("--no-host", options.fNoHost,
                     "starts no host: only the commands that need none (schemalist, mof, passwd)");
    program
        .add_option("--verbosity", options.fVerbosity,
                    "log lines shown on standard error: 0 errors, 1 warnings (default), 2 notices, 3 "
                    "information, 4 debugging")
        ->type_name("N")
        ->check(CLI::Range(0, 4).description(""));
    program.add_flag("-v", moreVerbose, "one more level of log lines; -vvv shows the population");
}

bool TProgram::ParseWords(std::vector<std::string>& words, TOptions& options) const
{
    CLI::App program(kDescription, "unionhost");
    int moreVerbose = 0;
    Define(program, options, moreVerbose);
    // CLI11's parse of a vector takes the arguments from the back, so they are handed over in
    // reverse.
    std::vector<std::string> reversed(words.rbegin(), words.rend());
    try {
        program.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        fOut << program.help();
        return false;
    } catch (const CLI::ParseError& error) {
        Refuse(error.what());
    }
    // Adds up the passes: "-v HOST -v drift" counts one in each, which with the default verbosity
    // of 1 gives 3.
    options.fMoreVerbose += moreVerbose;
    words = program.remaining();
    // Parsing stops at the first word that is not a known option, so a leading dash here means a
    // mistyped option, not HOST or a command. A single "-" is let through as a word.
    if (!words.empty() && words.front().size() > 1 && words.front()[0] == '-') {
        Refuse(TCommonOptions::UnknownOption(program, words.front()));
    }
    return true;
}

// With --no-host ahead of the first word, all remaining words are the command. Otherwise the first
// word is either HOST or a command that needs no host, and options are looked for once more behind
// it. In "HOST -v drift --json" the second pass takes -v and stops at drift, so --json stays with
// the command.
bool TProgram::ParseOptions(const std::vector<std::string>& arguments, const TCommandInterpreter& interpreter,
                            TOptions& options) const
{
    std::vector<std::string> words = arguments;
    if (!ParseWords(words, options)) {
        return false;
    }
    if (!options.fNoHost) {
        if (words.empty()) {
            Refuse("no host description given");
        }
        // "unionhost passwd FILE USER": as after --no-host.
        const bool hostFree = interpreter.IsHostFree(words.front()) && !std::filesystem::exists(words.front());
        // The second pass would take --help for the program's own and print the general usage, so
        // it is left out in this case.
        const bool commandHelp = words.size() > 1 && (words[1] == "--help" || words[1] == "-h");
        // Options may stand between HOST and the command too; "mof --help" is the command's.
        if (!(hostFree && commandHelp)) {
            std::vector<std::string> rest(words.begin() + 1, words.end());
            if (!ParseWords(rest, options)) {
                return false;
            }
            // Keeps the first word and replaces the rest with what the second pass did not take.
            words.resize(1);
            words.insert(words.end(), rest.begin(), rest.end());
        }
        // The first word is HOST, so it leaves the command; nothing may remain, which later means
        // a shell or lines of input.
        if (!hostFree) {
            options.fDescription = words.front();
            words.erase(words.begin());
        }
        options.fNoHost = hostFree;
    }
    options.fCommand = words;
    // Added once, after all passes, so that no -v is counted twice.
    options.fVerbosity += options.fMoreVerbose;
    return true;
}

// Goes two levels up from the running program: "/opt/u/bin/unionhost" gives "/opt/u/plugins". The
// result is empty when the link cannot be read.
std::string TProgram::DefaultPluginPath()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::string();
    }
    return (program.parent_path().parent_path() / "plugins").string();
}

std::unique_ptr<THost> TProgram::StartHost(const TOptions& options) const
{
    const THostDescription description = THostDescriptionReader::Read(options.fDescription);
    THost::TOptions hostOptions;
    hostOptions.fPluginPath = options.fPluginPath;
    // The default is used only when neither --plugins nor the description names a directory.
    if (hostOptions.fPluginPath.empty() && description.fPluginPath.empty()) {
        hostOptions.fPluginPath = DefaultPluginPath();
    }
    hostOptions.fProgress = fTerminals.fError ? &fErr : nullptr;
    return std::unique_ptr<THost>(new THost(description, hostOptions));
}

// Misuse returns kExitMisuse before any command runs. The order of the locals matters: they are
// destroyed in reverse, so the host goes first, while the logger and the interpreter are still
// there.
int TProgram::Run(const std::vector<std::string>& arguments)
{
    TCommandInterpreter interpreter(fOut, fErr);
    RegisterCommandGroups(interpreter);
    TOptions options;
    try {
        if (!ParseOptions(arguments, interpreter, options)) {
            return kExitOK;
        }
    } catch (const TKSVException& error) {
        fErr << "unionhost: " << Describe(error) << " (unionhost --help tells the usage)" << std::endl;
        return kExitMisuse;
    }
    interpreter.SetEcho(options.fEcho);

    // The command is checked whole before anything starts.
    TCommandInterpreter::TPrepared prepared;
    const bool hasCommand = !options.fCommand.empty();
    if (hasCommand) {
        try {
            prepared = interpreter.Prepare(options.fCommand);
            // Caught just below, so this refusal is reported with the command's name like any
            // other error of its words.
            if (prepared.fNeedsHost && options.fNoHost) {
                Refuse("needs a host, and --no-host starts none");
            }
        } catch (const TKSVException& error) {
            const std::string& name = options.fCommand.front();
            fErr << "error: " << (interpreter.IsCommand(name) ? name + ": " : "") << error.GetDetail() << std::endl;
            return kExitMisuse;
        }
    }

    const TScopedLogger logger(boost::shared_ptr<ILogger>(new TLogFilter(fErr, options.fVerbosity)));
    std::unique_ptr<THost> host;
    // Without a command, or with a file, the lines to come are not known yet and may need a host,
    // so one is started for them. Only a lone command that needs none goes without.
    const bool needsHost = !hasCommand || prepared.fNeedsHost || !options.fFile.empty();
    if (needsHost && !options.fNoHost) {
        try {
            host = StartHost(options);
        } catch (const std::exception& error) {
            fErr << "unionhost: " << Describe(error) << std::endl;
            return kExitMisuse;
        }
    }
    // Null when no host was started.
    interpreter.SetHost(host.get());

    unsigned int failures = 0;
    bool found = false;
    if (hasCommand) {
        if (options.fEcho) {
            fOut << "unionhost>";
            for (const std::string& word : options.fCommand) {
                fOut << " " << word;
            }
            fOut << "\n";
        }
        failures += interpreter.Run(prepared, &found) ? 0 : 1;
    }
    // A command and --file may be given together: the command runs first, and the file is skipped
    // if that command ended the session.
    if (!options.fFile.empty() && !interpreter.HasQuit()) {
        std::ifstream file(options.fFile);
        if (!file) {
            fErr << "error: cannot read command file " << options.fFile << std::endl;
            return kExitCommandFailed;
        }
        failures += interpreter.Run([&file](std::string& line) { return bool(std::getline(file, line)); }, &found);
    }
    if (!hasCommand && options.fFile.empty()) {
        failures += RunInput(interpreter, found);
        // With a terminal as input the user has already seen each failure, so failures and
        // differences do not count here. A nonzero status set in the interpreter still does.
        if (fTerminals.fInput && interpreter.GetExitStatus() == 0) {
            return kExitOK;
        }
    }
    if (interpreter.GetExitStatus() != 0) {
        return interpreter.GetExitStatus();
    }
    return failures == 0 && !found ? kExitOK : kExitCommandFailed;
}

unsigned int TProgram::RunInput(TCommandInterpreter& interpreter, bool& found)
{
    // The shell needs both input and output to be terminals; otherwise lines are read plainly,
    // without prompt or greeting.
    if (!fTerminals.fInput || !fTerminals.fOutput) {
        return interpreter.Run([this](std::string& line) { return bool(std::getline(fIn, line)); }, &found);
    }
    const THost* host = interpreter.GetHost();
    std::vector<std::string> classNames;
    // The class names are fetched at the first completion that asks for a CLASS and kept for the
    // rest of the session, so later Tabs need no new walk. The lambda holds the vector by
    // reference, so it must be declared before the completer. Without a host nothing is offered.
    const TCompleter completer(interpreter, [host, &classNames](const std::string& kind) {
        if (host == nullptr) {
            return std::vector<std::string>();
        }
        if (kind == "PROVIDER") {
            return host->GetUnderlyingProviderNames();
        }
        if (kind == "CLASS" && classNames.empty()) {
            classNames = TUnionQuery(*host).GetClassNames();
        }
        return kind == "CLASS" ? classNames : std::vector<std::string>();
    });
    THistory history(THistory::DefaultPath());
    TLineEditor editor("unionhost> ", history, completer, stdin, stdout, stderr);
    fOut << "unionhost shell on " << (host != nullptr ? host->GetDescription().fUnionName : std::string("no host"))
         << ": \"help\" lists the commands, Tab completes, Ctrl-D ends." << std::endl;
    const unsigned int failures =
        interpreter.Run([&editor](std::string& line) { return editor.ReadLine(line); }, &found);
    fOut << std::endl;
    return failures;
}

} // namespace NQOVKSV20
