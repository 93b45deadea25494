/*
 * Starts a program with posix_spawn, waits for it to end and hands back what it wrote and how it
 * ended. The three standard streams are files in a scratch directory, so the program cannot block
 * on a full pipe while Run is waiting.
 */
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "tests/namespace/TemporaryDirectory.h"

extern char** environ;

namespace NQOVKSV20 {
namespace test {

// Runs a program as a user would, with arguments and standard input, and
// keeps its standard output, standard error and exit status.
class ProgramRunner {
public:
    struct TResult {
        int fStatus = -1;
        std::string fOut;
        std::string fErr;
    };

    explicit ProgramRunner(const std::string& program) : fProgram(program) {}

    TResult Run(const std::vector<std::string>& arguments, const std::string& input = std::string()) const
    {
        const TTemporaryDirectory scratch;
        const std::string in = scratch.Write("stdin", input);
        const std::string out = scratch.Path() + "/stdout";
        const std::string err = scratch.Path() + "/stderr";

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // argv points into these strings, so words must not change once the pointers are taken.
        // The program's path comes first, as argv[0].
        std::vector<std::string> words{fProgram};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(&word[0]);
        }
        argv.push_back(nullptr);
        pid_t child = 0;
        // Does not search PATH, so fProgram has to be a path. An error comes back as the return
        // value, not in errno.
        const int spawned = posix_spawn(&child, fProgram.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            throw std::runtime_error("cannot start " + fProgram);
        }
        int status = 0;
        waitpid(child, &status, 0);

        TResult result;
        // The shell's convention for a program ended by a signal: SIGKILL, 9, gives 137.
        result.fStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.fOut = Read(out);
        result.fErr = Read(err);
        return result;
    }

private:
    // An empty file gives an empty string.
    static std::string Read(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string fProgram;
};

} // namespace test
} // namespace NQOVKSV20
