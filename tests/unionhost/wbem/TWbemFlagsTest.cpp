// The flags of each served operation and their defaults, checked member by
// member over the fixture's class tree, and names in any case.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/unionhost/wbem/WbemUnionFixture.h"
#include "tests/unionhost/wbem/WbemXml.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAreArray;

typedef std::vector<std::string> TNames;

// One request and the names its response must hold. The lists are compared without regard to order
// but with duplicates counted, so a name found in two classes or instances is listed twice.
struct TFlagCase {
    // Serves both as the failure text and, through CaseName, as the test's name, so it should
    // differ between the cases of a suite.
    const char* fWhat;
    const char* fMethod;
    std::string fParameters;
    // Takes in reference properties too, which CIM-XML writes as a separate element.
    TNames fProperties;
    TNames fMethods;
    TNames fQualifiers;
    // The CLASSORIGINs of properties and methods.
    TNames fOrigins;
    // Comes last with a default so that a case may leave it out; those that need the plugin's own
    // namespace set it.
    const char* fNamespace = "root/union";
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TFlagCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const TFlagCase& c, std::ostream* out)
{
    *out << c.fWhat;
}

class TWbemFlagsTest : public WbemUnionFixture, public testing::WithParamInterface<TFlagCase> {};

// Sends the case's request and collects names from the whole response, not per class or instance.
// A case therefore proves which members came back in total, not which object each belongs to.
TEST_P(TWbemFlagsTest, AnswersTheMembersTheFlagsLetIn)
{
    const TFlagCase& c = GetParam();
    const ResponseReader response = Send(c.fMethod, c.fParameters, c.fNamespace);
    // Stops here on an error, since an error response has no members and would satisfy the cases
    // that expect empty lists.
    ASSERT_EQ(0, response.ErrorCode()) << fLastBody;
    TNames properties = response.Attributes("PROPERTY", "NAME");
    // Antecedent and Dependent in the class References case come from here; reading PROPERTY
    // elements alone would miss them.
    const TNames references = response.Attributes("PROPERTY.REFERENCE", "NAME");
    properties.insert(properties.end(), references.begin(), references.end());
    // Origins are gathered from PROPERTY and METHOD elements, not from PROPERTY.REFERENCE. That is
    // why the class References case expects none although it asks for them.
    TNames origins = response.Attributes("PROPERTY", "CLASSORIGIN");
    const TNames methodOrigins = response.Attributes("METHOD", "CLASSORIGIN");
    origins.insert(origins.end(), methodOrigins.begin(), methodOrigins.end());
    EXPECT_THAT(properties, UnorderedElementsAreArray(c.fProperties)) << fLastBody;
    EXPECT_THAT(response.Attributes("METHOD", "NAME"), UnorderedElementsAreArray(c.fMethods)) << fLastBody;
    EXPECT_THAT(response.Attributes("QUALIFIER", "NAME"), UnorderedElementsAreArray(c.fQualifiers)) << fLastBody;
    EXPECT_THAT(origins, UnorderedElementsAreArray(c.fOrigins)) << fLastBody;
}

const std::string kComputer = ClassNameParam("ClassName", "T_Computer");
// LocalOnly is true by default for class operations, so this is what brings inherited members into
// the answer.
const std::string kWhole = ValueParam("LocalOnly", "false");
// This instance answers with Name and Cores although its class also has Arch: the expected lists
// for instances follow what the instance carries, not what the class declares.
const std::string kGamma = InstanceNameParam("InstanceName", InstanceName("T_Computer", StringKey("Name", "gamma")));
const std::string kSystems = ClassNameParam("ClassName", "T_System");
// The same class as kSystems, under the parameter name the association operations use.
const std::string kOfSystem = ClassNameParam("ObjectName", "T_System");

// The tree is T_Element, then T_System, then T_Computer. A whole T_Computer has Name from
// T_Element, Restart from T_System, and Cores and Arch from itself, since overriding Arch moves
// its origin; hence T_Computer twice among the origins. A property list filters properties but
// leaves methods: with an empty list the properties go and Restart stays. Qualifiers are on by
// default for GetClass and EnumerateClasses but off for Associators, so the cases there must ask
// for them.
INSTANTIATE_TEST_SUITE_P(
    Classes, TWbemFlagsTest,
    testing::Values(
        // The class's own members: Cores and the overridden Arch.
        TFlagCase{"GetClass defaults", "GetClass", kComputer, {"Cores", "Arch"}, {}, {"Description"}, {}},
        TFlagCase{"GetClass whole",
                  "GetClass",
                  kComputer + kWhole,
                  {"Name", "Arch", "Cores"},
                  {"Restart"},
                  {"Key", "Description", "Description"},
                  {}},
        TFlagCase{"GetClass without qualifiers",
                  "GetClass",
                  kComputer + kWhole + ValueParam("IncludeQualifiers", "false"),
                  {"Name", "Arch", "Cores"},
                  {"Restart"},
                  {},
                  {}},
        TFlagCase{"GetClass with class origins",
                  "GetClass",
                  kComputer + kWhole + ValueParam("IncludeQualifiers", "false") +
                      ValueParam("IncludeClassOrigin", "true"),
                  {"Name", "Arch", "Cores"},
                  {"Restart"},
                  {},
                  {"T_Element", "T_Computer", "T_Computer", "T_System"}},
        TFlagCase{"GetClass property list in other case, unknown names ignored",
                  "GetClass",
                  kComputer + kWhole + ValueParam("IncludeQualifiers", "false") +
                      ArrayParam("PropertyList", {"cores", "NoSuchProperty"}),
                  {"Cores"},
                  {"Restart"},
                  {},
                  {}},
        TFlagCase{"GetClass empty property list",
                  "GetClass",
                  kComputer + kWhole + ValueParam("IncludeQualifiers", "false") + ArrayParam("PropertyList", {}),
                  {},
                  {"Restart"},
                  {},
                  {}},
        TFlagCase{"EnumerateClasses defaults: direct subclasses, own members",
                  "EnumerateClasses",
                  ClassNameParam("ClassName", "T_Element"),
                  {"Arch"},
                  {"Restart"},
                  {"Description", "Description", "Description"},
                  {}},
        TFlagCase{"EnumerateClasses deep with origins, without qualifiers",
                  "EnumerateClasses",
                  ClassNameParam("ClassName", "T_System") + ValueParam("DeepInheritance", "true") + kWhole +
                      ValueParam("IncludeQualifiers", "false") + ValueParam("IncludeClassOrigin", "true"),
                  {"Name", "Arch", "Cores"},
                  {"Restart"},
                  {},
                  {"T_Element", "T_Computer", "T_Computer", "T_System"}},
        TFlagCase{"class Associators defaults: whole classes, no qualifiers",
                  "Associators",
                  kOfSystem,
                  {"SystemName", "Name"},
                  {},
                  {},
                  {}},
        TFlagCase{"class Associators with qualifiers and a property list",
                  "Associators",
                  kOfSystem + ValueParam("IncludeQualifiers", "true") + ArrayParam("PropertyList", {"NAME"}),
                  {"Name"},
                  {},
                  {"Key"},
                  {}},
        TFlagCase{"class References with class origins",
                  "References",
                  kOfSystem + ValueParam("IncludeClassOrigin", "true"),
                  {"Antecedent", "Dependent"},
                  {},
                  {},
                  {}}),
    [](const testing::TestParamInfo<TFlagCase>& info) { return CaseName(info.param.fWhat); });

// The plugin namespace answers with two instances, hence Name twice. EnumerateInstances is deep by
// default, so Cores, which T_Computer adds, is included. With DeepInheritance false it drops out
// because T_System does not declare it, and naming it in a property list does not bring it back:
// asking for Arch and Cores yields Arch alone.
INSTANTIATE_TEST_SUITE_P(
    Instances, TWbemFlagsTest,
    testing::Values(
        TFlagCase{
            "GetInstance defaults: every property, no origins", "GetInstance", kGamma, {"Name", "Cores"}, {}, {}, {}},
        // The deprecated flags are treated as false.
        TFlagCase{"GetInstance LocalOnly and IncludeQualifiers have no effect",
                  "GetInstance",
                  kGamma + ValueParam("LocalOnly", "true") + ValueParam("IncludeQualifiers", "true"),
                  {"Name", "Cores"},
                  {},
                  {},
                  {}},
        TFlagCase{"GetInstance with class origins",
                  "GetInstance",
                  kGamma + ValueParam("IncludeClassOrigin", "true"),
                  {"Name", "Cores"},
                  {},
                  {},
                  {"T_Element", "T_Computer"}},
        TFlagCase{"GetInstance property list",
                  "GetInstance",
                  kGamma + ArrayParam("PropertyList", {"CORES"}),
                  {"Cores"},
                  {},
                  {},
                  {}},
        TFlagCase{"EnumerateInstances defaults: subclasses' properties too",
                  "EnumerateInstances",
                  kSystems,
                  {"Name", "Arch", "Name", "Cores"},
                  {},
                  {},
                  {},
                  "root/union/plugin"},
        TFlagCase{"EnumerateInstances shallow: the class's properties only",
                  "EnumerateInstances",
                  kSystems + ValueParam("DeepInheritance", "false"),
                  {"Name", "Arch", "Name"},
                  {},
                  {},
                  {},
                  "root/union/plugin"},
        TFlagCase{"EnumerateInstances shallow with a property list",
                  "EnumerateInstances",
                  kSystems + ValueParam("DeepInheritance", "false") + ArrayParam("PropertyList", {"Arch", "Cores"}),
                  {"Arch"},
                  {},
                  {},
                  {},
                  "root/union/plugin"},
        TFlagCase{"instance Associators with a property list",
                  "Associators",
                  InstanceNameParam("ObjectName", InstanceName("T_Computer", StringKey("Name", "gamma"))) +
                      ArrayParam("PropertyList", {"name"}),
                  {"Name"},
                  {},
                  {},
                  {}}),
    [](const testing::TestParamInfo<TFlagCase>& info) { return CaseName(info.param.fWhat); });

// Needs no parameter and so uses the fixture directly. Requests vary the case of class, namespace,
// qualifier, key, role and association names, while the key value alpha keeps its own case.
TEST_F(WbemUnionFixture, NamesInAnyCaseAreAnsweredInTheSchemasSpelling)
{
    EXPECT_THAT(Send("GetClass", ClassNameParam("ClassName", "t_computer")).Attributes("CLASS", "NAME"),
                ElementsAre("T_Computer"))
        << fLastBody;
    EXPECT_THAT(
        Send("GetClass", ClassNameParam("ClassName", "T_RACK"), "ROOT/UNION/INVENTORY").Attributes("CLASS", "NAME"),
        ElementsAre("T_Rack"));
    // Without DeepInheritance only direct subclasses are listed, so T_Computer, a level further
    // down, must not appear.
    EXPECT_THAT(Send("EnumerateClassNames", ClassNameParam("ClassName", "t_element")).Attributes("CLASSNAME", "NAME"),
                ElementsAre("T_System"));
    EXPECT_THAT(Send("GetQualifier", ValueParam("QualifierName", "KEY")).Attributes("QUALIFIER.DECLARATION", "NAME"),
                ElementsAre("Key"));
    // Both the class name and the key's name differ in case here, so finding the instance depends
    // on matching both loosely.
    EXPECT_THAT(
        Send("GetInstance", InstanceNameParam("InstanceName", InstanceName("t_system", StringKey("NAME", "alpha"))))
            .Attributes("INSTANCE", "CLASSNAME"),
        ElementsAre("T_System"))
        << fLastBody;
    EXPECT_EQ(3u, Send("EnumerateInstanceNames", ClassNameParam("ClassName", "T_SYSTEM")).Count("INSTANCENAME"));
    // AssocClass and ResultRole are filters: a comparison that minded case would leave the answer
    // empty rather than fail, so the result itself is checked.
    EXPECT_THAT(Send("AssociatorNames", ClassNameParam("ObjectName", "t_system") +
                                            ClassNameParam("AssocClass", "T_HOSTS") +
                                            ValueParam("ResultRole", "dependent"))
                    .Attributes("CLASSNAME", "NAME"),
                ElementsAre("T_Service"));
    // Role is the end at which the given object stands. alpha is the antecedent of two T_Hosts
    // associations, and each reference is written with its own path.
    EXPECT_EQ(2u, Send("ReferenceNames",
                       InstanceNameParam("ObjectName", InstanceName("T_SYSTEM", StringKey("name", "alpha"))) +
                           ClassNameParam("ResultClass", "t_hosts") + ValueParam("Role", "ANTECEDENT"))
                      .Count("INSTANCEPATH"))
        << fLastBody;
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
