#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace NQOVKSV20 {

class THost;

// The unionhost program: reads its options and the host description, starts
// the host and runs the commands. Exit status: 0, 1 when a command failed
// (not in an interactive session), 2 when the program could not start.
class TProgram {
public:
    enum EExitStatus {
        kExitOK = 0,
        kExitCommandFailed = 1,
        kExitStartFailed = 2,
    };

    // Whether standard input and standard error are terminals: a prompt
    // for the one, a progress line for the other.
    struct TTerminals {
        bool fInput = false;
        bool fError = false;
    };

    TProgram(std::istream& in, std::ostream& out, std::ostream& err, const TTerminals& terminals)
        : fIn(in), fOut(out), fErr(err), fTerminals(terminals)
    {
    }

    // The arguments without the program name.
    int Run(const std::vector<std::string>& arguments);
    static void WriteUsage(std::ostream& out);

private:
    struct TOptions {
        int fVerbosity = 1;
        std::string fPluginPath;
        std::string fFile;
        bool fEcho = false;
        bool fHelp = false;
        bool fNoHost = false;
        std::string fDescription;
        std::vector<std::string> fCommands;
    };

    TOptions ParseOptions(const std::vector<std::string>& arguments) const;
    // Without a host only the host-free commands are there.
    int RunCommands(const TOptions& options, THost* host);
    static std::string DefaultPluginPath();

    std::istream& fIn;
    std::ostream& fOut;
    std::ostream& fErr;
    TTerminals fTerminals;
};

} // namespace NQOVKSV20
