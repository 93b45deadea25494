#include "unionhost/cli/TArguments.h"

#include <gtest/gtest.h>

#include "host/TKSVException.h"

namespace NQOVKSV20 {
namespace {

typedef std::vector<std::string> TWords;

struct TSplitCase {
    const char* fDescription;
    const char* fLine;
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
        FAIL() << "no exception";
    } catch (const TKSVException& error) {
        EXPECT_EQ(error.GetCode(), TKSVStatusCode::kInvalidParameter);
        EXPECT_EQ(error.GetDetail(), "a double quote is not closed");
    }
}

TEST(TArgumentsTest, TakesOptionsFlagsAndPositionalsInAnyOrder)
{
    TArguments arguments({"--role=Dependent", "EX_System", "--xml", "--nsp", "inventory", "extra"});
    EXPECT_TRUE(arguments.TakeFlag("--xml"));
    EXPECT_FALSE(arguments.TakeFlag("--deep"));
    EXPECT_EQ(arguments.TakeOption("--nsp"), "inventory");
    EXPECT_EQ(arguments.TakeOption("--role"), "Dependent");
    EXPECT_EQ(arguments.TakeOption("--result-role", "none"), "none");
    EXPECT_EQ(arguments.TakePositional("a class name"), "EX_System");
    EXPECT_EQ(arguments.TakeOptionalPositional(), "extra");
    EXPECT_EQ(arguments.TakeOptionalPositional("fallback"), "fallback");
    EXPECT_NO_THROW(arguments.Finish());
}

struct TFaultCase {
    const char* fDescription;
    TWords fWords;
    const char* fDetail;
    // Names the case in test listings.
    friend void PrintTo(const TFaultCase& testCase, std::ostream* out) { *out << testCase.fDescription; }
};

class TArgumentsFaultTest : public ::testing::TestWithParam<TFaultCase> {};

// The handler takes --nsp, --xml and one class name, as "class" does.
TEST_P(TArgumentsFaultTest, NamesWhatIsWrong)
{
    TArguments arguments(GetParam().fWords);
    try {
        arguments.TakeFlag("--xml");
        arguments.TakeOption("--nsp");
        arguments.TakePositional("a class name");
        arguments.Finish();
        FAIL() << GetParam().fDescription << ": no exception";
    } catch (const TKSVException& error) {
        EXPECT_EQ(error.GetCode(), TKSVStatusCode::kInvalidParameter) << GetParam().fDescription;
        EXPECT_EQ(error.GetDetail(), GetParam().fDetail) << GetParam().fDescription;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TArgumentsFaultTest,
    ::testing::Values(TFaultCase{"an option without its value", {"EX_System", "--nsp"}, "--nsp needs a value"},
                      TFaultCase{
                          "an option followed by another", {"--nsp", "--deep", "EX_System"}, "--nsp needs a value"},
                      TFaultCase{"no positional word", {"--xml"}, "missing a class name"},
                      TFaultCase{"an unknown option", {"EX_System", "--deep"}, "unknown option --deep"},
                      TFaultCase{"a word too many", {"EX_System", "EX_Service"}, "unexpected argument EX_Service"}));

} // namespace
} // namespace NQOVKSV20
