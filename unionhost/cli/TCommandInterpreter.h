#pragma once

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include <CLI/CLI.hpp>

namespace NQOVKSV20 {

class THost;

// Runs commands, one a line, from a table that command groups fill. Each
// command is one CLI11 definition, which gives its parsing, its --help, its
// usage line in errors and its completion. A command's output goes to the
// output stream; a failure is one line on the error stream,
// "error: <command>: <what>", and the interpreter goes on. Blank lines and
// lines starting with "#" are skipped (echoed with --echo); a line starting
// with "!" runs a command that is expected to fail, and fails only if it
// succeeds.
class TCommandInterpreter {
public:
    // A command either found nothing to report, or found what makes the
    // program's exit status 1 without being a failure (drift: a difference).
    enum EOutcome {
        kClean,
        kFound,
    };
    // What a parsed command does; throws (a TKSVException, usually) to fail.
    typedef std::function<EOutcome(std::ostream& out)> TAction;
    // Adds a command's options and positionals to its CLI11 app, bound to
    // what the returned action reads; called afresh for every line, so no
    // value stays over from an earlier one. An option's type name tells the
    // completion what it takes: CLASS, PROVIDER or COMMAND.
    typedef std::function<TAction(CLI::App& command)> TDefinition;

    // A command parsed and ready to run.
    struct TPrepared {
        std::string fName;
        std::string fUsage;
        TAction fAction;
        bool fNeedsHost = false;
    };

    TCommandInterpreter(std::ostream& out, std::ostream& err);

    // summary: what the command does, one paragraph or more (--help shows it
    // whole, "help" its first line). A second command of one name replaces
    // the first.
    void Register(const std::string& name, const std::string& summary, TDefinition definition, bool needsHost);

    // The usual form of a command: its options in a struct of their own,
    // define(CLI::App&, TOptions&) binds them, run(const THost&, const
    // TOptions&, std::ostream&) answers; run may return an EOutcome.
    template <typename TOptions, typename TDefine, typename TRun>
    void AddHostCommand(const std::string& name, const std::string& summary, TDefine define, TRun run)
    {
        Register(
            name, summary,
            [this, define, run](CLI::App& command) {
                const std::shared_ptr<TOptions> options = std::make_shared<TOptions>();
                define(command, *options);
                return TAction([this, run, options](std::ostream& out) {
                    return Outcome([&] { return run(RequireHost(), *options, out); });
                });
            },
            true);
    }
    // A command that needs no host: run(const TOptions&, std::ostream&).
    template <typename TOptions, typename TDefine, typename TRun>
    void AddCommand(const std::string& name, const std::string& summary, TDefine define, TRun run)
    {
        Register(
            name, summary,
            [define, run](CLI::App& command) {
                const std::shared_ptr<TOptions> options = std::make_shared<TOptions>();
                define(command, *options);
                return TAction(
                    [run, options](std::ostream& out) { return Outcome([&] { return run(*options, out); }); });
            },
            false);
    }

    // The host the host commands ask; none with --no-host.
    void SetHost(const THost* host) { fHost = host; }
    const THost* GetHost() const { return fHost; }
    // Echo each command (and comment) before its answer, for scripted tours.
    void SetEcho(bool echo) { fEcho = echo; }

    // Parses a command's words (its name first) without running it. Throws
    // kInvalidParameter with the whole message for an unknown command
    // (with the nearest one), bad arguments (with the usage) and a host
    // command without a host. --help gives an action that writes the help.
    TPrepared Prepare(const std::vector<std::string>& words) const;
    // Runs a prepared command; false (and its error line) when it failed.
    // found is set when the command found something (drift's differences).
    bool Run(const TPrepared& prepared, bool* found = nullptr);

    // Runs one line; false when the command failed; found as for Run.
    bool Execute(const std::string& line, bool* found = nullptr);
    // Runs every line readLine gives until it gives none or "quit". Returns
    // the number of failed commands; found as for Execute.
    unsigned int Run(const std::function<bool(std::string& line)>& readLine, bool* found = nullptr);
    bool HasQuit() const { return fQuit; }
    // Ends the run with this exit status (a command that cannot go on at
    // all, such as serve on a port in use: 2); 0 while none was asked for.
    void RequestExit(int status)
    {
        fExitStatus = status;
        fQuit = true;
    }
    int GetExitStatus() const { return fExitStatus; }

    std::vector<std::string> GetCommandNames() const;
    bool IsCommand(const std::string& name) const { return fCommands.count(name) != 0; }
    // A command that runs without a host (schemalist, passwd).
    bool IsHostFree(const std::string& name) const
    {
        const auto found = fCommands.find(name);
        return found != fCommands.end() && !found->second.fNeedsHost;
    }
    // The command's CLI11 app, defined but not parsed (for help and
    // completion); kNotFound for an unknown name.
    std::unique_ptr<CLI::App> Define(const std::string& name) const;
    // Every command's usage and summary, or one command's whole help.
    void WriteHelp(std::ostream& out, const std::string& name) const;

private:
    struct TCommand {
        std::string fSummary;
        TDefinition fDefinition;
        bool fNeedsHost = false;
    };

    template <typename TCall> static EOutcome Outcome(TCall call)
    {
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            return kClean;
        } else {
            return call();
        }
    }

    const THost& RequireHost() const;
    const TCommand& Find(const std::string& name) const;
    std::unique_ptr<CLI::App> MakeApp(const std::string& name, const TCommand& command) const;
    bool Fail(const std::string& command, const std::string& what) const;
    // Runs one command; what went wrong, or "" when it succeeded. name gets
    // the command's name once it is known.
    std::string Attempt(const std::string& line, std::string& name, EOutcome& outcome);
    static std::string Invoke(const TPrepared& prepared, std::ostream& out, EOutcome& outcome);

    std::ostream& fOut;
    std::ostream& fErr;
    std::map<std::string, TCommand> fCommands;
    const THost* fHost = nullptr;
    bool fEcho = false;
    bool fQuit = false;
    int fExitStatus = 0;
};

} // namespace NQOVKSV20
