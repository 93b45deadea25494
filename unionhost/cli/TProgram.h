#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace NQOVKSV20 {

class TCommandInterpreter;
class THost;

// The unionhost program: "unionhost [options] HOST COMMAND [ARGS...]" runs
// one command; without a command it runs the lines of --file, or else a
// shell on a terminal or the lines of standard input. The command's words
// are checked before the host starts. Exit status: 0; 1 when a command
// failed (not in an interactive session) or found a difference; 2 for a
// command line it cannot take or a host that could not start.
class TProgram {
public:
    enum EExitStatus {
        kExitOK = 0,
        kExitCommandFailed = 1,
        kExitMisuse = 2,
    };

    // Whether standard input, output and error are terminals: a shell for
    // the first two, a progress line for the third.
    struct TTerminals {
        bool fInput = false;
        bool fOutput = false;
        bool fError = false;
    };

    TProgram(std::istream& in, std::ostream& out, std::ostream& err, const TTerminals& terminals)
        : fIn(in), fOut(out), fErr(err), fTerminals(terminals)
    {
    }

    // The arguments without the program name.
    int Run(const std::vector<std::string>& arguments);

private:
    struct TOptions {
        int fVerbosity = 1;
        int fMoreVerbose = 0;
        std::string fPluginPath;
        std::string fFile;
        bool fEcho = false;
        bool fNoHost = false;
        std::string fDescription;
        std::vector<std::string> fCommand; // the command's name and its words
    };

    static void Define(CLI::App& program, TOptions& options, int& moreVerbose);
    // Takes the program's options up to the first other word; words keeps
    // that word and the rest. False when the usage was asked for (and written).
    bool ParseWords(std::vector<std::string>& words, TOptions& options) const;
    // False when the usage was asked for (and written). A first word that is
    // no file but a command needing no host is that command.
    bool ParseOptions(const std::vector<std::string>& arguments, const TCommandInterpreter& interpreter,
                      TOptions& options) const;
    // Throws what keeps the host from starting.
    std::unique_ptr<THost> StartHost(const TOptions& options) const;
    // The lines of standard input: the shell on a terminal, plain lines otherwise.
    unsigned int RunInput(TCommandInterpreter& interpreter, bool& found);
    static std::string DefaultPluginPath();

    std::istream& fIn;
    std::ostream& fOut;
    std::ostream& fErr;
    TTerminals fTerminals;
};

} // namespace NQOVKSV20
