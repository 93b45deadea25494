#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace NQOVKSV20 {
namespace test {

// Runs a program on a pseudo-terminal, as a person at a terminal does:
// what it writes is read from the terminal's master side, keys are typed
// into it.
class TerminalSession {
public:
    // environment: "NAME=value" entries set for the program on top of ours.
    TerminalSession(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
    {
        winsize size = {};
        size.ws_row = 40;
        size.ws_col = 120;
        fPid = ::forkpty(&fMaster, nullptr, nullptr, &size);
        if (fPid == 0) {
            for (const std::string& entry : environment) {
                ::putenv(const_cast<char*>(entry.c_str()));
            }
            std::vector<char*> argv;
            for (const std::string& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }

    ~TerminalSession()
    {
        if (fPid > 0 && !fEnded) {
            ::kill(fPid, SIGKILL);
            ::waitpid(fPid, nullptr, 0);
        }
        if (fMaster >= 0) {
            ::close(fMaster);
        }
    }

    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool IsRunning() const { return fPid > 0 && fMaster >= 0 && !fEnded; }

    // Reads until the text shows up after what was read before, or the
    // time runs out; true when it showed up.
    bool WaitFor(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (fRead.find(text, fSeen) == std::string::npos && std::chrono::steady_clock::now() < end) {
            if (!ReadSome()) {
                break;
            }
        }
        const std::string::size_type at = fRead.find(text, fSeen);
        if (at == std::string::npos) {
            return false;
        }
        fSeen = at + text.size();
        return true;
    }

    void Type(const std::string& keys) const
    {
        for (std::string::size_type done = 0; done < keys.size();) {
            const ssize_t written = ::write(fMaster, keys.data() + done, keys.size() - done);
            if (written <= 0) {
                return;
            }
            done += static_cast<std::string::size_type>(written);
        }
    }

    const std::string& GetOutput() const { return fRead; }

    // The exit status, or -1 when it did not end normally or within the
    // limit (then it is killed). Its output is read meanwhile, so a program
    // writing to a full terminal cannot block its own exit.
    int Wait(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        if (const std::optional<int> status = TryWait(limit)) {
            return *status;
        }
        ::kill(fPid, SIGKILL);
        ::waitpid(fPid, nullptr, 0);
        fEnded = true;
        return -1;
    }

    // Types the keys that end the program until it ends: on a loaded
    // machine a control key typed while the line editor is still setting up
    // the terminal is taken by the terminal instead. The exit status as Wait
    // gives it.
    int EndWith(const std::string& keys, int attempts = 6)
    {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            Type(keys);
            if (const std::optional<int> status = TryWait(std::chrono::seconds(5))) {
                return *status;
            }
        }
        return Wait();
    }

    // The exit status once the program ends within the limit (-1 when it
    // did not end normally); nothing when it is still running.
    std::optional<int> TryWait(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (::waitpid(fPid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= end) {
                return std::nullopt;
            }
            ReadSome();
        }
        fEnded = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // Reads what is there within 50 ms; false once the terminal is closed.
    bool ReadSome()
    {
        pollfd ready = {fMaster, POLLIN, 0};
        if (::poll(&ready, 1, 50) <= 0) {
            return true;
        }
        char buffer[4096];
        const ssize_t got = ::read(fMaster, buffer, sizeof buffer);
        if (got <= 0) {
            return false;
        }
        fRead.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    pid_t fPid = -1;
    int fMaster = -1;
    bool fEnded = false;
    std::string fRead;
    std::string::size_type fSeen = 0;
};

} // namespace test
} // namespace NQOVKSV20
