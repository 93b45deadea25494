/*
 * Sets one user's password in a users file, working from the cheapest check to the only lasting
 * change. Run checks the name and reads the file, then asks for the password, hashes it, and
 * writes the file as its last step before reporting. Any refusal on the way is an exception, so
 * the file stays as it was. On a terminal, a scope object keeps the echo off across both prompts
 * and restores the settings however the reading ends.
 */
#include "unionhost/cli/TPasswdCommand.h"

#include <strings.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "host/TKSVException.h"
#include "unionhost/wbem/auth/TWbemPasswordHash.h"
#include "unionhost/wbem/auth/TWbemUsersFile.h"

namespace NQOVKSV20 {

namespace {

[[noreturn]] void Refuse(const std::string& text)
{
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), text);
}

// The terminal's echo off for as long as it lives.
class TEchoOff {
public:
    // Throws unless the echo is really off. A constructor that throws runs no destructor, so the
    // destructor never puts back settings that were not fetched.
    TEchoOff()
    {
        fActive = ::tcgetattr(STDIN_FILENO, &fPrevious) == 0;
        if (fActive) {
            termios silent = fPrevious;
            silent.c_lflag &= static_cast<tcflag_t>(~ECHO);
            // TCSAFLUSH also discards input typed but not yet read, so the password starts with
            // what is typed after this point.
            fActive = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent) == 0;
        }
        if (!fActive) {
            throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError),
                                std::string("cannot turn the terminal's echo off: ") + std::strerror(errno));
        }
    }
    ~TEchoOff() { ::tcsetattr(STDIN_FILENO, TCSANOW, &fPrevious); }
    // A copy would restore the terminal a second time, possibly while the original still needs the
    // echo off.
    TEchoOff(const TEchoOff&) = delete;
    TEchoOff& operator=(const TEchoOff&) = delete;

private:
    termios fPrevious;
    bool fActive = false;
};

// Zeroes the bytes before clear() sets the size to 0, since clear() alone leaves them in memory.
// explicit_bzero is used because a compiler may drop a plain memset whose result is not read.
void Wipe(std::string& text)
{
    explicit_bzero(&text[0], text.size());
    text.clear();
}

} // namespace

std::string TPasswdCommand::ReadLine(const char* prompt)
{
    std::string line;
    if (fTerminal) {
        fErr << prompt << std::flush;
        std::getline(fIn, line);
        // The user's Enter is not echoed either, so the line break is written here.
        fErr << std::endl;
    } else {
        std::getline(fIn, line);
    }
    // Only an end of input with no text is refused here. A last line without a newline still
    // counts, and an empty line is returned for ReadPassword to refuse.
    if (!fIn && line.empty()) {
        Refuse("no password given");
    }
    return line;
}

std::string TPasswdCommand::ReadPassword()
{
    // Off before the first prompt shows, so that nothing typed at once is echoed.
    std::unique_ptr<TEchoOff> echoOff(fTerminal ? new TEchoOff() : nullptr);
    std::string password = ReadLine("password: ");
    if (password.empty()) {
        Refuse("the password is empty");
    }
    if (fTerminal) {
        std::string again = ReadLine("the same password again: ");
        const bool same = password == again;
        Wipe(again);
        if (!same) {
            Wipe(password);
            Refuse("the two passwords differ");
        }
    }
    return password;
}

void TPasswdCommand::Run(const std::string& path, const std::string& user)
{
    const std::string fault = TWbemUsersFile::NameFault(user);
    if (!fault.empty()) {
        Refuse("cannot add " + fault);
    }
    // A file with bad lines is refused before any password is asked for.
    TWbemUsersFile users = ::access(path.c_str(), F_OK) == 0 ? TWbemUsersFile::Read(path) : TWbemUsersFile();
    // Asked before Set, after which the user would be known in either case.
    const bool known = users.FindHash(user) != nullptr;
    std::string password = ReadPassword();
    const std::string hash = TWbemPasswordHash::Make(password);
    Wipe(password);
    users.Set(user, hash);
    users.Write(path);
    fOut << (known ? "changed the password of " : "added ") << user << " in " << path << std::endl;
}

} // namespace NQOVKSV20
