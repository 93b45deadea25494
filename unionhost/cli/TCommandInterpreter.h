#pragma once

#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <boost/function.hpp>

#include "unionhost/cli/TArguments.h"

namespace NQOVKSV20 {

// Runs commands, one a line, from a table that command groups fill. A
// command's output goes to the output stream; a failure is one line on the
// error stream, "error: <command>: <what>", and the interpreter goes on.
// Blank lines and lines starting with "#" are skipped (echoed with --echo);
// a line starting with "!" runs a command that is expected to fail, and
// fails only if it succeeds.
class TCommandInterpreter {
public:
    // Writes the command's answer; throws (a TKSVException, usually) to fail.
    typedef boost::function<void(TArguments& arguments, std::ostream& out)> THandler;

    TCommandInterpreter(std::ostream& out, std::ostream& err);

    // usage: "class NAME [--nsp PROVIDER] [--xml]"; help: one line or more.
    // A second command of one name replaces the first.
    void Register(const std::string& name, const std::string& usage, const std::string& help, THandler handler);
    // Echo each command (and comment) before its answer, for scripted tours.
    void SetEcho(bool echo) { fEcho = echo; }

    // Runs one line; false when the command failed.
    bool Execute(const std::string& line);
    // Runs every line until the end or "quit"; with a prompt when
    // interactive. Returns the number of failed commands.
    unsigned int Run(std::istream& in, bool interactive);
    bool HasQuit() const { return fQuit; }

    std::vector<std::string> GetCommandNames() const;
    // Every command's usage and help, or one command's.
    void WriteHelp(std::ostream& out, const std::string& name) const;

private:
    struct TCommand {
        std::string fUsage;
        std::string fHelp;
        THandler fHandler;
    };

    void Help(TArguments& arguments, std::ostream& out) const;
    void Quit(TArguments& arguments, std::ostream& out);
    bool Fail(const std::string& command, const std::string& what) const;
    // Runs one command; what went wrong, or "" when it succeeded. name gets
    // the command's name once it is known.
    std::string Attempt(const std::string& line, std::string& name);

    std::ostream& fOut;
    std::ostream& fErr;
    std::map<std::string, TCommand> fCommands;
    bool fEcho = false;
    bool fQuit = false;
};

} // namespace NQOVKSV20
