#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace NQOVKSV20 {

// "passwd FILE USER" (unionhost passwd FILE USER): adds the user to the
// users file of serve --users, or gives it a new password. The password is
// read twice from a terminal with its echo off, or once from standard input
// that is not one.
class TPasswdCommand {
public:
    TPasswdCommand(std::istream& in, std::ostream& out, std::ostream& err, bool terminal)
        : fIn(in), fOut(out), fErr(err), fTerminal(terminal)
    {
    }

    // TKSVException kInvalidParameter for a user name or password that
    // cannot be, kParseError for a users file with bad lines (it is left as
    // it is), kIOError when it cannot be written.
    void Run(const std::string& path, const std::string& user);

private:
    std::string ReadPassword();
    std::string ReadLine(const char* prompt);

    std::istream& fIn;
    std::ostream& fOut;
    std::ostream& fErr;
    bool fTerminal;
};

} // namespace NQOVKSV20
