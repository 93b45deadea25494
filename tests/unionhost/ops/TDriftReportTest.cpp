#include <sstream>
#include <string>
#include <vector>

// The JSON reader pulls in the old bind header; this keeps it quiet.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include "host/TNamespacePopulator.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "tests/unionhost/ops/SchemaText.h"
#include "unionhost/ops/TDriftJsonWriter.h"
#include "unionhost/ops/TDriftReport.h"

namespace NQOVKSV20 {
namespace test {
namespace {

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

boost::shared_ptr<ICIMNamespace> Namespace(const std::string& declarations)
{
    const boost::shared_ptr<INamespaceProvider> provider(new TMemoryNamespaceProvider("test"));
    const boost::shared_ptr<ICIMNamespace> cimNamespace = TMemoryNamespace::Create(provider);
    TNamespacePopulator::PopulateFromXMLText(cimNamespace, CimDocument(declarations), "fixture.xml");
    return cimNamespace;
}

struct Expected {
    TDriftReport::EAspect aspect;
    const char* element;
    const char* first; // nullptr: the first namespace lacks it
    const char* other;
};

std::string Describe(const TDriftReport::TDifference& difference)
{
    return std::string(TDriftReport::GetAspectName(difference.fAspect)) + " " + difference.fElement + ": " +
           (difference.fInFirst ? difference.fFirst : "(none)") + " | " +
           (difference.fInOther ? difference.fOther : "(none)");
}

std::string Describe(const Expected& expected)
{
    TDriftReport::TDifference difference;
    difference.fAspect = expected.aspect;
    difference.fElement = expected.element;
    difference.fInFirst = expected.first != nullptr;
    difference.fInOther = expected.other != nullptr;
    difference.fFirst = expected.first != nullptr ? expected.first : "";
    difference.fOther = expected.other != nullptr ? expected.other : "";
    return Describe(difference);
}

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
    ASSERT_EQ(1u, fReport.GetDrifts().size());
    const TDriftReport::TClassDrift& drift = fReport.GetDrifts().front();
    EXPECT_EQ("EX_Thing", drift.fClassName);
    EXPECT_EQ("alpha", drift.fFirstNamespace);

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
    std::vector<std::string> wanted;
    for (const Expected& difference : expected) {
        wanted.push_back(Describe(difference));
    }
    std::vector<std::string> found;
    for (const TDriftReport::TDifference& difference : drift.fDifferences) {
        EXPECT_EQ("beta", difference.fNamespace);
        found.push_back(Describe(difference));
    }
    EXPECT_EQ(wanted, found);
}

TEST_F(DriftReportTest, TextShowsBothSidesUnderTheClassAndItsFirstNamespace)
{
    std::ostringstream text;
    fReport.WriteText(text);
    const std::string written = text.str();
    EXPECT_EQ(0u, written.find("4 class names defined by more than one of 2 namespaces; 1 differs.\n"
                               "EX_Thing, answered from alpha:\n"
                               "  alpha | beta\n"
                               "    superclass: EX_Base | EX_Other\n"
                               "    property OnlyFirst: string | (none)\n"))
        << written;
}

TEST_F(DriftReportTest, JsonReadsBackWithEveryTextIntact)
{
    std::stringstream json;
    TDriftJsonWriter::Write(fReport, json);
    boost::property_tree::ptree root;
    boost::property_tree::read_json(json, root);
    EXPECT_EQ("4", root.get<std::string>("sharedClasses"));
    const boost::property_tree::ptree& classes = root.get_child("classes");
    ASSERT_EQ(1u, classes.size());
    const boost::property_tree::ptree& thing = classes.front().second;
    EXPECT_EQ("EX_Thing", thing.get<std::string>("name"));
    EXPECT_EQ("alpha", thing.get<std::string>("first"));
    const boost::property_tree::ptree& differences = thing.get_child("differences");
    ASSERT_EQ(14u, differences.size());
    bool sawDescription = false;
    for (const auto& entry : differences) {
        const boost::property_tree::ptree& difference = entry.second;
        EXPECT_EQ("beta", difference.get<std::string>("namespace"));
        if (difference.get<std::string>("element", "") == "Description") {
            sawDescription = true;
            EXPECT_EQ("qualifier", difference.get<std::string>("aspect"));
            EXPECT_EQ("A \"thing\" \\ with\ntwo lines", difference.get<std::string>("first"));
        }
        if (difference.get<std::string>("element", "") == "OnlySecond") {
            EXPECT_EQ(0u, difference.count("first"));
            EXPECT_EQ("uint8", difference.get<std::string>("other"));
        }
    }
    EXPECT_TRUE(sawDescription);
}

TEST(DriftReportOrderTest, ComparesWithTheFirstNamespaceThatDefinesTheName)
{
    const std::string same = "<VALUE.OBJECT><CLASS NAME=\"EX_Late\"><PROPERTY NAME=\"A\" TYPE=\"string\"/>"
                             "</CLASS></VALUE.OBJECT>\n";
    const std::string changed = "<VALUE.OBJECT><CLASS NAME=\"EX_Late\"><PROPERTY NAME=\"A\" TYPE=\"sint64\"/>"
                                "</CLASS></VALUE.OBJECT>\n";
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

    std::ostringstream json;
    TDriftJsonWriter::Write(TDriftReport::Build({{"only", Namespace(same)}}), json);
    boost::property_tree::ptree root;
    std::istringstream in(json.str());
    boost::property_tree::read_json(in, root);
    EXPECT_EQ("0", root.get<std::string>("sharedClasses"));
    EXPECT_EQ(0u, root.count("classes"));
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
