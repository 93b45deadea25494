#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <poll.h>

extern char** environ;

namespace NQOVKSV20 {
namespace test {

// The host program run as a user runs it, its standard output read through
// a pipe, so that a test can wait for a line, signal it and see it end.
class ServeProcess {
public:
    explicit ServeProcess(const std::vector<std::string>& arguments)
    {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        if (posix_spawn(&fPid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            fPid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        fOutput = pipeEnds[0];
    }

    ~ServeProcess()
    {
        if (fPid > 0 && !fEnded) {
            ::kill(fPid, SIGKILL);
            ::waitpid(fPid, nullptr, 0);
        }
        if (fOutput >= 0) {
            ::close(fOutput);
        }
    }

    ServeProcess(const ServeProcess&) = delete;
    ServeProcess& operator=(const ServeProcess&) = delete;

    bool IsRunning() const { return fPid > 0 && !fEnded; }

    // Reads until the text shows up or the time runs out; all read so far.
    const std::string& ReadUntil(const std::string& text, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (fRead.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd ready = {fOutput, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = ::read(fOutput, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            fRead.append(buffer, static_cast<std::size_t>(got));
        }
        return fRead;
    }

    void Signal(int signal) const { ::kill(fPid, signal); }
    pid_t GetPid() const { return fPid; }

    // The exit status, or -1 when it did not end normally.
    int Wait()
    {
        int status = 0;
        ::waitpid(fPid, &status, 0);
        fEnded = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t fPid = -1;
    int fOutput = -1;
    bool fEnded = false;
    std::string fRead;
};

} // namespace test
} // namespace NQOVKSV20
