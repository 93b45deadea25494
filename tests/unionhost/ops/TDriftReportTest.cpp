/*
 * Builds drift reports from small namespaces held in memory and checks their differences, their
 * text form and their JSON form. Each fixture text is loaded into a namespace, TDriftReport::Build
 * compares the namespaces in the order given, and the writers print the result. The first
 * namespace that defines a class is the one the later ones are compared with. Expected and found
 * differences are turned into the same one-line form, so a whole list can be compared at once,
 * order included.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/TNamespacePopulator.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "tests/unionhost/ops/SchemaText.h"
#include "unionhost/ops/TDriftJsonWriter.h"
#include "unionhost/ops/TDriftReport.h"

namespace NQOVKSV20 {
namespace test {
namespace {

// Both fixtures begin with these classes, so the superclasses and reference classes they name
// exist in each namespace. Being equal, they count as shared classes but not as drift.
const std::string kBases = "<VALUE.OBJECT><CLASS NAME=\"EX_Base\"/></VALUE.OBJECT>\n"
                           "<VALUE.OBJECT><CLASS NAME=\"EX_Other\"/></VALUE.OBJECT>\n";

// The two definitions of EX_Thing differ in each way a drift report looks at.
const std::string kFirst = kBases + R"(<VALUE.OBJECT><CLASS NAME="EX_Thing" SUPERCLASS="EX_Base">
  <QUALIFIER NAME="Description" TYPE="string"><VALUE>A "thing" \ with&#10;two lines</VALUE></QUALIFIER>
  <QUALIFIER NAME="Version" TYPE="string"><VALUE>1.0</VALUE></QUALIFIER>
  <PROPERTY NAME="Name" TYPE="string"><QUALIFIER NAME="Key" TYPE="boolean"><VALUE>true</VALUE></QUALIFIER>
    <QUALIFIER NAME="MaxLen" TYPE="uint32"><VALUE>64</VALUE></QUALIFIER></PROPERTY>
  <PROPERTY NAME="Size" TYPE="uint32"/>
  <PROPERTY NAME="OnlyFirst" TYPE="string"/>
  <PROPERTY.ARRAY NAME="Tags" TYPE="string"/>
  <PROPERTY.REFERENCE NAME="Owner" REFERENCECLASS="EX_Base"/>
  <METHOD NAME="Reset" TYPE="uint32"><PARAMETER NAME="Force" TYPE="boolean"/></METHOD>
  <METHOD NAME="Stop" TYPE="uint32"/>
</CLASS></VALUE.OBJECT>
<VALUE.OBJECT><CLASS NAME="EX_Same"><PROPERTY NAME="Id" TYPE="string"/></CLASS></VALUE.OBJECT>
<VALUE.OBJECT><CLASS NAME="EX_FirstOnly"/></VALUE.OBJECT>
)";
// Some names change only in case. The qualifier description and the property name still pair with
// Description and Name and are reported in the first spelling, while the class EX_FIRSTONLY does
// not pair with EX_FirstOnly.
const std::string kSecond = kBases + R"(<VALUE.OBJECT><CLASS NAME="EX_Thing" SUPERCLASS="EX_Other">
  <QUALIFIER NAME="description" TYPE="string"><VALUE>Another thing.</VALUE></QUALIFIER>
  <PROPERTY NAME="name" TYPE="string"><QUALIFIER NAME="MaxLen" TYPE="uint32"><VALUE>256</VALUE></QUALIFIER></PROPERTY>
  <PROPERTY NAME="Size" TYPE="string"/>
  <PROPERTY NAME="Tags" TYPE="string"/>
  <PROPERTY NAME="OnlySecond" TYPE="uint8"/>
  <PROPERTY.REFERENCE NAME="Owner" REFERENCECLASS="EX_Other"/>
  <METHOD NAME="Reset" TYPE="uint32"><PARAMETER NAME="Force" TYPE="uint16"/></METHOD>
  <METHOD NAME="Start" TYPE="uint32"/>
</CLASS></VALUE.OBJECT>
<VALUE.OBJECT><CLASS NAME="EX_Same"><PROPERTY NAME="Id" TYPE="string"/></CLASS></VALUE.OBJECT>
<VALUE.OBJECT><CLASS NAME="EX_FIRSTONLY"/></VALUE.OBJECT>
)";

// Each call gives a separate namespace, so fixtures cannot mix. An empty argument still makes a
// complete document, which gives a namespace without classes.
boost::shared_ptr<ICIMNamespace> Namespace(const std::string& declarations)
{
    const boost::shared_ptr<INamespaceProvider> provider(new TMemoryNamespaceProvider("test"));
    const boost::shared_ptr<ICIMNamespace> cimNamespace = TMemoryNamespace::Create(provider);
    TNamespacePopulator::PopulateFromXMLText(cimNamespace, CimDocument(declarations), "fixture.xml");
    return cimNamespace;
}

// One row of an expected table, kept as a plain aggregate so that tests can write it in braces.
// The element is empty for a superclass, which needs no name of its own.
struct Expected {
    TDriftReport::EAspect aspect;
    const char* element;
    const char* first; // nullptr: the first namespace lacks it
    const char* other;
};

// Gives the one-line form used for comparing, such as "property A: string | sint64". Absence is
// taken from the flags and not from the text, so an empty value does not turn into (none).
std::string Describe(const TDriftReport::TDifference& difference)
{
    return std::string(TDriftReport::GetAspectName(difference.fAspect)) + " " + difference.fElement + ": " +
           (difference.fInFirst ? difference.fFirst : "(none)") + " | " +
           (difference.fInOther ? difference.fOther : "(none)");
}

// Goes through the real difference type so that both sides are formatted by the same code. The
// namespace is not set because the form leaves it out; ExpectDifferences checks it separately.
std::string Describe(const Expected& expected)
{
    TDriftReport::TDifference difference;
    difference.fAspect = expected.aspect;
    difference.fElement = expected.element;
    difference.fInFirst = expected.first != nullptr;
    difference.fInOther = expected.other != nullptr;
    // A null pointer must not reach std::string, so a lacking side gets an empty text, which the
    // flag keeps out of the result.
    difference.fFirst = expected.first != nullptr ? expected.first : "";
    difference.fOther = expected.other != nullptr ? expected.other : "";
    return Describe(difference);
}

// Each difference found, in order, against the namespace "beta".
template <std::size_t Count>
void ExpectDifferences(const Expected (&expected)[Count], const std::vector<TDriftReport::TDifference>& differences)
{
    // Whole lists are compared, so a missing, extra or misplaced row fails the test and the
    // message shows both lists. The array size is deduced from the table.
    std::vector<std::string> wanted;
    for (const Expected& difference : expected) {
        wanted.push_back(Describe(difference));
    }
    std::vector<std::string> found;
    for (const TDriftReport::TDifference& difference : differences) {
        EXPECT_EQ("beta", difference.fNamespace);
        found.push_back(Describe(difference));
    }
    EXPECT_EQ(wanted, found);
}

// The report is built anew for each test. The order of the pairs matters: alpha stands first and
// so supplies the first side of each difference.
class DriftReportTest : public ::testing::Test {
protected:
    DriftReportTest() : fReport(TDriftReport::Build({{"alpha", Namespace(kFirst)}, {"beta", Namespace(kSecond)}})) {}

    TDriftReport fReport;
};

TEST_F(DriftReportTest, ReportsEachWayTheSecondDefinitionDiffersFromTheFirst)
{
    EXPECT_EQ((std::vector<std::string>{"alpha", "beta"}), fReport.GetNamespaces());
    // EX_Base, EX_Other, EX_Same and EX_Thing; EX_FIRSTONLY is not EX_FirstOnly.
    EXPECT_EQ(4u, fReport.GetSharedClassCount());
    // Of the four shared classes only EX_Thing differs. The equal ones are counted but get no
    // entry.
    ASSERT_EQ(1u, fReport.GetDrifts().size());
    const TDriftReport::TClassDrift& drift = fReport.GetDrifts().front();
    EXPECT_EQ("EX_Thing", drift.fClassName);
    EXPECT_EQ("alpha", drift.fFirstNamespace);

    // The order is checked too: superclass, property types, property qualifiers, keys, methods,
    // then the qualifiers of the class itself, with names sorted inside each group. The lost Key
    // qualifier gives two rows, one as a qualifier and one as a key. Tags differs although both
    // sides hold strings, because only the first is an array.
    const Expected expected[] = {
        {TDriftReport::kSuperClass, "", "EX_Base", "EX_Other"},
        {TDriftReport::kProperty, "OnlyFirst", "string", nullptr},
        {TDriftReport::kProperty, "OnlySecond", nullptr, "uint8"},
        {TDriftReport::kProperty, "Owner", "EX_Base REF", "EX_Other REF"},
        {TDriftReport::kProperty, "Size", "uint32", "string"},
        {TDriftReport::kProperty, "Tags", "string[]", "string"},
        {TDriftReport::kQualifier, "Name.Key", "true", nullptr},
        {TDriftReport::kQualifier, "Name.MaxLen", "64", "256"},
        {TDriftReport::kKey, "Name", "key", nullptr},
        {TDriftReport::kMethod, "Reset", "uint32 Reset(boolean Force)", "uint32 Reset(uint16 Force)"},
        {TDriftReport::kMethod, "Start", nullptr, "uint32 Start()"},
        {TDriftReport::kMethod, "Stop", "uint32 Stop()", nullptr},
        {TDriftReport::kQualifier, "Description", "A \"thing\" \\ with\ntwo lines", "Another thing."},
        {TDriftReport::kQualifier, "Version", "1.0", nullptr},
    };
    ExpectDifferences(expected, drift.fDifferences);
}

TEST_F(DriftReportTest, TextShowsBothSidesUnderTheClassAndItsFirstNamespace)
{
    std::ostringstream text;
    fReport.WriteText(text);
    const std::string written = text.str();
    // Only the start is compared here; the fine test below checks a complete text. The superclass
    // line has no element name before its colon, unlike the property line.
    EXPECT_EQ(0u, written.find("4 class names defined by more than one of 2 namespaces; 1 differs.\n"
                               "EX_Thing, answered from alpha:\n"
                               "  alpha | beta\n"
                               "    superclass: EX_Base | EX_Other\n"
                               "    property OnlyFirst: string | (none)\n"))
        << written;
}

TEST_F(DriftReportTest, JsonReadsBackWithEveryTextIntactAndEachValueOfItsType)
{
    std::stringstream json;
    TDriftJsonWriter::Write(fReport, json);
    // Parsing the output proves that the quotes, the backslash and the line break in the fixture's
    // description were escaped properly.
    const nlohmann::json root = nlohmann::json::parse(json.str());
    // The type is checked before the value, so a count written as a string would be caught.
    ASSERT_TRUE(root.at("sharedClasses").is_number_unsigned()) << json.str();
    EXPECT_EQ(4u, root.at("sharedClasses").get<unsigned>());
    EXPECT_EQ((std::vector<std::string>{"alpha", "beta"}), root.at("namespaces").get<std::vector<std::string>>());
    const nlohmann::json& classes = root.at("classes");
    ASSERT_TRUE(classes.is_array());
    ASSERT_EQ(1u, classes.size());
    const nlohmann::json& thing = classes.front();
    EXPECT_EQ("EX_Thing", thing.at("name").get<std::string>());
    EXPECT_EQ("alpha", thing.at("first").get<std::string>());
    const nlohmann::json& differences = thing.at("differences");
    // One entry for each of the 14 rows in the expected table of the first test.
    ASSERT_EQ(14u, differences.size());
    // Without this flag the checks inside the loop would pass silently if no entry for Description
    // was written.
    bool sawDescription = false;
    for (const nlohmann::json& difference : differences) {
        EXPECT_EQ("beta", difference.at("namespace").get<std::string>());
        ASSERT_TRUE(difference.at("element").is_string());
        const std::string element = difference.at("element").get<std::string>();
        if (element == "Description") {
            sawDescription = true;
            EXPECT_EQ("qualifier", difference.at("aspect").get<std::string>());
            EXPECT_EQ("A \"thing\" \\ with\ntwo lines", difference.at("first").get<std::string>());
        }
        if (element == "OnlySecond") {
            // A side that lacks the element is a JSON null, not the (none) of the text form, so a
            // reader can tell absence from a real text.
            EXPECT_TRUE(difference.at("first").is_null());
            EXPECT_EQ("uint8", difference.at("other").get<std::string>());
        }
    }
    EXPECT_TRUE(sawDescription);
    // A slash is no escape.
    EXPECT_NE(std::string::npos, json.str().find("\"namespace\": \"beta\"")) << json.str();
}

// Each of these differs only past 60 characters, in a default, in a
// flavor or in a parameter's qualifier.
const std::string kFineFirst = R"(<VALUE.OBJECT><CLASS NAME="EX_Fine">
  <QUALIFIER NAME="Description" TYPE="string"><VALUE>An element of the fine schema, whose description is long enough to wrap over two lines.</VALUE></QUALIFIER>
  <PROPERTY NAME="Level" TYPE="uint32"><VALUE>5</VALUE></PROPERTY>
  <PROPERTY NAME="Mode" TYPE="string"><QUALIFIER NAME="Write" TYPE="boolean" OVERRIDABLE="false"><VALUE>true</VALUE></QUALIFIER></PROPERTY>
  <METHOD NAME="RequestStateChangeOfTheElement" TYPE="uint32">
    <PARAMETER NAME="RequestedState" TYPE="uint16"><QUALIFIER NAME="In" TYPE="boolean"><VALUE>true</VALUE></QUALIFIER></PARAMETER>
    <PARAMETER NAME="TimeoutPeriod" TYPE="datetime"/>
  </METHOD>
</CLASS></VALUE.OBJECT>
)";
// Each change is small: the description ends in another character, the default 5 becomes 7, the
// Write qualifier loses its OVERRIDABLE attribute, In becomes Out, and the second parameter
// changes its type.
const std::string kFineSecond = R"(<VALUE.OBJECT><CLASS NAME="EX_Fine">
  <QUALIFIER NAME="Description" TYPE="string"><VALUE>An element of the fine schema, whose description is long enough to wrap over two lines!</VALUE></QUALIFIER>
  <PROPERTY NAME="Level" TYPE="uint32"><VALUE>7</VALUE></PROPERTY>
  <PROPERTY NAME="Mode" TYPE="string"><QUALIFIER NAME="Write" TYPE="boolean"><VALUE>true</VALUE></QUALIFIER></PROPERTY>
  <METHOD NAME="RequestStateChangeOfTheElement" TYPE="uint32">
    <PARAMETER NAME="RequestedState" TYPE="uint16"><QUALIFIER NAME="Out" TYPE="boolean"><VALUE>true</VALUE></QUALIFIER></PARAMETER>
    <PARAMETER NAME="TimeoutPeriod" TYPE="uint64"/>
  </METHOD>
</CLASS></VALUE.OBJECT>
)";

TEST(DriftReportFineTest, ComparesDefaultsFlavorsParameterQualifiersAndWholeTexts)
{
    const TDriftReport report =
        TDriftReport::Build({{"alpha", Namespace(kFineFirst)}, {"beta", Namespace(kFineSecond)}});
    ASSERT_EQ(1u, report.GetDrifts().size());
    // The Write qualifier has the value true on both sides, so only its flavor is reported; the
    // side without the attribute reads (default), as the qualifier itself is present. Parameter
    // qualifiers are not part of a method's signature, so In and Out need rows of their own, named
    // by method and parameter.
    const Expected expected[] = {
        {TDriftReport::kDefault, "Level", "5", "7"},
        {TDriftReport::kFlavor, "Mode.Write", "DisableOverride", "(default)"},
        {TDriftReport::kMethod, "RequestStateChangeOfTheElement",
         "uint32 RequestStateChangeOfTheElement(uint16 RequestedState, datetime TimeoutPeriod)",
         "uint32 RequestStateChangeOfTheElement(uint16 RequestedState, uint64 TimeoutPeriod)"},
        {TDriftReport::kQualifier, "RequestStateChangeOfTheElement(RequestedState).In", "true", nullptr},
        {TDriftReport::kQualifier, "RequestStateChangeOfTheElement(RequestedState).Out", nullptr, "true"},
        {TDriftReport::kQualifier, "Description",
         "An element of the fine schema, whose description is long enough to wrap over two lines.",
         "An element of the fine schema, whose description is long enough to wrap over two lines!"},
    };
    ExpectDifferences(expected, report.GetDrifts().front().fDifferences);

    std::ostringstream text;
    report.WriteText(text);
    // Compared in full, from the singular "1 class name" to the last line. Short pairs share a
    // line; the long method and description values stand below the name of their namespace. The
    // descriptions must be printed whole, as they differ only in the last character and would look
    // equal if cut.
    EXPECT_EQ("1 class name defined by more than one of 2 namespaces; 1 differs.\n"
              "EX_Fine, answered from alpha:\n"
              "  alpha | beta\n"
              "    default Level: 5 | 7\n"
              "    flavor Mode.Write: DisableOverride | (default)\n"
              "    method RequestStateChangeOfTheElement:\n"
              "      alpha:\n"
              "        uint32 RequestStateChangeOfTheElement(uint16 RequestedState, datetime TimeoutPeriod)\n"
              "      beta:\n"
              "        uint32 RequestStateChangeOfTheElement(uint16 RequestedState, uint64 TimeoutPeriod)\n"
              "    qualifier RequestStateChangeOfTheElement(RequestedState).In: true | (none)\n"
              "    qualifier RequestStateChangeOfTheElement(RequestedState).Out: (none) | true\n"
              "    qualifier Description:\n"
              "      alpha:\n"
              "        An element of the fine schema, whose description is long enough to wrap over two lines.\n"
              "      beta:\n"
              "        An element of the fine schema, whose description is long enough to wrap over two lines!\n",
              text.str());
}

TEST(DriftReportOrderTest, ComparesWithTheFirstNamespaceThatDefinesTheName)
{
    const std::string same = "<VALUE.OBJECT><CLASS NAME=\"EX_Late\"><PROPERTY NAME=\"A\" TYPE=\"string\"/>"
                             "</CLASS></VALUE.OBJECT>\n";
    const std::string changed = "<VALUE.OBJECT><CLASS NAME=\"EX_Late\"><PROPERTY NAME=\"A\" TYPE=\"sint64\"/>"
                                "</CLASS></VALUE.OBJECT>\n";
    // The first namespace has no classes, so second becomes the one to compare with. The third
    // agrees with it and adds nothing; the fourth changes the type of A from string to sint64 and
    // gives the only difference. The class counts once as shared, although three namespaces define
    // it.
    const TDriftReport report = TDriftReport::Build({{"none", Namespace("")},
                                                     {"second", Namespace(same)},
                                                     {"third", Namespace(same)},
                                                     {"fourth", Namespace(changed)}});
    EXPECT_EQ(1u, report.GetSharedClassCount());
    ASSERT_EQ(1u, report.GetDrifts().size());
    const TDriftReport::TClassDrift& drift = report.GetDrifts().front();
    EXPECT_EQ("second", drift.fFirstNamespace);
    ASSERT_EQ(1u, drift.fDifferences.size());
    EXPECT_EQ("fourth", drift.fDifferences[0].fNamespace);
    EXPECT_EQ("property A: string | sint64", Describe(drift.fDifferences[0]));

    // With a single namespace nothing can be shared, which also tests the wording: "0 class
    // names", "1 namespace" and "0 differ".
    const TDriftReport alone = TDriftReport::Build({{"only", Namespace(same)}});
    std::ostringstream text;
    alone.WriteText(text);
    EXPECT_EQ("0 class names defined by more than one of 1 namespace; 0 differ.\n", text.str());
    std::ostringstream json;
    TDriftJsonWriter::Write(alone, json);
    const nlohmann::json root = nlohmann::json::parse(json.str());
    EXPECT_EQ(0u, root.at("sharedClasses").get<unsigned>());
    // With no drift the key must still be there and hold an empty array, so that a reader can loop
    // over it without a special case.
    ASSERT_TRUE(root.at("classes").is_array()) << json.str();
    EXPECT_TRUE(root.at("classes").empty());
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
