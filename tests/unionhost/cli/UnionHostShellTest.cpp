// The shell of the host program on a terminal, typed into as a person does.
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/namespace/TemporaryDirectory.h"
#include "tests/unionhost/support/TerminalSession.h"

namespace NQOVKSV20 {
namespace {

using test::TerminalSession;

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(UnionHostShellTest, CompletesRunsAndKeepsItsHistoryAcrossRuns)
{
    const test::TTemporaryDirectory state;
    const std::vector<std::string> arguments{UNIONHOST_PROGRAM, "--plugins", UNIONHOST_PLUGINS,
                                             UNIONHOST_EXAMPLES "/host.xml"};
    const std::vector<std::string> environment{"XDG_STATE_HOME=" + state.Path(), "TERM=xterm", "HOME=" + state.Path()};
    {
        TerminalSession shell(arguments, environment);
        ASSERT_TRUE(shell.IsRunning());
        ASSERT_TRUE(shell.WaitFor("unionhost> ")) << shell.GetOutput();
        // Tab completes the command, the class (typed in the wrong case)
        // and the option; the answer shows it (the line is redrawn with
        // cursor moves, so its text is not there as typed).
        shell.Type("subc\tex_man\t--d\t\r");
        EXPECT_TRUE(shell.WaitFor("EX_ComputerSystem\r\nEX_Service\r\nEX_System\r\n")) << shell.GetOutput();
        ASSERT_TRUE(shell.WaitFor("unionhost> ")) << shell.GetOutput();
        // A failure is said, and the shell goes on.
        shell.Type("frobnicate\r");
        EXPECT_TRUE(shell.WaitFor("error: unknown command \"frobnicate\"")) << shell.GetOutput();
        ASSERT_TRUE(shell.WaitFor("unionhost> ")) << shell.GetOutput();
        // Ctrl-U first: a Ctrl-D that the terminal took before the line editor
        // did leaves a stray character on the line, which Ctrl-D alone does
        // not end.
        EXPECT_EQ(0, shell.EndWith("\x15\x04")) << shell.GetOutput();
    }
    const std::string history = state.Path() + "/unionhost/history";
    struct stat status;
    ASSERT_EQ(0, ::stat(history.c_str(), &status));
    EXPECT_EQ(0600u, status.st_mode & 0777);
    // libedit's format: blanks as \040.
    EXPECT_NE(std::string::npos, ReadFile(history).find("subclasses\\040EX_ManagedElement\\040--deep\n"))
        << ReadFile(history);

    // The next run has the lines under the up arrow.
    TerminalSession again(arguments, environment);
    ASSERT_TRUE(again.WaitFor("unionhost> ")) << again.GetOutput();
    again.Type("\x1b[A\x1b[A\r");
    EXPECT_TRUE(again.WaitFor("EX_ComputerSystem\r\nEX_Service\r\nEX_System\r\n")) << again.GetOutput();
    EXPECT_EQ(0, again.EndWith("\x15quit\r")) << again.GetOutput();
}

} // namespace
} // namespace NQOVKSV20
