/*
 * Runs text lines as commands from a table of definitions. A line is trimmed and checked for "#"
 * and "!" in Execute, split in Attempt, parsed by a new CLI11 app in Prepare and carried out in
 * Invoke, which turns exceptions into text. A failure travels back as a string, empty for success,
 * until it is reported through Fail. A caller that already has the words can use Prepare and then
 * Run, which skip the handling of lines. The table, the host pointer and the echo and quit flags
 * are the state that lines share.
 */
#include "unionhost/cli/TCommandInterpreter.h"

#include <exception>

#include "host/TKSVException.h"
#include "unionhost/cli/TArguments.h"
#include "unionhost/cli/TCommandHelpFormatter.h"
#include "unionhost/cli/TCommonOptions.h"
#include "unionhost/cli/TSpelling.h"

namespace NQOVKSV20 {

namespace {

const char kPrompt[] = "unionhost> ";

[[noreturn]] void Refuse(const std::string& text)
{
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), text);
}

std::string Trim(const std::string& text)
{
    const std::string::size_type first = text.find_first_not_of(" \t\r\n");
    // Without this check a blank line would make substr throw, since npos lies past the end of the
    // text.
    if (first == std::string::npos) {
        return std::string();
    }
    const std::string::size_type last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// What CLI11 found wrong, said as this program says it.
std::string Explain(const CLI::App& command, const CLI::ParseError& error)
{
    // Only leftover words get a message of this program's own; for other parse errors the text of
    // CLI11 stands.
    if (dynamic_cast<const CLI::ExtrasError*>(&error) == nullptr) {
        return error.what();
    }
    const std::string word = command.remaining().empty() ? std::string() : command.remaining().front();
    // A lone "-" counts as an argument, not as an option, because an option needs at least one
    // character after the dash.
    if (word.size() < 2 || word[0] != '-') {
        return "unexpected argument " + word;
    }
    return TCommonOptions::UnknownOption(command, word);
}

} // namespace

TCommandInterpreter::TCommandInterpreter(std::ostream& out, std::ostream& err) : fOut(out), fErr(err)
{
    Register(
        "help", "Lists the commands, or tells what one command does (as COMMAND --help does).",
        [this](CLI::App& command) {
            // The app keeps a reference to this string, parsing fills it later, and the action
            // reads it after Prepare has let go of the app. Sharing it with the action keeps it
            // alive that long; a local would be gone.
            const std::shared_ptr<std::string> name = std::make_shared<std::string>();
            command.add_option("COMMAND", *name, "the command to tell about")->type_name("COMMAND");
            return TAction([this, name](std::ostream& out) {
                WriteHelp(out, *name);
                return kClean;
            });
        },
        false);
    Register(
        "quit", "Ends the session (so does the end of the input).",
        [this](CLI::App&) {
            return TAction([this](std::ostream&) {
                // Only sets the flag; the loop in Run sees it before it reads another line.
                fQuit = true;
                return kClean;
            });
        },
        false);
}

void TCommandInterpreter::Register(const std::string& name, const std::string& summary, TDefinition definition,
                                   bool needsHost)
{
    fCommands[name] = TCommand{summary, definition, needsHost};
}

std::vector<std::string> TCommandInterpreter::GetCommandNames() const
{
    std::vector<std::string> names;
    for (const auto& command : fCommands) {
        names.push_back(command.first);
    }
    return names;
}

const TCommandInterpreter::TCommand& TCommandInterpreter::Find(const std::string& name) const
{
    const auto command = fCommands.find(name);
    if (command == fCommands.end()) {
        // Nearest may give an empty string, and then the message makes no suggestion.
        const std::string nearest = TSpelling::Nearest(name, GetCommandNames());
        Refuse("unknown command \"" + name + "\"" + (nearest.empty() ? "" : "; did you mean \"" + nearest + "\"?") +
               " (\"help\" lists the commands)");
    }
    return command->second;
}

std::unique_ptr<CLI::App> TCommandInterpreter::MakeApp(const std::string& name, const TCommand& command) const
{
    std::unique_ptr<CLI::App> app(new CLI::App(command.fSummary, name));
    app->formatter(std::make_shared<TCommandHelpFormatter>());
    return app;
}

std::unique_ptr<CLI::App> TCommandInterpreter::Define(const std::string& name) const
{
    const auto command = fCommands.find(name);
    if (command == fCommands.end()) {
        // The status differs from the one Find throws, and this matters in Invoke: "help" with an
        // unknown name is reported by its status text, without the usage of "help".
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kNotFound), "command \"" + name + "\"");
    }
    std::unique_ptr<CLI::App> app = MakeApp(name, command->second);
    // The returned action is dropped, and with it the options it owns, to which the app's options
    // are bound. The app therefore serves for help and completion but must not be parsed.
    command->second.fDefinition(*app);
    return app;
}

void TCommandInterpreter::WriteHelp(std::ostream& out, const std::string& name) const
{
    if (!name.empty()) {
        out << Define(name)->help();
        return;
    }
    out << "Commands (\"help COMMAND\" or \"COMMAND --help\" tells more of one):\n";
    for (const auto& command : fCommands) {
        const std::unique_ptr<CLI::App> app = Define(command.first);
        const std::string& summary = command.second.fSummary;
        // Keeps the first sentence with its period, hence end + 1. The indent of 6 passed to Wrap
        // matches the six blanks written before the text.
        const std::string::size_type end = summary.find(". ");
        out << "  " << TCommandHelpFormatter::Usage(*app) << "\n      "
            << TCommandHelpFormatter::Wrap(end == std::string::npos ? summary : summary.substr(0, end + 1), 100, 6)
            << "\n";
    }
}

TCommandInterpreter::TPrepared TCommandInterpreter::Prepare(const std::vector<std::string>& words) const
{
    if (words.empty()) {
        Refuse("no command");
    }
    const TCommand& command = Find(words.front());
    std::unique_ptr<CLI::App> app = MakeApp(words.front(), command);
    TPrepared prepared;
    prepared.fName = words.front();
    prepared.fAction = command.fDefinition(*app);
    // Taken after the definition has added the options, and before parsing so that the error below
    // can quote it.
    prepared.fUsage = TCommandHelpFormatter::Usage(*app);
    prepared.fNeedsHost = command.fNeedsHost;
    // CLI11 takes the words last first.
    std::vector<std::string> arguments(words.rbegin(), words.rend() - 1);
    // For the words class, A, --xml the arguments are --xml, A: the command's own name stays out.
    // CallForHelp has to be caught first, since it is itself a ParseError.
    try {
        app->parse(arguments);
    } catch (const CLI::CallForHelp&) {
        // The text is made now and copied into the action, because the app is gone once this
        // function returns.
        const std::string help = app->help();
        prepared.fAction = [help](std::ostream& out) {
            out << help;
            return kClean;
        };
        // Asking for help works without a host, even for a command that needs one to run.
        prepared.fNeedsHost = false;
        return prepared;
    } catch (const CLI::ParseError& error) {
        Refuse(Explain(*app, error) + " (usage: " + prepared.fUsage + ")");
    }
    return prepared;
}

// Called when the action of a host command runs, not while it is parsed. A missing host therefore
// shows up as a failure of the command, through Invoke.
const THost& TCommandInterpreter::RequireHost() const
{
    if (fHost == nullptr) {
        Refuse("needs a host, and --no-host starts none");
    }
    return *fHost;
}

bool TCommandInterpreter::Fail(const std::string& command, const std::string& what) const
{
    // Pushes out what the command has written so far, so that the error line follows it when both
    // streams go to one terminal.
    fOut.flush();
    fErr << "error: " << (command.empty() ? "" : command + ": ") << what << std::endl;
    return false;
}

std::string TCommandInterpreter::Invoke(const TPrepared& prepared, std::ostream& out, EOutcome& outcome)
{
    try {
        // outcome is set only when the action returns; after an exception it keeps the caller's
        // value. Output written before the exception stays written.
        outcome = prepared.fAction(out);
    } catch (const TKSVException& error) {
        // A command's own word check gets the usage; anything else its
        // status text and detail.
        if (error.GetCode() == TKSVStatusCode::kInvalidParameter && !error.GetDetail().empty()) {
            return error.GetDetail() + " (usage: " + prepared.fUsage + ")";
        }
        return error.what();
    } catch (const std::exception& error) {
        return error.what();
    }
    out.flush();
    return std::string();
}

bool TCommandInterpreter::Run(const TPrepared& prepared, bool* found)
{
    EOutcome outcome = kClean;
    const std::string failure = Invoke(prepared, fOut, outcome);
    if (!failure.empty()) {
        return Fail(prepared.fName, failure);
    }
    // found is set to true but not reset, so one flag can gather the result of many commands; the
    // caller must start it at false.
    if (found != nullptr && outcome == kFound) {
        *found = true;
    }
    return true;
}

bool TCommandInterpreter::Execute(const std::string& rawLine, bool* found)
{
    std::string line = Trim(rawLine);
    if (line.empty() || line[0] == '#') {
        // Blank lines and comments are echoed without the prompt, which marks the lines that run.
        if (fEcho) {
            fOut << line << "\n";
        }
        return true;
    }
    if (fEcho) {
        fOut << kPrompt << line << "\n";
    }
    // "!" marks a command that is to fail, for scripts that show refusals.
    const bool expectFailure = line[0] == '!';
    // Stripped only after the echo, so the echoed line still shows the "!". The second Trim allows
    // blanks between it and the command.
    if (expectFailure) {
        line = Trim(line.substr(1));
    }
    std::string command;
    EOutcome outcome = kClean;
    const std::string failure = Attempt(line, command, outcome);
    const std::string prefix = command.empty() ? "" : command + ": ";
    if (expectFailure) {
        if (failure.empty()) {
            return Fail(command, "succeeded, but the script expects it to fail");
        }
        // An expected failure goes to the normal output and counts as success, so Run does not add
        // it to the failed commands.
        fOut << "(fails, as expected) error: " << prefix << failure << "\n";
        return true;
    }
    if (!failure.empty()) {
        return Fail(command, failure);
    }
    if (found != nullptr && outcome == kFound) {
        *found = true;
    }
    return true;
}

std::string TCommandInterpreter::Attempt(const std::string& line, std::string& name, EOutcome& outcome)
{
    TPrepared prepared;
    try {
        const std::vector<std::string> words = TArguments::Split(line);
        // Only a known command becomes the prefix of the error line; the message for an unknown
        // one quotes the word itself.
        if (!words.empty() && IsCommand(words.front())) {
            name = words.front();
        }
        prepared = Prepare(words);
    } catch (const TKSVException& error) {
        // The detail alone is returned, as the messages from Prepare are already complete, usage
        // included.
        return error.GetDetail();
    }
    return Invoke(prepared, fOut, outcome);
}

unsigned int TCommandInterpreter::Run(const std::function<bool(std::string& line)>& readLine, bool* found)
{
    unsigned int failures = 0;
    std::string line;
    // The flag is tested first, so no line is read after "quit". A failed command is counted and
    // the loop goes on. The flag is not cleared here, so a further call after "quit" returns 0 at
    // once.
    while (!fQuit && readLine(line)) {
        if (!Execute(line, found)) {
            ++failures;
        }
    }
    return failures;
}

} // namespace NQOVKSV20
