#include "unionhost/cli/TCommandInterpreter.h"

#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "host/TKSVException.h"

namespace NQOVKSV20 {
namespace {

// An interpreter with three commands: "echo" writes its words, "fail"
// throws what its first word names, "count" counts its calls.
class TCommandInterpreterTest : public ::testing::Test {
protected:
    TCommandInterpreterTest() : fInterpreter(fOut, fErr)
    {
        fInterpreter.Register("echo", "echo WORD...", "Writes its words.",
                              [](TArguments& arguments, std::ostream& out) {
                                  for (std::string word = arguments.TakePositional("a word"); !word.empty();
                                       word = arguments.TakeOptionalPositional()) {
                                      out << word << "\n";
                                  }
                              });
        fInterpreter.Register("fail", "fail KIND", "Fails.", [](TArguments& arguments, std::ostream&) {
            const std::string kind = arguments.TakePositional("a kind");
            if (kind == "usage") {
                arguments.Finish();
                throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), "bad word");
            }
            if (kind == "host") {
                throw TKSVException(TKSVStatusCode(TKSVStatusCode::kNotFound), "no class \"X\"");
            }
            if (kind == "bare") {
                throw TKSVException(TKSVStatusCode(TKSVStatusCode::kRefused));
            }
            throw std::runtime_error("something else");
        });
        fInterpreter.Register("count", "count", "Counts.", [this](TArguments& arguments, std::ostream&) {
            arguments.Finish();
            ++fCount;
        });
    }

    std::ostringstream fOut;
    std::ostringstream fErr;
    TCommandInterpreter fInterpreter;
    int fCount = 0;
};

TEST_F(TCommandInterpreterTest, RunsTheCommandWithItsWords)
{
    EXPECT_TRUE(fInterpreter.Execute("  echo a.K=\"x y\" b  "));
    EXPECT_EQ(fOut.str(), "a.K=\"x y\"\nb\n");
    EXPECT_EQ(fErr.str(), "");
}

struct TFailureCase {
    const char* fDescription;
    const char* fLine;
    std::string fMessage;
    // Names the case in test listings.
    friend void PrintTo(const TFailureCase& testCase, std::ostream* out) { *out << testCase.fDescription; }
};

class TCommandInterpreterFailureTest : public TCommandInterpreterTest,
                                       public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(TCommandInterpreterFailureTest, WritesOneLineAndGoesOn)
{
    EXPECT_FALSE(fInterpreter.Execute(GetParam().fLine)) << GetParam().fDescription;
    EXPECT_EQ(fErr.str(), GetParam().fMessage + "\n") << GetParam().fDescription;
    EXPECT_TRUE(fInterpreter.Execute("count"));
    EXPECT_EQ(fCount, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, TCommandInterpreterFailureTest,
    ::testing::Values(
        TFailureCase{"unknown command", "frobnicate now",
                     "error: unknown command \"frobnicate\"; \"help\" lists the commands"},
        TFailureCase{"quote not closed", "echo \"a", "error: a double quote is not closed"},
        TFailureCase{"bad arguments get the usage", "echo", "error: echo: missing a word (usage: echo WORD...)"},
        TFailureCase{"a handler's own usage fault", "fail usage", "error: fail: bad word (usage: fail KIND)"},
        TFailureCase{"a host error shows its text and detail", "fail host", "error: fail: not found: no class \"X\""},
        TFailureCase{"a host error without detail shows its code's text", "fail bare",
                     "error: fail: " + std::string(TKSVException(TKSVStatusCode(1)).what())},
        TFailureCase{"any other exception", "fail other", "error: fail: something else"}));

TEST_F(TCommandInterpreterTest, AFailureThatIsExpectedIsNoFailure)
{
    EXPECT_TRUE(fInterpreter.Execute("! fail host"));
    EXPECT_EQ(fOut.str(), "(fails, as expected) error: fail: not found: no class \"X\"\n");
    EXPECT_EQ(fErr.str(), "");

    EXPECT_FALSE(fInterpreter.Execute("!count"));
    EXPECT_EQ(fErr.str(), "error: count: succeeded, but the script expects it to fail\n");
}

TEST_F(TCommandInterpreterTest, RunCountsFailuresSkipsCommentsAndStopsAtQuit)
{
    std::istringstream in("# a comment\n\ncount\nfail host\nnothing\ncount\nquit\ncount\n");
    EXPECT_EQ(fInterpreter.Run(in, false), 2u);
    EXPECT_EQ(fCount, 2);
    EXPECT_TRUE(fInterpreter.HasQuit());
    EXPECT_EQ(fOut.str(), "");
}

TEST_F(TCommandInterpreterTest, EchoShowsCommentsAndCommandsInterleavedWithAnswers)
{
    fInterpreter.SetEcho(true);
    std::istringstream in("# step one\necho hi\n");
    EXPECT_EQ(fInterpreter.Run(in, false), 0u);
    EXPECT_EQ(fOut.str(), "# step one\nunionhost> echo hi\nhi\n");
}

TEST_F(TCommandInterpreterTest, AnInteractiveSessionPromptsForEachLine)
{
    std::istringstream in("count\n");
    EXPECT_EQ(fInterpreter.Run(in, true), 0u);
    EXPECT_EQ(fOut.str(), "unionhost> unionhost> \n");
}

TEST_F(TCommandInterpreterTest, HelpListsEveryCommandOrTellsOne)
{
    EXPECT_TRUE(fInterpreter.Execute("help"));
    for (const char* usage : {"count", "echo WORD...", "fail KIND", "help [COMMAND]", "quit"}) {
        EXPECT_NE(fOut.str().find(std::string("  ") + usage + "\n"), std::string::npos) << usage;
    }
    fOut.str("");
    EXPECT_TRUE(fInterpreter.Execute("help echo"));
    EXPECT_EQ(fOut.str(), "usage: echo WORD...\nWrites its words.\n");
    EXPECT_FALSE(fInterpreter.Execute("help nothing"));
    EXPECT_EQ(fErr.str(), "error: help: not found: command \"nothing\"\n");
}

} // namespace
} // namespace NQOVKSV20
