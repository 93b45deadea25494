/*
 * Checks how the text of a CIM object path is read into a class name and typed key bindings, and
 * how it is written back. Good paths are parsed, inspected, written and parsed again; malformed
 * ones must fail with an error code and the position of the fault. Further tests cover references
 * nested up to the limit, bindings looked up without case, and equality that agrees with ordering.
 * Tests share no state.
 */
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/TCIMReference.h"
#include "host/TKSVException.h"

namespace NQOVKSV20 {
namespace test {
namespace {

typedef TCIMValue::TCIMType T;

struct TBinding {
    std::string fName;
    T::ECIMType fType;
    std::string fText;
};

// fBindings follows the order of the input, while fCanonical has the bindings sorted by name:
// A.b="x",A="y" is expected as b then A in the list, but is written A.A="y",b="x".
struct TParseCase {
    std::string fText;
    std::string fClassName;
    std::vector<TBinding> fBindings;
    std::string fCanonical;
};

std::ostream& operator<<(std::ostream& stream, const TParseCase& test)
{
    return stream << test.fText;
}

class TCIMReferenceParseTest : public testing::TestWithParam<TParseCase> {};

TEST_P(TCIMReferenceParseTest, ReadsTheBindingsAndWritesTheCanonicalForm)
{
    const TParseCase& test = GetParam();
    const TCIMReference path = TCIMReference::Parse(test.fText);

    EXPECT_EQ(path.GetClassName(), test.fClassName);
    ASSERT_EQ(path.GetKeyBindings().size(), test.fBindings.size());
    for (size_t i = 0; i < test.fBindings.size(); ++i) {
        const TCIMReference::TKeyBinding& binding = path.GetKeyBindings()[i];
        EXPECT_EQ(binding.first, test.fBindings[i].fName);
        EXPECT_EQ(binding.second.GetType(), test.fBindings[i].fType) << binding.first;
        EXPECT_EQ(binding.second.ToString(), test.fBindings[i].fText) << binding.first;
    }
    EXPECT_EQ(path.ToString(), test.fCanonical);
    // The canonical text may list the bindings in another order than the input, so this also needs
    // equality to ignore their order.
    EXPECT_EQ(TCIMReference::Parse(path.ToString()), path);
}

// An unquoted value gets its type from its form: 42 is uint64, -5 is sint64, 1.5e3 is real64 and
// TRUE is boolean. Hexadecimal is rewritten in decimal, while a real keeps its spelling. Commas,
// equals signs and braces inside quotes are plain characters, so S="a,b=c" is one binding.
INSTANTIATE_TEST_SUITE_P(
    Cases, TCIMReferenceParseTest,
    testing::Values(
        TParseCase{"CIM_ComputerSystem.CreationClassName=\"CIM_ComputerSystem\",Name=\"host1\"",
                   "CIM_ComputerSystem",
                   {{"CreationClassName", T::kString, "CIM_ComputerSystem"}, {"Name", T::kString, "host1"}},
                   "CIM_ComputerSystem.CreationClassName=\"CIM_ComputerSystem\",Name=\"host1\""},
        TParseCase{"A.b=\"x\",A=\"y\"", "A", {{"b", T::kString, "x"}, {"A", T::kString, "y"}}, "A.A=\"y\",b=\"x\""},
        TParseCase{"A.Id=42", "A", {{"Id", T::kUint64, "42"}}, "A.Id=42"},
        TParseCase{"A.Id=-5", "A", {{"Id", T::kSint64, "-5"}}, "A.Id=-5"},
        TParseCase{"A.Id=0x1F", "A", {{"Id", T::kUint64, "31"}}, "A.Id=31"},
        TParseCase{"A.R=1.5e3", "A", {{"R", T::kReal64, "1.5e3"}}, "A.R=1.5e3"},
        TParseCase{"A.F=TRUE", "A", {{"F", T::kBoolean, "true"}}, "A.F=true"}, TParseCase{"A=@", "A", {}, "A=@"},
        TParseCase{"A.S=\"q\\\"uote\\\\back\"", "A", {{"S", T::kString, "q\"uote\\back"}}, "A.S=\"q\\\"uote\\\\back\""},
        TParseCase{
            "A.S=\"a,b=c\",T=\"\"", "A", {{"S", T::kString, "a,b=c"}, {"T", T::kString, ""}}, "A.S=\"a,b=c\",T=\"\""},
        // A quoted path is the string it is written as; a reference stands in
        // braces, its own bindings sorted, its quotes escaped once, at its level.
        TParseCase{"A.Ref=\"B.K=\\\"v\\\"\"", "A", {{"Ref", T::kString, "B.K=\"v\""}}, "A.Ref=\"B.K=\\\"v\\\"\""},
        TParseCase{"A.Ref={B.Z=1,K=\"v\\\"\"},Id=2",
                   "A",
                   {{"Ref", T::kReference, "B.K=\"v\\\"\",Z=1"}, {"Id", T::kUint64, "2"}},
                   "A.Id=2,Ref={B.K=\"v\\\"\",Z=1}"},
        TParseCase{
            "A.R={B.R={C=@},S=\"}{\"}", "A", {{"R", T::kReference, "B.R={C=@},S=\"}{\""}}, "A.R={B.R={C=@},S=\"}{\"}"},
        TParseCase{"_x\xc3\xa9.\xc3\xa9t\xc3\xa9=1",
                   "_x\xc3\xa9",
                   {{"\xc3\xa9t\xc3\xa9", T::kUint64, "1"}},
                   "_x\xc3\xa9.\xc3\xa9t\xc3\xa9=1"}));

// fCharacter counts from 1 and may lie one past the end: for "A", which stops before a binding or
// @, it is 2.
struct TErrorCase {
    std::string fText;
    size_t fCharacter;
};

TEST(TCIMReferenceTest, MalformedPathsFailWithThePositionOfTheFault)
{
    // A bad unquoted value is reported at its first character, so "A.Name=5 " gives 8 and not 9.
    // An unclosed quote or brace is reported where it opened, a bad escape at its backslash, and a
    // repeated name where its second use starts, 10 in A.Name=1,name=2.
    const TErrorCase cases[] = {
        {"", 1},
        {".Name=1", 1},
        {"A", 2},
        {"A.", 3},
        {"A.=1", 3},
        {"A.Name", 7},
        {"A.Name=", 8},
        {"A.Name=\"x", 8},
        {"A.Name=\"x\\n\"", 10},
        {"A.Name=abc", 8},
        {"A.Name= 5", 8},
        {"A.Name=5 ", 8},
        {"A.Name=1,name=2", 10},
        {"A=@x", 4},
        {"A=1", 3},
        {"A.Name=1,", 10},
        {"A.Name=99999999999999999999", 8},
        {"A.Name=\"x\"junk", 11},
        {"1A.Name=1", 1},
        {"A.R={B.K=1", 5},
        {"A.R={B.K=1}}", 12},
        {"A.R={B.K=1;C=2}", 10},
        {"A.K=1}", 5},
        {"A.R={}", 6},
    };
    for (const auto& test : cases) {
        try {
            TCIMReference::Parse(test.fText);
            ADD_FAILURE() << "no error for \"" << test.fText << "\"";
        } catch (const TKSVException& error) {
            EXPECT_EQ(error.GetCode(), TKSVStatusCode::kInvalidParameter) << test.fText;
            // The colon is part of the searched text, so an expected position 1 does not match a
            // report of position 10.
            EXPECT_NE(error.GetDetail().find("at character " + std::to_string(test.fCharacter) + ":"),
                      std::string::npos)
                << test.fText << ": " << error.GetDetail();
        }
    }
}

// levels references, one in another, around a leaf with the characters a path escapes.
std::string Nested(size_t levels)
{
    std::string text = "L.K=\"a \\\"q\\\" \\\\ b\"";
    for (size_t i = 0; i < levels; ++i) {
        text = "N.R={" + text + "}";
    }
    return text;
}

TEST(TCIMReferenceTest, NestedReferencesKeepTheirTypeAndTheTextGrowsByTheSameAtEveryLevel)
{
    const TCIMReference path = TCIMReference::Parse(Nested(TCIMReference::kMaxNesting));
    EXPECT_EQ(path.ToString(), Nested(TCIMReference::kMaxNesting));
    EXPECT_EQ(path.ToString().size(), Nested(0).size() + 6 * TCIMReference::kMaxNesting);
    std::string inner = path.ToString();
    for (size_t depth = TCIMReference::kMaxNesting; depth > 0; --depth) {
        const TCIMReference level = TCIMReference::Parse(inner);
        const TCIMValue* value = level.GetKeyValue("R");
        ASSERT_NE(value, nullptr) << depth;
        ASSERT_EQ(value->GetType(), T::kReference) << depth;
        // The text of a reference value is the inner path without its braces, so each turn peels
        // off one level and the last leaves the leaf.
        inner = value->ToString();
    }
    EXPECT_EQ(inner, Nested(0));
}

// Refused at the brace that opens one level too many, the rest unread.
TEST(TCIMReferenceTest, ReferencesNestedDeeperThanTheLimitAreMalformed)
{
    // The opening brace is the fifth character that each level adds in front, so the brace of
    // level n stands at 5 * n. With 32 levels allowed, the refused one is at 5 * 33 = 165, however
    // many follow.
    const size_t tooDeep = 5 * (TCIMReference::kMaxNesting + 1);
    for (const size_t levels : {TCIMReference::kMaxNesting + 1, size_t(1000)}) {
        try {
            TCIMReference::Parse(Nested(levels));
            ADD_FAILURE() << levels << " levels read";
        } catch (const TKSVException& error) {
            EXPECT_EQ(error.GetCode(), TKSVStatusCode::kInvalidParameter);
            // The limit is spelled out in this literal, so a change of kMaxNesting has to be
            // repeated here.
            EXPECT_NE(error.GetDetail().find("at character " + std::to_string(tooDeep) +
                                             ": references nest deeper than 32 levels"),
                      std::string::npos)
                << error.GetDetail();
        }
    }
}

TEST(TCIMReferenceTest, BindingsAreReplacedAndFoundWithoutCase)
{
    TCIMReference path("CIM_Disk");
    path.AddKeyBinding("DeviceID", TCIMValue("a"));
    path.AddKeyBinding("deviceid", TCIMValue("b"));
    ASSERT_EQ(path.GetKeyBindings().size(), 1u);
    EXPECT_EQ(path.GetKeyBindings()[0].first, "deviceid");
    ASSERT_NE(path.GetKeyValue("DEVICEID"), nullptr);
    EXPECT_EQ(*path.GetKeyValue("DEVICEID"), TCIMValue("b"));
    EXPECT_EQ(path.GetKeyValue("Other"), nullptr);
}

TEST(TCIMReferenceTest, EqualityFoldsNamesAndComparesValuesAsWritten)
{
    const TCIMReference path = TCIMReference::Parse("CIM_Disk.DeviceID=\"a\",Slot=3");
    EXPECT_EQ(TCIMReference::Parse("cim_disk.slot=3,DEVICEID=\"a\""), path);
    TCIMReference typed("CIM_Disk");
    typed.AddKeyBinding("DeviceID", TCIMValue("a"));
    // Parse reads Slot=3 as uint64 and this binding is uint16; the paths are still equal because
    // both values are written as 3.
    typed.AddKeyBinding("Slot", TCIMValue::FromText(T::kUint16, "3"));
    EXPECT_EQ(typed, path);

    // Names fold but string values do not, and quotes count: Slot="3" is a string, not the number
    // 3. A missing or an extra binding also makes paths differ.
    for (const char* other : {"CIM_Disk.DeviceID=\"A\",Slot=3", "CIM_Disk.DeviceID=\"a\",Slot=\"3\"",
                              "CIM_Disk.DeviceID=\"a\"", "CIM_Disk.DeviceID=\"a\",Slot=3,Extra=1"}) {
        EXPECT_NE(TCIMReference::Parse(other), path) << other;
    }
}

// Paths that are equal must also be equivalent under <, or a set holds both.
TEST(TCIMReferenceTest, OrderingAgreesWithEquality)
{
    const TCIMReference upper = TCIMReference::Parse("A.k=1");
    const TCIMReference lower = TCIMReference::Parse("a.K=1");
    ASSERT_EQ(upper, lower);
    EXPECT_FALSE(upper < lower);
    EXPECT_FALSE(lower < upper);

    // A set takes two elements for the same when neither is less than the other, so upper and
    // lower share one place and k=2 takes the second.
    const std::set<TCIMReference> paths = {upper, lower, TCIMReference::Parse("A.k=2")};
    EXPECT_EQ(paths.size(), 2u);
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
