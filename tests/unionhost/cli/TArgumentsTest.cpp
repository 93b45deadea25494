/*
 * Checks how TArguments::Split cuts a command line into words: a table of lines with the words
 * expected, and one line that must be refused. Quotes and backslashes stay in the words, so the
 * value of an object path key reaches the command as typed.
 */
#include "unionhost/cli/TArguments.h"

#include <gtest/gtest.h>

#include "host/TKSVException.h"

namespace NQOVKSV20 {
namespace {

typedef std::vector<std::string> TWords;

struct TSplitCase {
    const char* fDescription;
    const char* fLine;
    // Empty for a line of blanks: no words, rather than one empty word.
    TWords fWords;
    // Names the case in test listings.
    friend void PrintTo(const TSplitCase& testCase, std::ostream* out) { *out << testCase.fDescription; }
};

class TArgumentsSplitTest : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(TArgumentsSplitTest, SplitsAtBlanksOutsideQuotesAndKeepsTheQuotes)
{
    EXPECT_EQ(TArguments::Split(GetParam().fLine), GetParam().fWords) << GetParam().fDescription;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TArgumentsSplitTest,
    ::testing::Values(
        TSplitCase{"blanks of any kind", "  class\tEX_System   --xml ", {"class", "EX_System", "--xml"}},
        TSplitCase{"an object path stays whole", "instance A.K=\"x y\",N=2", {"instance", "A.K=\"x y\",N=2"}},
        TSplitCase{"an escaped quote does not close", "instance A.K=\"a\\\" b\"", {"instance", "A.K=\"a\\\" b\""}},
        TSplitCase{"nothing", "   ", {}}));

TEST(TArgumentsTest, RefusesAQuoteThatIsNotClosed)
{
    try {
        TArguments::Split("instance A.K=\"x");
        // Reached only when Split returns normally; without it a missing exception would let the
        // test pass.
        FAIL() << "no exception";
    } catch (const TKSVException& error) {
        EXPECT_EQ(error.GetCode(), TKSVStatusCode::kInvalidParameter);
        EXPECT_EQ(error.GetDetail(), "a double quote is not closed");
    }
}

} // namespace
} // namespace NQOVKSV20
