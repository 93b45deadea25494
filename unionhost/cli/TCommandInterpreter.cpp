#include "unionhost/cli/TCommandInterpreter.h"

#include <exception>
#include <sstream>

#include "host/TKSVException.h"

namespace NQOVKSV20 {

namespace {

const char kPrompt[] = "unionhost> ";

std::string Trim(const std::string& text)
{
    const std::string::size_type first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return std::string();
    }
    const std::string::size_type last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

TCommandInterpreter::TCommandInterpreter(std::ostream& out, std::ostream& err) : fOut(out), fErr(err)
{
    Register("help", "help [COMMAND]", "Lists the commands, or tells what one command does.",
             [this](TArguments& arguments, std::ostream& output) { Help(arguments, output); });
    Register("quit", "quit", "Ends the session (so does the end of the input).",
             [this](TArguments& arguments, std::ostream& output) { Quit(arguments, output); });
}

void TCommandInterpreter::Register(const std::string& name, const std::string& usage, const std::string& help,
                                   THandler handler)
{
    fCommands[name] = TCommand{usage, help, handler};
}

std::vector<std::string> TCommandInterpreter::GetCommandNames() const
{
    std::vector<std::string> names;
    for (const auto& command : fCommands) {
        names.push_back(command.first);
    }
    return names;
}

void TCommandInterpreter::WriteHelp(std::ostream& out, const std::string& name) const
{
    if (!name.empty()) {
        auto command = fCommands.find(name);
        if (command == fCommands.end()) {
            throw TKSVException(TKSVStatusCode(TKSVStatusCode::kNotFound), "command \"" + name + "\"");
        }
        out << "usage: " << command->second.fUsage << "\n" << command->second.fHelp << "\n";
        return;
    }
    out << "Commands (one a line; \"help COMMAND\" for one):\n";
    for (const auto& command : fCommands) {
        out << "  " << command.second.fUsage << "\n";
        std::istringstream lines(command.second.fHelp);
        std::string line;
        while (std::getline(lines, line)) {
            out << "      " << line << "\n";
        }
    }
}

void TCommandInterpreter::Help(TArguments& arguments, std::ostream& out) const
{
    const std::string name = arguments.TakeOptionalPositional();
    arguments.Finish();
    WriteHelp(out, name);
}

void TCommandInterpreter::Quit(TArguments& arguments, std::ostream&)
{
    arguments.Finish();
    fQuit = true;
}

bool TCommandInterpreter::Fail(const std::string& command, const std::string& what) const
{
    fOut.flush();
    fErr << "error: " << (command.empty() ? "" : command + ": ") << what << std::endl;
    return false;
}

bool TCommandInterpreter::Execute(const std::string& rawLine)
{
    std::string line = Trim(rawLine);
    if (line.empty() || line[0] == '#') {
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
    if (expectFailure) {
        line = Trim(line.substr(1));
    }
    std::string command;
    const std::string failure = Attempt(line, command);
    if (expectFailure) {
        if (failure.empty()) {
            return Fail(command, "succeeded, but the script expects it to fail");
        }
        fOut << "(fails, as expected) error: " << (command.empty() ? "" : command + ": ") << failure << "\n";
        return true;
    }
    if (!failure.empty()) {
        return Fail(command, failure);
    }
    return true;
}

std::string TCommandInterpreter::Attempt(const std::string& line, std::string& name)
{
    std::vector<std::string> words;
    try {
        words = TArguments::Split(line);
    } catch (const TKSVException& error) {
        return error.GetDetail();
    }
    if (words.empty()) {
        return "no command";
    }
    auto command = fCommands.find(words.front());
    if (command == fCommands.end()) {
        return "unknown command \"" + words.front() + "\"; \"help\" lists the commands";
    }
    name = words.front();
    TArguments arguments(std::vector<std::string>(words.begin() + 1, words.end()));
    try {
        command->second.fHandler(arguments, fOut);
    } catch (const TKSVException& error) {
        // Bad arguments get the usage; anything else its status text and detail.
        if (error.GetCode() == TKSVStatusCode::kInvalidParameter && !error.GetDetail().empty()) {
            return error.GetDetail() + " (usage: " + command->second.fUsage + ")";
        }
        return error.what();
    } catch (const std::exception& error) {
        return error.what();
    }
    fOut.flush();
    return std::string();
}

unsigned int TCommandInterpreter::Run(std::istream& in, bool interactive)
{
    unsigned int failures = 0;
    std::string line;
    while (!fQuit) {
        if (interactive) {
            fOut << kPrompt << std::flush;
        }
        if (!std::getline(in, line)) {
            break;
        }
        if (!Execute(line)) {
            ++failures;
        }
    }
    if (interactive && !fQuit) {
        fOut << "\n";
    }
    return failures;
}

} // namespace NQOVKSV20
