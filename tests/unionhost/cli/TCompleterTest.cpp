/*
 * Checks what TCompleter offers for a command line that ends at the cursor, and what start several
 * candidates share. The fixture fills an interpreter with the program's command definitions and
 * hands the completer a callback to Values, which returns fixed names and notes the kind in
 * fAsked. Each completion case then compares the word, the candidates and the kinds asked for, so
 * a completer that asks for values it does not need fails as well.
 */
#include "unionhost/cli/TCompleter.h"

#include <sstream>

#include <gtest/gtest.h>

#include "unionhost/cli/TCommandGroups.h"
#include "unionhost/cli/TCommandInterpreter.h"

namespace NQOVKSV20 {
namespace {

typedef std::vector<std::string> TNames;

struct TCompletionCase {
    const char* fDescription;
    const char* fText; // the line up to the cursor
    // The unfinished last word; it is empty when fText ends in a blank, as in "subclasses ".
    std::string fWord;
    // Compared as a vector, so the order counts as well as the names.
    TNames fCandidates;
    std::string fKindAsked; // what the values were asked for, "" for nothing
    // Names the case in test listings.
    friend void PrintTo(const TCompletionCase& testCase, std::ostream* out) { *out << testCase.fDescription; }
};

// The program's own command definitions, with names of each kind that a
// fake host gives and records being asked for.
class TCompleterTest : public ::testing::TestWithParam<TCompletionCase> {
protected:
    TCompleterTest() : fInterpreter(fOut, fOut) { RegisterCommandGroups(fInterpreter); }

    TNames Values(const std::string& kind)
    {
        // Appending shows a second request too: two for classes would leave "CLASSCLASS" and fail
        // the comparison.
        fAsked += kind;
        // The typed word does not reach this function, so choosing by prefix is the completer's
        // work: for "ex_sy" it gets all four names and must keep EX_System alone.
        if (kind == "CLASS") {
            return {"EX_ComputerSystem", "EX_HostedService", "EX_ManagedElement", "EX_System"};
        }
        if (kind == "PROVIDER") {
            return {"inventory", "plugin"};
        }
        // An object path ends here: "PATH" is recorded, but there is nothing to offer.
        return {};
    }

    std::ostringstream fOut;
    TCommandInterpreter fInterpreter;
    std::string fAsked;
};

TEST_P(TCompleterTest, OffersWhatTheDefinitionAsksFor)
{
    const TCompleter completer(fInterpreter, [this](const std::string& kind) { return Values(kind); });
    const TCompleter::TCompletion completion = completer.Complete(GetParam().fText);
    EXPECT_EQ(completion.fWord, GetParam().fWord) << GetParam().fDescription;
    EXPECT_EQ(completion.fCandidates, GetParam().fCandidates) << GetParam().fDescription;
    EXPECT_EQ(fAsked, GetParam().fKindAsked) << GetParam().fDescription;
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, TCompleterTest,
    ::testing::Values(
        TCompletionCase{"a command name", "su", "su", {"subclasses"}, ""},
        TCompletionCase{"command names sharing a start", "  as", "as", {"associated", "associations"}, ""},
        TCompletionCase{"a class name, without case", "class ex_sy", "ex_sy", {"EX_System"}, "CLASS"},
        TCompletionCase{"every class after the command",
                        "subclasses ",
                        "",
                        {"EX_ComputerSystem", "EX_HostedService", "EX_ManagedElement", "EX_System"},
                        "CLASS"},
        TCompletionCase{
            "a command's options", "subclasses EX_System --", "--", {"--deep", "--help", "--nsp", "--xml"}, ""},
        TCompletionCase{"a provider after --nsp", "class EX_System --nsp i", "i", {"inventory"}, "PROVIDER"},
        TCompletionCase{"a class after an option that takes one",
                        "associated EX_System --assoc-class EX_H",
                        "EX_H",
                        {"EX_HostedService"},
                        "CLASS"},
        TCompletionCase{"the class after a flag and an option's value",
                        "instances --deep --nsp plugin EX_C",
                        "EX_C",
                        {"EX_ComputerSystem"},
                        "CLASS"},
        TCompletionCase{"no second class", "class EX_System ", "", {}, ""},
        TCompletionCase{"a command after help", "help dr", "dr", {"drift"}, ""},
        TCompletionCase{"nothing for an unknown command", "frobnicate EX_", "EX_", {}, ""},
        TCompletionCase{"nothing for an object path", "instance EX_", "EX_", {}, "PATH"}));

TEST(TCompleterCommonStartTest, SharesTheLongestStartWithoutCase)
{
    // The first seven characters match without case, then "e" meets "s"; the result takes the
    // spelling of the first name.
    EXPECT_EQ(TCompleter::CommonStart({"EX_HostedService", "ex_hosts"}), "EX_Host");
    EXPECT_EQ(TCompleter::CommonStart({"roots"}), "roots");
    EXPECT_EQ(TCompleter::CommonStart({"class", "drift"}), "");
    EXPECT_EQ(TCompleter::CommonStart({}), "");
}

} // namespace
} // namespace NQOVKSV20
