/*
 * Checks that the command history passes from one THistory to the next through its file, and where
 * that file lives. The tests write below a temporary directory and read back with another THistory
 * on the same path, as a later run of the program would. The path test changes HOME and
 * XDG_STATE_HOME, which belong to the whole process, and TScopedVariable restores them at the end
 * of each scope.
 */
#include "unionhost/cli/THistory.h"

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "host/TKSVException.h"
#include "tests/namespace/TemporaryDirectory.h"

namespace NQOVKSV20 {
namespace {

typedef std::vector<std::string> TLines;

unsigned int Mode(const std::string& path)
{
    struct stat status;
    // A path that cannot be examined gives 0, which fails the mode checks; the mask keeps the
    // permission bits and drops the file type.
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

TEST(THistoryTest, WritesItsFileForItsUserAloneAndReadsItBack)
{
    const test::TTemporaryDirectory scratch;
    const std::string path = scratch.Path() + "/state/unionhost/history";
    {
        THistory history(path);
        // The repeated line goes in twice running and is expected once.
        for (const char* line : {"roots", "class EX_System --nsp \"a b\"", "class EX_System --nsp \"a b\"", "tree"}) {
            history.Add(line);
        }
        EXPECT_EQ(history.GetLines(), (TLines{"roots", "class EX_System --nsp \"a b\"", "tree"}));
    }
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(Mode(scratch.Path() + "/state/unionhost"), 0700u);

    THistory again(path);
    EXPECT_EQ(again.GetLines(), (TLines{"roots", "class EX_System --nsp \"a b\"", "tree"}));
    again.Add("help");
    // The object named again still exists here, so Add must have put the line in the file and not
    // left it for the destructor.
    EXPECT_EQ(THistory(path).GetLines().back(), "help");
}

TEST(THistoryTest, KeepsItsLastLinesOnly)
{
    const test::TTemporaryDirectory scratch;
    const std::string path = scratch.Path() + "/history";
    THistory history(path);
    for (int line = 0; line < THistory::kSize + 5; ++line) {
        history.Add("line " + std::to_string(line));
    }
    const TLines lines = THistory(path).GetLines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(THistory::kSize));
    EXPECT_EQ(lines.front(), "line 5");
}

TEST(THistoryTest, SaysWhyItCannotWrite)
{
    const test::TTemporaryDirectory scratch;
    scratch.Write("file", "not a folder");
    THistory history(scratch.Path() + "/file/history");
    try {
        history.Add("roots");
        FAIL() << "no exception";
    } catch (const TKSVException& error) {
        EXPECT_EQ(error.GetCode(), TKSVStatusCode::kIOError);
        EXPECT_NE(error.GetDetail().find("cannot write history " + scratch.Path() + "/file/history: "),
                  std::string::npos)
            << error.GetDetail();
    }
    // Kept in memory all the same.
    EXPECT_EQ(history.GetLines(), TLines{"roots"});
}

// Puts an environment variable back as it was.
class TScopedVariable {
public:
    TScopedVariable(const char* name, const char* value) : fName(name)
    {
        const char* old = std::getenv(name);
        // Tells an unset variable from an empty one, which the destructor has to restore
        // differently.
        fHad = old != nullptr;
        // Copied before the change, since setenv may overwrite what getenv returned.
        fOld = fHad ? old : "";
        value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~TScopedVariable() { fHad ? ::setenv(fName, fOld.c_str(), 1) : ::unsetenv(fName); }
    TScopedVariable(const TScopedVariable&) = delete;
    TScopedVariable& operator=(const TScopedVariable&) = delete;

private:
    const char* fName;
    bool fHad = false;
    std::string fOld;
};

TEST(THistoryTest, LivesInTheUsersStateFolder)
{
    const TScopedVariable home("HOME", "/home/someone");
    {
        const TScopedVariable state("XDG_STATE_HOME", "/var/state");
        EXPECT_EQ(THistory::DefaultPath(), "/var/state/unionhost/history");
    }
    {
        // The XDG rule: a relative path is ignored.
        const TScopedVariable state("XDG_STATE_HOME", "relative");
        EXPECT_EQ(THistory::DefaultPath(), "/home/someone/.local/state/unionhost/history");
    }
    const TScopedVariable state("XDG_STATE_HOME", nullptr);
    EXPECT_EQ(THistory::DefaultPath(), "/home/someone/.local/state/unionhost/history");
    // Destroyed before home, so HOME goes back to "/home/someone" first and then to its value from
    // before the test.
    const TScopedVariable noHome("HOME", nullptr);
    EXPECT_EQ(THistory::DefaultPath(), "");
}

} // namespace
} // namespace NQOVKSV20
