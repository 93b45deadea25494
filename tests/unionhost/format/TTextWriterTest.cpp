/*
 * Pins down the exact text form of single values, classes, instances and qualifier declarations.
 * Value cases call the static FormatValue directly; the others write elements of the fixture
 * namespace through one writer into a string stream and compare the whole output. Since the full
 * text is compared, a change to the fixture schema or to spacing, order or punctuation in the
 * writer shows up here.
 */
#include "unionhost/format/TTextWriter.h"

#include <sstream>

#include "tests/unionhost/format/WriterFixture.h"

namespace NQOVKSV20 {
namespace {

struct TValueCase {
    const char* fDescription;
    TCIMValue fValue;
    const char* fText;
    // Names the case in test listings.
    friend void PrintTo(const TValueCase& testCase, std::ostream* out) { *out << testCase.fDescription; }
};

class TTextWriterValueTest : public ::testing::TestWithParam<TValueCase> {};

TEST_P(TTextWriterValueTest, FormatsTheValue)
{
    EXPECT_EQ(TTextWriter::FormatValue(GetParam().fValue), GetParam().fText) << GetParam().fDescription;
}

// The first case has the characters that need a backslash: the quote, the backslash itself and the
// line feed, which becomes \n. A reference is written as its bare path, without the outer quotes
// that a string gets, though its own key value keeps them.
INSTANTIATE_TEST_SUITE_P(
    Values, TTextWriterValueTest,
    ::testing::Values(TValueCase{"a string, escaped", TCIMValue("say \"hi\"\\\n"), "\"say \\\"hi\\\"\\\\\\n\""},
                      TValueCase{"a number stands bare", TCIMValue(42ull), "42"},
                      TValueCase{"a boolean", TCIMValue(true), "true"},
                      TValueCase{"null", TCIMValue::Null(TCIMValue::TCIMType::kString), "null"},
                      TValueCase{"an array in braces",
                                 TCIMValue::FromTextArray(TCIMValue::TCIMType::kString, {"a", "b"}), "{\"a\", \"b\"}"},
                      TValueCase{"a reference is its path",
                                 TCIMValue::FromText(TCIMValue::TCIMType::kReference, "A.K=\"v\""), "A.K=\"v\""}));

class TTextWriterTest : public test::WriterFixture {
protected:
    // Must stay declared before fWriter, which is constructed on it; members are initialized in
    // the order of their declaration.
    std::ostringstream fOut;
    TTextWriter fWriter{fOut};
};

TEST_F(TTextWriterTest, WritesAClassWithInheritedMembersMarked)
{
    // Inherited properties come first, each with a trailing note of the class it is from, and then
    // the class's own, Offset and When, which have no note.
    fWriter.WriteClass(*Class("T_Item"));
    EXPECT_EQ(fOut.str(), "class T_Item : T_Base {\n"
                          "    [Key] string Id;  // from T_Base\n"
                          "    string Tags[];  // from T_Base\n"
                          "    uint8 Bytes[4];  // from T_Base\n"
                          "    uint32 Level = 7;  // from T_Base\n"
                          "    [ValueMap{\"0\", \"1\"}] uint16 State;  // from T_Base\n"
                          "    sint64 Offset;\n"
                          "    datetime When;\n"
                          "    uint32 Do([In] string Text, T_Base REF Target, [Out] string Lines[], "
                          "T_Base REF Targets[]);\n"
                          "};\n");
}

TEST_F(TTextWriterTest, WritesClassQualifiersAboveTheClass)
{
    fWriter.WriteClass(*Class("T_Link"));
    EXPECT_EQ(fOut.str(), "[Association]\n"
                          "class T_Link {\n"
                          "    [Key] T_Base REF Left;\n"
                          "    [Key] T_Item REF Right;\n"
                          "};\n");
}

TEST_F(TTextWriterTest, BrieflyKeepsOnlyTheFlagQualifiers)
{
    // Has to be set before the class is written. The ValueMap on State is then gone, while Key and
    // Abstract, which have no value to show, stay. T_Base has no superclass, so no line carries an
    // origin note.
    fWriter.SetBrief(true);
    fWriter.WriteClass(*Class("T_Base"));
    EXPECT_EQ(fOut.str(), "[Abstract]\n"
                          "class T_Base {\n"
                          "    [Key] string Id;\n"
                          "    string Tags[];\n"
                          "    uint8 Bytes[4];\n"
                          "    uint32 Level = 7;\n"
                          "    uint16 State;\n"
                          "};\n");
}

TEST_F(TTextWriterTest, WritesAnInstanceWithItsValues)
{
    // The Id is spelled with the same escapes in the path and in the output. Bytes, Level and
    // State, though properties of the class, are absent from the expected text, while When is
    // there with its null.
    fWriter.WriteInstance(*Instance("T_Item.Id=\"i1 \\\"one\\\" & <first>\""));
    EXPECT_EQ(fOut.str(), "instance of T_Item {\n"
                          "    Id = \"i1 \\\"one\\\" & <first>\";\n"
                          "    Tags = {\"a\", \"b c\"};\n"
                          "    Offset = -5;\n"
                          "    When = null;\n"
                          "};\n");
}

// AllocateQualifierDecl takes no array size, so a declared size is not kept.
TEST_F(TTextWriterTest, WritesQualifierDeclarationsWithTheirFlavorsWhenNotDefault)
{
    // The names are listed by hand so that the output order does not hang on enumeration. ValueMap
    // shows the case without a Flavor part, Description the one without a default value.
    for (const char* name : {"Abstract", "Description", "ValueMap", "Corners"}) {
        fWriter.WriteQualifierDecl(*fNamespace->GetQualifierDecl(name, TContextMap()));
    }
    EXPECT_EQ(fOut.str(), "Qualifier Abstract : boolean = false, Scope(class, association, indication), "
                          "Flavor(DisableOverride, Restricted);\n"
                          "Qualifier Description : string, Scope(any), Flavor(Translatable);\n"
                          "Qualifier ValueMap : string[], Scope(property, method, parameter);\n"
                          "Qualifier Corners : uint8[] = {0, 1, 2, 3}, Scope(class), Flavor(ToInstance);\n");
}

} // namespace
} // namespace NQOVKSV20
