/*
 * Tests the command interpreter from a typed line to its output, error line and status. The
 * fixture registers small commands, each with a function that declares its options and one that
 * runs with them filled in; tests then feed single lines to Execute or whole scripts to RunLines
 * and read the two string streams. It starts no host, so the one host command serves to show the
 * refusal and what Prepare reports.
 */
#include "unionhost/cli/TCommandInterpreter.h"

#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "host/TKSVException.h"

namespace NQOVKSV20 {
namespace {

struct TEchoOptions {
    std::vector<std::string> fWords;
    bool fUpper = false;
};

struct TFailOptions {
    std::string fKind;
};

// For commands without arguments, which still need an options type.
struct TNone {};

// An interpreter with a few commands: "echo" writes its words (upper case
// with --upper), "fail" throws what its word names, "count" counts its
// calls, "find" finds something, "hosted" needs a host.
class TCommandInterpreterTest : public ::testing::Test {
protected:
    // The interpreter is given both streams, so they must stay declared before it.
    TCommandInterpreterTest() : fInterpreter(fOut, fErr)
    {
        // The options type is a template argument; the first function binds its fields to words
        // and flags, the second gets them filled in. The names given here, WORD and --upper, are
        // the ones that appear in usage lines and messages.
        fInterpreter.AddCommand<TEchoOptions>(
            "echo", "Writes its words.",
            [](CLI::App& command, TEchoOptions& options) {
                command.add_option("WORD", options.fWords, "a word")->required();
                command.add_flag("--upper", options.fUpper, "in upper case");
            },
            [](const TEchoOptions& options, std::ostream& out) {
                // Copies each word, since the options are const and the letters are changed in
                // place.
                for (std::string word : options.fWords) {
                    if (options.fUpper) {
                        for (char& c : word) {
                            // toupper is undefined for negative values, which a plain char can
                            // have.
                            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                        }
                    }
                    out << word << "\n";
                }
            });
        fInterpreter.AddCommand<TFailOptions>(
            "fail", "Fails.",
            [](CLI::App& command, TFailOptions& options) {
                command.add_option("KIND", options.fKind, "how")->required();
            },
            [](const TFailOptions& options, std::ostream&) {
                // Each kind takes another path through the error report: kInvalidParameter gets
                // the usage appended, other codes show their text and detail, a code without
                // detail shows only its text, and any other word ends in a plain exception.
                if (options.fKind == "usage") {
                    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), "bad word");
                }
                if (options.fKind == "host") {
                    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kNotFound), "no class \"X\"");
                }
                if (options.fKind == "bare") {
                    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kRefused));
                }
                throw std::runtime_error("something else");
            });
        fInterpreter.AddCommand<TNone>(
            "count", "Counts.", [](CLI::App&, TNone&) {}, [this](const TNone&, std::ostream&) { ++fCount; });
        // A handler may return a result, as here, or nothing, as the others do. kFound is reported
        // apart from failures.
        fInterpreter.AddCommand<TNone>(
            "find", "Finds.", [](CLI::App&, TNone&) {},
            [](const TNone&, std::ostream&) { return TCommandInterpreter::kFound; });
        // Asks for the end of the run from inside a running command, with 2 as the exit status.
        fInterpreter.AddCommand<TNone>(
            "halt", "Cannot go on.", [](CLI::App&, TNone&) {},
            [this](const TNone&, std::ostream&) { fInterpreter.RequestExit(2); });
        fInterpreter.AddHostCommand<TNone>(
            "hosted", "Needs a host.", [](CLI::App&, TNone&) {}, [](const THost&, const TNone&, std::ostream&) {});
    }

    // Feeds the text line by line, as a script would come in, and returns the number of failed
    // lines. The conversion to bool is spelled out because that of a stream is explicit; false at
    // the end of the text ends the run.
    unsigned int RunLines(const std::string& text, bool* found = nullptr)
    {
        std::istringstream in(text);
        return fInterpreter.Run([&in](std::string& line) { return bool(std::getline(in, line)); }, found);
    }

    std::ostringstream fOut;
    std::ostringstream fErr;
    TCommandInterpreter fInterpreter;
    int fCount = 0;
};

TEST_F(TCommandInterpreterTest, RunsTheCommandWithItsWordsAndFreshOptionsEachLine)
{
    // The quoted part keeps its blank and quotes, so this line has two words, and the flag between
    // them applies to both. The second line has no flag and must print a small c, which shows that
    // fUpper does not carry over.
    EXPECT_TRUE(fInterpreter.Execute("  echo a.K=\"x y\" --upper b  "));
    EXPECT_TRUE(fInterpreter.Execute("echo c"));
    EXPECT_EQ(fOut.str(), "A.K=\"X Y\"\nB\nc\n");
    EXPECT_EQ(fErr.str(), "");
}

struct TFailureCase {
    const char* fDescription;
    const char* fLine;
    // A string rather than a pointer, since one expected message is put together at run time.
    std::string fMessage;
    // Names the case in test listings.
    friend void PrintTo(const TFailureCase& testCase, std::ostream* out) { *out << testCase.fDescription; }
};

// Takes WithParamInterface instead of TestWithParam, which would bring in the Test base class a
// second time.
class TCommandInterpreterFailureTest : public TCommandInterpreterTest,
                                       public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(TCommandInterpreterFailureTest, WritesOneLineAndGoesOn)
{
    EXPECT_FALSE(fInterpreter.Execute(GetParam().fLine)) << GetParam().fDescription;
    EXPECT_EQ(fErr.str(), GetParam().fMessage + "\n") << GetParam().fDescription;
    // The interpreter must still work after the failure. The count of 1 also shows that the
    // refused line "count x" never reached its handler.
    EXPECT_TRUE(fInterpreter.Execute("count"));
    EXPECT_EQ(fCount, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, TCommandInterpreterFailureTest,
    ::testing::Values(
        TFailureCase{"unknown command, with the nearest", "cuont now",
                     "error: unknown command \"cuont\"; did you mean \"count\"? (\"help\" lists the commands)"},
        TFailureCase{"unknown command, nothing near", "frobnicate",
                     "error: unknown command \"frobnicate\" (\"help\" lists the commands)"},
        TFailureCase{"quote not closed", "echo \"a", "error: a double quote is not closed"},
        TFailureCase{"a missing argument gets the usage", "echo",
                     "error: echo: WORD is required (usage: echo WORD... [--upper])"},
        TFailureCase{"an unknown option, with the nearest", "echo a --uper",
                     "error: echo: unknown option --uper; did you mean --upper? (usage: echo WORD... [--upper])"},
        TFailureCase{"a word too many", "count x", "error: count: unexpected argument x (usage: count)"},
        TFailureCase{"a handler's own usage fault", "fail usage", "error: fail: bad word (usage: fail KIND)"},
        TFailureCase{"a host error shows its text and detail", "fail host", "error: fail: not found: no class \"X\""},
        TFailureCase{"a host error without detail shows its code's text", "fail bare",
                     "error: fail: " + std::string(TKSVException(TKSVStatusCode(1)).what())},
        TFailureCase{"any other exception", "fail other", "error: fail: something else"},
        TFailureCase{"a host command without a host", "hosted",
                     "error: hosted: needs a host, and --no-host starts none (usage: hosted)"}));

TEST_F(TCommandInterpreterTest, AFailureThatIsExpectedIsNoFailure)
{
    // A leading "!" turns the result around: the failure is written to the normal output with a
    // prefix and counts as success, while a command that succeeds is an error. The blank after the
    // mark is optional.
    EXPECT_TRUE(fInterpreter.Execute("! fail host"));
    EXPECT_EQ(fOut.str(), "(fails, as expected) error: fail: not found: no class \"X\"\n");
    EXPECT_EQ(fErr.str(), "");

    EXPECT_FALSE(fInterpreter.Execute("!count"));
    EXPECT_EQ(fErr.str(), "error: count: succeeded, but the script expects it to fail\n");
}

TEST_F(TCommandInterpreterTest, RunCountsFailuresSkipsCommentsAndStopsAtQuit)
{
    bool found = false;
    // The comment and the blank line are skipped, "fail host" and the unknown "nothing" make the 2
    // failures, and quit keeps the last count from running, so fCount ends at 2.
    EXPECT_EQ(RunLines("# a comment\n\ncount\nfail host\nnothing\ncount\nquit\ncount\n", &found), 2u);
    EXPECT_EQ(fCount, 2);
    EXPECT_TRUE(fInterpreter.HasQuit());
    EXPECT_FALSE(found);
    EXPECT_EQ(fOut.str(), "");
}

TEST_F(TCommandInterpreterTest, ACommandThatCannotGoOnEndsTheRunWithItsStatus)
{
    // The halting command is not counted as failed, hence 0; the count after it is not run, and
    // the status is asked for separately.
    EXPECT_EQ(RunLines("count\nhalt\ncount\n"), 0u);
    EXPECT_EQ(fCount, 1);
    EXPECT_EQ(fInterpreter.GetExitStatus(), 2);
}

TEST_F(TCommandInterpreterTest, AFindingIsNoFailureButIsReported)
{
    bool found = false;
    // The finding comes back only through the flag: the number of failures stays 0 and no error
    // line is written.
    EXPECT_EQ(RunLines("count\nfind\ncount\n", &found), 0u);
    EXPECT_TRUE(found);
    EXPECT_EQ(fErr.str(), "");
}

TEST_F(TCommandInterpreterTest, EchoShowsCommentsAndCommandsInterleavedWithAnswers)
{
    fInterpreter.SetEcho(true);
    EXPECT_EQ(RunLines("# step one\necho hi\n"), 0u);
    // The comment is shown as it stands, and the command after a prompt and before its own output.
    EXPECT_EQ(fOut.str(), "# step one\nunionhost> echo hi\nhi\n");
}

TEST_F(TCommandInterpreterTest, PreparesWithoutRunning)
{
    // Parses the words and settles whether a host is needed, but leaves running to Run. Asking a
    // host command for its help needs none. An unknown command throws here, where Execute would
    // write an error line.
    const TCommandInterpreter::TPrepared prepared = fInterpreter.Prepare({"count"});
    EXPECT_EQ(fCount, 0);
    EXPECT_FALSE(prepared.fNeedsHost);
    EXPECT_TRUE(fInterpreter.Prepare({"hosted"}).fNeedsHost);
    EXPECT_FALSE(fInterpreter.Prepare({"hosted", "--help"}).fNeedsHost);
    EXPECT_TRUE(fInterpreter.Run(prepared));
    EXPECT_EQ(fCount, 1);
    EXPECT_THROW(fInterpreter.Prepare({"cuont"}), TKSVException);
}

TEST_F(TCommandInterpreterTest, HelpListsEveryCommandOrTellsOne)
{
    EXPECT_TRUE(fInterpreter.Execute("help"));
    for (const char* usage : {"count", "echo WORD... [--upper]", "fail KIND", "help [COMMAND]", "quit"}) {
        EXPECT_NE(fOut.str().find(std::string("  ") + usage + "\n"), std::string::npos) << usage;
    }
    for (const char* line : {"help echo", "echo --help"}) {
        // Empties the stream, so that position 0 below means the help starts with the description.
        fOut.str("");
        EXPECT_TRUE(fInterpreter.Execute(line));
        EXPECT_EQ(fOut.str().find("Writes its words.\nusage: echo WORD... [--upper]\n"), 0u) << fOut.str();
        EXPECT_NE(fOut.str().find("  --upper               in upper case\n"), std::string::npos) << fOut.str();
    }
    EXPECT_FALSE(fInterpreter.Execute("help nothing"));
    EXPECT_EQ(fErr.str(), "error: help: not found: command \"nothing\"\n");
}

} // namespace
} // namespace NQOVKSV20
