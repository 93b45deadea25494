// "unionhost passwd FILE USER", run as a user runs it: from a pipe and from
// a terminal.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/namespace/TemporaryDirectory.h"
#include "tests/unionhost/support/ProgramRunner.h"

namespace NQOVKSV20 {
namespace {

using test::ProgramRunner;
using test::TTemporaryDirectory;
using ::testing::HasSubstr;
using ::testing::Not;

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The permission bits, with set-id and sticky bits. A missing file gives 0, which fails a
// comparison with 0600.
unsigned int Mode(const std::string& path)
{
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Each test gets its own directory, so it starts without a users file.
class PasswdProgramTest : public ::testing::Test {
protected:
    ProgramRunner::TResult Passwd(const std::string& user, const std::string& input) const
    {
        return fProgram.Run({"passwd", fUsers, user}, input);
    }

    // Must stay declared before fUsers, whose initializer asks it for the path.
    TTemporaryDirectory fDirectory;
    std::string fUsers = fDirectory.Path() + "/users";
    ProgramRunner fProgram{UNIONHOST_PROGRAM};
};

TEST_F(PasswdProgramTest, AddsUsersThenReplacesALineInPlaceWithMode0600)
{
    ASSERT_EQ(0, Passwd("ann", "first\n").fStatus);
    // The input has no line end here, unlike that for ann: both forms are accepted from a pipe.
    const ProgramRunner::TResult bob = Passwd("bob", "second");
    ASSERT_EQ(0, bob.fStatus) << bob.fErr;
    EXPECT_THAT(bob.fOut, HasSubstr("added bob"));
    const std::string before = ReadFile(fUsers);
    EXPECT_EQ(0600u, Mode(fUsers));

    ::chmod(fUsers.c_str(), 0640);
    // The file was opened up to 0640 just above, so finding 0600 afterwards shows that a change
    // sets the mode anew instead of keeping it.
    const ProgramRunner::TResult changed = Passwd("ann", "third\n");
    ASSERT_EQ(0, changed.fStatus) << changed.fErr;
    EXPECT_THAT(changed.fOut, HasSubstr("changed the password of ann"));
    const std::string after = ReadFile(fUsers);
    EXPECT_EQ(0600u, Mode(fUsers));
    // Position 0 means that ann's line is still the first one, and $y$ is the prefix of a yescrypt
    // hash.
    EXPECT_EQ(0u, after.find("ann:$y$")) << after;
    // Cuts both texts at the first line end. With "ann:H1\nbob:H2\n" the first part is "ann:H1",
    // which must differ, and the rest is "\nbob:H2\n", which must not.
    EXPECT_NE(before.substr(0, before.find('\n')), after.substr(0, after.find('\n')));
    EXPECT_EQ(before.substr(before.find('\n')), after.substr(after.find('\n'))) << "bob's line changed";
    EXPECT_THAT(after, Not(HasSubstr("third")));
}

TEST_F(PasswdProgramTest, RefusesAndLeavesTheFileAsItWas)
{
    fDirectory.Write("users", "ann:not a hash\n");
    struct TCase {
        const char* fDescription;
        std::vector<std::string> fArguments;
        std::string fInput;
        int fStatus;
        const char* fMessage;
    };
    const std::string users = fUsers;
    // Status 1 stands for a refusal and 2 for wrong usage. An input of just a line end is an empty
    // password, while no input at all is a missing one; the two have different messages.
    const TCase cases[] = {
        {"a users file with a bad line", {"passwd", users, "bob"}, "pw\n", 1, "users:1: a hash of a form not accepted"},
        {"an empty password", {"passwd", fDirectory.Path() + "/new", "bob"}, "\n", 1, "the password is empty"},
        {"no password", {"passwd", fDirectory.Path() + "/new", "bob"}, "", 1, "no password given"},
        {"a name with a colon", {"passwd", fDirectory.Path() + "/new", "a:b"}, "pw\n", 1, "a user name with a ':'"},
        {"a word missing", {"passwd", users}, "pw\n", 2, "USER is required (usage: passwd FILE USER)"},
        {"a folder that is not there", {"passwd", fDirectory.Path() + "/no/users", "bob"}, "pw\n", 1, "no/users"},
    };
    for (const TCase& c : cases) {
        const ProgramRunner::TResult result = fProgram.Run(c.fArguments, c.fInput);
        EXPECT_EQ(c.fStatus, result.fStatus) << c.fDescription;
        EXPECT_THAT(result.fErr, HasSubstr(c.fMessage)) << c.fDescription;
    }
    EXPECT_EQ("ann:not a hash\n", ReadFile(fUsers));
    // access gives 0 for a file that exists, which becomes 1 here, so this demands that none of
    // the refused runs created "new".
    EXPECT_EQ(0, ::access((fDirectory.Path() + "/new").c_str(), F_OK) == 0 ? 1 : 0);
}

// The program on a terminal of its own: what it writes there and its status.
class TerminalRun {
public:
    // Opens a pseudoterminal and starts the program with its slave side as standard input, output
    // and error. words is taken by value because argv needs writable characters that live until
    // the spawn returns. If a step fails, fPid stays or becomes -1.
    explicit TerminalRun(std::vector<std::string> words)
    {
        int slave = -1;
        if (::openpty(&fMaster, &slave, nullptr, nullptr, nullptr) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (int target = 0; target < 3; ++target) {
            posix_spawn_file_actions_adddup2(&actions, slave, target);
        }
        // The program must not hold the master side, which belongs to the test.
        posix_spawn_file_actions_addclose(&actions, fMaster);
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(&word[0]);
        }
        argv.push_back(nullptr);
        // Returns an error number instead of setting errno, and does not search PATH, so the first
        // word must be a path.
        if (posix_spawn(&fPid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            fPid = -1;
        }
        // The slave side is closed here next. With the program then its only holder, reading the
        // master fails on Linux once the program has ended, and ReadUntil can stop early.
        posix_spawn_file_actions_destroy(&actions);
        ::close(slave);
    }
    ~TerminalRun()
    {
        // True only while Wait has not collected the program, including when Wait gave up on it.
        // The waitpid after the kill leaves no zombie behind.
        if (fPid > 0) {
            ::kill(fPid, SIGKILL);
            ::waitpid(fPid, nullptr, 0);
        }
        ::close(fMaster);
    }
    // A copy would close the same descriptor and kill the same process again.
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    // Reads until text shows up (or 10 s pass), then types the line.
    void Answer(const std::string& text, const std::string& line)
    {
        // Waiting for the prompt matters: a line typed before the program turns echo off would be
        // echoed by the terminal. text is sought in all output so far, so a prompt shown earlier
        // counts as well.
        ReadUntil(text);
        ASSERT_EQ(static_cast<ssize_t>(line.size()), ::write(fMaster, line.data(), line.size()));
    }

    // Returns all that was shown since the start, not just the new part. Searching the collected
    // text also finds a prompt that arrived in two reads.
    const std::string& ReadUntil(const std::string& text)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (fShown.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd ready = {fMaster, POLLIN, 0};
            char buffer[512];
            // Waits at most 50 ms for output; with none, got is 0, nothing is appended and the
            // loop checks the deadline again.
            const ssize_t got = ::poll(&ready, 1, 50) > 0 ? ::read(fMaster, buffer, sizeof buffer) : 0;
            if (got < 0) {
                break;
            }
            fShown.append(buffer, static_cast<std::size_t>(got));
        }
        return fShown;
    }

    // The exit status; -1 when it did not end within 60 s (it is killed then).
    int Wait()
    {
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (::waitpid(fPid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                return -1;
            }
            ::usleep(10000);
        }
        // The process is collected, and its number may be given to another one, so the destructor
        // must not kill it.
        fPid = -1;
        // An end by a signal also gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    int fMaster = -1;
    pid_t fPid = -1;
    std::string fShown;
};

TEST_F(PasswdProgramTest, OnATerminalAsksTwiceWithoutEcho)
{
    {
        TerminalRun run({UNIONHOST_PROGRAM, "passwd", fUsers, "ann"});
        run.Answer("password: ", "Tr0ub4dor\n");
        run.Answer("again: ", "Tr0ub4dor\n");
        EXPECT_THAT(run.ReadUntil("added ann"), HasSubstr("added ann"));
        // The text is already there, so this returns at once. It follows both answers, so an echo
        // of either would be in it.
        EXPECT_THAT(run.ReadUntil("added ann"), Not(HasSubstr("Tr0ub4dor")));
        EXPECT_EQ(0, run.Wait());
    }
    const std::string added = ReadFile(fUsers);
    TerminalRun differing({UNIONHOST_PROGRAM, "passwd", fUsers, "ann"});
    differing.Answer("password: ", "one\n");
    differing.Answer("again: ", "two\n");
    // The awaited word ends the message, so the message is complete once it shows.
    EXPECT_THAT(differing.ReadUntil("differ"), HasSubstr("the two passwords differ"));
    EXPECT_EQ(1, differing.Wait());
    EXPECT_EQ(added, ReadFile(fUsers));
}

} // namespace
} // namespace NQOVKSV20
