// Instances on every served path, instance associations, refusals and the
// interop namespace.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/unionhost/wbem/WbemUnionFixture.h"
#include "tests/unionhost/wbem/WbemXml.h"
#include "unionhost/wbem/TWbemErrorMapper.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;
using testing::UnorderedElementsAreArray;

typedef TWbemErrorMapper M;
typedef std::vector<std::string> TNames;

// The KEYVALUEs of every INSTANCENAME of an answer, in order.
TNames KeyValues(const std::string& body)
{
    // Gathers KEYVALUE texts across three parser callbacks: a start tag decides whether text
    // counts, characters collects it and the end tag stores it. This relies on KEYVALUE having no
    // child elements, because an inner start tag would clear both the flag and the text.
    class TKeyReader : public TXmlParser {
    public:
        void StartElement(const char* name, std::map<std::string, std::string>&) override
        {
            fInKey = std::string(name) == "KEYVALUE";
            // Clearing here makes an empty KEYVALUE come out as an empty string, so it still takes
            // its place in the list.
            fText.clear();
        }
        void EndElement(const char* name) override
        {
            if (std::string(name) == "KEYVALUE") {
                fValues.push_back(fText);
            }
            fInKey = false;
        }
        void characters(const char* text, unsigned int length) override
        {
            if (fInKey) {
                // Appending keeps a value whole when the parser hands over its text in several
                // pieces.
                fText.append(text, length);
            }
        }
        bool fInKey = false;
        std::string fText;
        TNames fValues;
    };
    TKeyReader reader;
    // The parser gets a writable copy, ended by the zero byte pushed below, so body stays as it
    // was.
    std::vector<char> text(body.begin(), body.end());
    text.push_back('\0');
    reader.Parse(text.data());
    return reader.fValues;
}

std::string Alpha(const char* name = "ObjectName")
{
    return InstanceNameParam(name, InstanceName("T_System", StringKey("Name", "alpha")));
}

class TWbemInstanceOperationsTest : public WbemUnionFixture {};

TEST_F(TWbemInstanceOperationsTest, TheUnionPathAnswersEachPathOnceFromTheFirstNamespaceHoldingIt)
{
    const ResponseReader names = Send("EnumerateInstanceNames", ClassNameParam("ClassName", "T_System"));
    // Send leaves the raw answer in fLastBody and the next Send replaces it, so KeyValues has to
    // run before another request goes out.
    EXPECT_THAT(KeyValues(fLastBody), UnorderedElementsAre("alpha", "gamma", "beta"));
    EXPECT_THAT(names.Attributes("INSTANCENAME", "CLASSNAME"),
                UnorderedElementsAre("T_System", "T_Computer", "T_System"));

    // alpha is in both namespaces; the plugin namespace, attached first, answers it.
    const ResponseReader instances = Send("EnumerateInstances", ClassNameParam("ClassName", "T_System"));
    // The plugin and inventory paths have two instances each under T_System, and alpha is in both,
    // so the union path answers 2 + 2 - 1 = 3.
    EXPECT_EQ(3u, instances.Count("VALUE.NAMEDINSTANCE"));
    EXPECT_THAT(instances.Attributes("PROPERTY", "NAME"), testing::Contains("Arch"));
    EXPECT_THAT(instances.Attributes("PROPERTY", "NAME"), testing::Contains("Rack")); // beta's
    const ResponseReader alpha = Send("GetInstance", Alpha("InstanceName"));
    // The match is exact. Rack, which the inventory class of this name declares, would fail it, so
    // the answer is one namespace's object and not a merge of two.
    EXPECT_THAT(alpha.Attributes("PROPERTY", "NAME"), ElementsAre("Name", "Arch"));

    // A class only an attached namespace defines has its instances too.
    Send("EnumerateInstanceNames", ClassNameParam("ClassName", "T_Rack"));
    EXPECT_THAT(KeyValues(fLastBody), ElementsAre("r1"));
    EXPECT_EQ(M::kCimErrInvalidClass, Send("EnumerateInstances", ClassNameParam("ClassName", "T_None")).ErrorCode());
}

// Every client enumerates the names, then asks for each instance on the same path.
TEST_F(TWbemInstanceOperationsTest, EachPathsEnumeratedNamesAnswerGetInstanceThere)
{
    // fCount takes in subclasses. The plugin path has two instances and the inventory path three,
    // with alpha in both, so the union path has 2 + 3 - 1 = 4.
    const struct {
        const char* fPath;
        const char* fClass;
        std::size_t fCount;
    } paths[] = {{"root/union", "T_Element", 4},
                 {"root/union/plugin", "T_Element", 2},
                 {"root/union/inventory", "T_Element", 3}};
    for (const auto& path : paths) {
        const ResponseReader reader =
            Send("EnumerateInstanceNames", ClassNameParam("ClassName", path.fClass), path.fPath);
        const std::string names = fLastBody;
        const TNames classes = reader.Attributes("INSTANCENAME", "CLASSNAME");
        // Position i of both lists means the same instance because each of these names has one
        // KEYVALUE. A class with two keys, such as T_Service with SystemName and Name, would shift
        // the pairing if it came under T_Element.
        const TNames keys = KeyValues(names);
        ASSERT_EQ(path.fCount, classes.size()) << path.fPath << ": " << names;
        for (std::size_t i = 0; i < classes.size(); ++i) {
            const ResponseReader instance = Send(
                "GetInstance", InstanceNameParam("InstanceName", InstanceName(classes[i], StringKey("Name", keys[i]))),
                path.fPath);
            EXPECT_EQ(0, instance.ErrorCode()) << path.fPath << " " << keys[i] << ": " << fLastBody;
            EXPECT_THAT(instance.Attributes("INSTANCE", "CLASSNAME"), ElementsAre(classes[i]));
        }
    }
    // An attached namespace answers only its own instances.
    EXPECT_EQ(M::kCimErrNotFound,
              Send("GetInstance",
                   InstanceNameParam("InstanceName", InstanceName("T_System", StringKey("Name", "beta"))),
                   "root/union/plugin")
                  .ErrorCode());
    // An unknown class has its own code, distinct from the not-found above, where the class is
    // known and the key is not.
    EXPECT_EQ(M::kCimErrInvalidClass,
              Send("GetInstance", InstanceNameParam("InstanceName", InstanceName("T_None", StringKey("Name", "x"))))
                  .ErrorCode());
}

// One request and the paths it should answer. fParameters is ready-made XML, so a case adds
// filters by joining strings. Two empty lists mean a successful answer without paths, not an
// error.
struct TAssociationCase {
    const char* fWhat;
    const char* fMethod;
    std::string fParameters;
    const char* fNamespace;
    // The classes of the paths answered, and their KEYVALUEs in order.
    TNames fClasses;
    // Keys of nested paths count too. A T_Hosts path holds a T_System path with one key and a
    // T_Service path with two, so one reference to sshd gives the classes T_Hosts, T_System,
    // T_Service and the keys alpha, alpha, sshd.
    TNames fKeys;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failed case would show the struct as raw bytes.
void PrintTo(const TAssociationCase& c, std::ostream* out)
{
    *out << c.fWhat;
}

class TWbemInstanceAssociationTest : public WbemUnionFixture, public testing::WithParamInterface<TAssociationCase> {};

TEST_P(TWbemInstanceAssociationTest, AnswersTheAssociationsThatPassTheFilters)
{
    const TAssociationCase& c = GetParam();
    const ResponseReader response = Send(c.fMethod, c.fParameters, c.fNamespace);
    // Comes first and is fatal because several cases expect empty lists. An error answer holds no
    // paths either, so without this line such a case would pass on an error.
    ASSERT_EQ(0, response.ErrorCode()) << fLastBody;
    // Order is left open but repeats count: the two services of alpha need T_Service twice here
    // and alpha twice among the keys.
    EXPECT_THAT(response.Attributes("INSTANCENAME", "CLASSNAME"), UnorderedElementsAreArray(c.fClasses)) << fLastBody;
    EXPECT_THAT(KeyValues(fLastBody), UnorderedElementsAreArray(c.fKeys));
}

// Carries the default parameter name ObjectName, so it suits the association operations and not
// GetInstance. The dispatcher tests have a kAlpha of their own for InstanceName; both are in
// unnamed namespaces and so do not collide.
const std::string kAlpha = Alpha();
const std::string kSshd = InstanceNameParam(
    "ObjectName", InstanceName("T_Service", StringKey("SystemName", "alpha") + StringKey("Name", "sshd")));

// alpha is the Antecedent of two T_Hosts associations whose Dependents are sshd and httpd. Role
// tests the end the given object plays, ResultRole the other end: from alpha, Role=Antecedent and
// ResultRole=Dependent keep both services, the reverse values none. For associators ResultClass is
// the class at the far end, for references the association class itself. A filter that nothing
// passes gives an empty success. CaseName builds the test names from fWhat, so two cases must not
// share a text.
INSTANTIATE_TEST_SUITE_P(
    Filters, TWbemInstanceAssociationTest,
    testing::Values(TAssociationCase{"associators of a system",
                                     "AssociatorNames",
                                     kAlpha,
                                     "root/union",
                                     {"T_Service", "T_Service"},
                                     {"alpha", "sshd", "alpha", "httpd"}},
                    TAssociationCase{"associators as objects",
                                     "Associators",
                                     kAlpha,
                                     "root/union",
                                     {"T_Service", "T_Service"},
                                     {"alpha", "sshd", "alpha", "httpd"}},
                    TAssociationCase{
                        "associators of a service", "AssociatorNames", kSshd, "root/union", {"T_System"}, {"alpha"}},
                    TAssociationCase{"association class",
                                     "AssociatorNames",
                                     kAlpha + ClassNameParam("AssocClass", "T_Hosts"),
                                     "root/union",
                                     {"T_Service", "T_Service"},
                                     {"alpha", "sshd", "alpha", "httpd"}},
                    TAssociationCase{"another association class",
                                     "AssociatorNames",
                                     kAlpha + ClassNameParam("AssocClass", "T_Service"),
                                     "root/union",
                                     {},
                                     {}},
                    TAssociationCase{"result class",
                                     "AssociatorNames",
                                     kAlpha + ClassNameParam("ResultClass", "T_Service"),
                                     "root/union",
                                     {"T_Service", "T_Service"},
                                     {"alpha", "sshd", "alpha", "httpd"}},
                    TAssociationCase{"another result class",
                                     "AssociatorNames",
                                     kAlpha + ClassNameParam("ResultClass", "T_System"),
                                     "root/union",
                                     {},
                                     {}},
                    TAssociationCase{"role",
                                     "AssociatorNames",
                                     kAlpha + ValueParam("Role", "Antecedent"),
                                     "root/union",
                                     {"T_Service", "T_Service"},
                                     {"alpha", "sshd", "alpha", "httpd"}},
                    TAssociationCase{"a role it does not play",
                                     "AssociatorNames",
                                     kAlpha + ValueParam("Role", "Dependent"),
                                     "root/union",
                                     {},
                                     {}},
                    TAssociationCase{"result role",
                                     "AssociatorNames",
                                     kAlpha + ValueParam("ResultRole", "Dependent"),
                                     "root/union",
                                     {"T_Service", "T_Service"},
                                     {"alpha", "sshd", "alpha", "httpd"}},
                    TAssociationCase{"a result role no other end plays",
                                     "AssociatorNames",
                                     kAlpha + ValueParam("ResultRole", "Antecedent"),
                                     "root/union",
                                     {},
                                     {}},
                    TAssociationCase{"references",
                                     "ReferenceNames",
                                     kAlpha,
                                     "root/union",
                                     {"T_Hosts", "T_System", "T_Service", "T_Hosts", "T_System", "T_Service"},
                                     {"alpha", "alpha", "sshd", "alpha", "alpha", "httpd"}},
                    TAssociationCase{"references with role and result class",
                                     "ReferenceNames",
                                     kSshd + ValueParam("Role", "Dependent") + ClassNameParam("ResultClass", "T_Hosts"),
                                     "root/union",
                                     {"T_Hosts", "T_System", "T_Service"},
                                     {"alpha", "alpha", "sshd"}},
                    TAssociationCase{"references in a role it does not play",
                                     "ReferenceNames",
                                     kSshd + ValueParam("Role", "Antecedent"),
                                     "root/union",
                                     {},
                                     {}},
                    TAssociationCase{"an attached namespace's own associations",
                                     "AssociatorNames",
                                     kAlpha,
                                     "root/union/plugin",
                                     {"T_Service", "T_Service"},
                                     {"alpha", "sshd", "alpha", "httpd"}},
                    TAssociationCase{
                        "a namespace without associations", "AssociatorNames", kAlpha, "root/union/inventory", {}, {}}),
    [](const testing::TestParamInfo<TAssociationCase>& info) { return CaseName(info.param.fWhat); });

TEST_F(TWbemInstanceOperationsTest, AssociationsOfAnInstanceCarryWholePathsAndNeedTheInstance)
{
    // Two services are answered, and a path spells its namespace as one NAMESPACE element per
    // part. Two paths with the parts root, union and plugin make the six names expected below.
    const ResponseReader names = Send("AssociatorNames", kAlpha, "root/union/plugin");
    EXPECT_EQ(2u, names.Count("OBJECTPATH"));
    EXPECT_THAT(names.Attributes("NAMESPACE", "NAME"),
                ElementsAre("root", "union", "plugin", "root", "union", "plugin"));
    EXPECT_EQ(2u, Send("References", kAlpha).Count("VALUE.OBJECTWITHPATH"));
    // A path to an instance that does not exist is an error, unlike an existing instance whose
    // associations are filtered away.
    EXPECT_EQ(
        M::kCimErrNotFound,
        Send("AssociatorNames", InstanceNameParam("ObjectName", InstanceName("T_System", StringKey("Name", "nobody"))))
            .ErrorCode());
}

struct TRefusalCase {
    const char* fMethod;
    const char* fNamespace;
};

class TWbemRefusalTest : public WbemUnionFixture, public testing::WithParamInterface<TRefusalCase> {};

TEST_P(TWbemRefusalTest, EveryChangeIsRefusedWithOneText)
{
    std::string lower = GetParam().fMethod;
    for (char& c : lower) {
        // std::tolower is undefined for most negative values, which a plain char may hold, hence
        // the step through unsigned char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The method goes out as listed and in lower case, and both answers must show the listed
    // spelling: createclass is answered with "operation refused: CreateClass: ...". So names are
    // matched without regard to case, and the text does not echo what the client typed.
    for (const std::string& method : {std::string(GetParam().fMethod), lower}) {
        // No parameters are sent, even for methods that need some. The expected code is still
        // not-supported, so the refusal has to come before parameters are checked.
        const ResponseReader response = Send(method, "", GetParam().fNamespace);
        EXPECT_EQ(M::kCimErrNotSupported, response.ErrorCode()) << fLastBody;
        EXPECT_EQ(std::string("operation refused: ") + GetParam().fMethod + ": the union namespace is read-only",
                  response.ErrorDescription());
    }
}

// The method name alone becomes the test name, so a method can be listed once; trying it on a
// second path would mean putting the path into the name. The two query methods are refused with
// the same text as changes, and so is a request on the interop path.
INSTANTIATE_TEST_SUITE_P(
    Changes, TWbemRefusalTest,
    testing::Values(TRefusalCase{"CreateClass", "root/union"}, TRefusalCase{"ModifyClass", "root/union"},
                    TRefusalCase{"DeleteClass", "root/union"}, TRefusalCase{"CreateInstance", "root/union/plugin"},
                    TRefusalCase{"ModifyInstance", "root/union"}, TRefusalCase{"DeleteInstance", "root/union/plugin"},
                    TRefusalCase{"SetProperty", "root/union"}, TRefusalCase{"SetQualifier", "root/union"},
                    TRefusalCase{"DeleteQualifier", "root/union"}, TRefusalCase{"ExecQuery", "root/union"},
                    TRefusalCase{"OpenQueryInstances", "interop"}),
    [](const testing::TestParamInfo<TRefusalCase>& info) { return std::string(info.param.fMethod); });

// Sets a second dispatcher and handler beside the fixture's own, for a repository that also has
// the interop classes. Ask needs AddInteropClasses first, as fInteropHandler is null until then.
// Send still reaches the fixture's handler.
class TWbemInteropTest : public WbemUnionFixture {
protected:
    void AddInteropClasses()
    {
        const auto keys = [](std::initializer_list<const char*> names) {
            std::string properties;
            for (const char* name : names) {
                properties += Key(name);
            }
            return properties;
        };
        // The association comes last, after the two classes its references name. The keys declared
        // here return in the paths: four for a manager, six for a namespace.
        Load(fRepository, Object("<CLASS NAME=\"CIM_ObjectManager\">" +
                                 keys({"SystemCreationClassName", "SystemName", "CreationClassName", "Name"}) +
                                 "<PROPERTY NAME=\"ElementName\" TYPE=\"string\"/></CLASS>") +
                              Object("<CLASS NAME=\"CIM_Namespace\">" +
                                     keys({"SystemCreationClassName", "SystemName", "ObjectManagerCreationClassName",
                                           "ObjectManagerName", "CreationClassName", "Name"}) +
                                     "<PROPERTY NAME=\"ClassInfo\" TYPE=\"uint16\"/></CLASS>") +
                              Object("<CLASS NAME=\"CIM_NamespaceInManager\"><QUALIFIER NAME=\"Association\" "
                                     "TYPE=\"boolean\"><VALUE>true</VALUE></QUALIFIER>" +
                                     Reference("Antecedent", "CIM_ObjectManager") +
                                     Reference("Dependent", "CIM_Namespace") + "</CLASS>"));
        // Built after the load, so the dispatcher starts on a repository that already holds the
        // three classes, and before the handler, which is made from it.
        fInterop.reset(new TWbemOperationDispatcher(Served()));
        fInteropHandler.reset(new TWbemRequestHandler(*fInterop));
    }

    // SendTo fills fLastBody as Send does, and the tests read it after an Ask.
    ResponseReader Ask(const std::string& method, const std::string& parameters, const std::string& path = "interop")
    {
        return SendTo(*fInteropHandler, method, parameters, path);
    }

    // Members are destroyed in reverse order, so the handler goes before the dispatcher it was
    // made from. Keep this order.
    boost::shared_ptr<TWbemOperationDispatcher> fInterop;
    boost::shared_ptr<TWbemRequestHandler> fInteropHandler;
};

TEST_F(TWbemInteropTest, WithoutTheClassesTheInteropNamespaceAnswersInvalidClass)
{
    // The two codes tell the cases apart: interop is a served path that lacks the class, while
    // root/cimv2 is not served.
    EXPECT_EQ(M::kCimErrInvalidClass,
              Send("EnumerateInstanceNames", ClassNameParam("ClassName", "CIM_Namespace"), "interop").ErrorCode());
    EXPECT_EQ(M::kCimErrInvalidNamespace,
              Send("EnumerateInstanceNames", ClassNameParam("ClassName", "CIM_Namespace"), "root/cimv2").ErrorCode());
}

TEST_F(TWbemInteropTest, ListsTheServedNamespacesAndTheirManager)
{
    AddInteropClasses();
    // The spellings lead to one namespace and the class name goes out in lower case, so neither
    // may be compared by case.
    for (const char* path : {"interop", "root/interop", "Root/InterOp"}) {
        const ResponseReader namespaces = Ask("EnumerateInstances", ClassNameParam("ClassName", "cim_namespace"), path);
        EXPECT_EQ(4u, namespaces.Count("VALUE.NAMEDINSTANCE")) << fLastBody;
        // A superset match, because CIM_Namespace has six keys and the list holds the values of
        // the others beside Name. The interop namespace lists itself too.
        EXPECT_THAT(KeyValues(fLastBody),
                    testing::IsSupersetOf({"root/union", "root/union/plugin", "root/union/inventory", "interop"}));
    }
    const ResponseReader manager = Ask("EnumerateInstanceNames", ClassNameParam("ClassName", "CIM_ObjectManager"));
    // The key names and values are paired by position below, so a second manager would run its
    // keys into the same path.
    ASSERT_EQ(1u, manager.Count("INSTANCENAME")) << fLastBody;
    const TNames managerKeys = KeyValues(fLastBody);

    // From the manager to its namespaces, and back.
    std::string managerName;
    const TNames keyNames = manager.Attributes("KEYBINDING", "NAME");
    // Rebuilds the manager's path from its own answer, so the test need not know the key values.
    // Index i fits both lists because a KEYBINDING here has one name and one value.
    for (std::size_t i = 0; i < keyNames.size(); ++i) {
        managerName += StringKey(keyNames[i], managerKeys[i]);
    }
    const std::string ofManager = InstanceNameParam("ObjectName", InstanceName("CIM_ObjectManager", managerName));
    // Each of the four namespaces is tied to the manager by one association, so associators and
    // references both count four.
    EXPECT_EQ(
        4u,
        Ask("AssociatorNames", ofManager + ClassNameParam("AssocClass", "CIM_NamespaceInManager")).Count("OBJECTPATH"))
        << fLastBody;
    EXPECT_EQ(4u, Ask("References", ofManager).Count("VALUE.OBJECTWITHPATH"));
    EXPECT_EQ(0, Ask("GetInstance", InstanceNameParam("InstanceName", InstanceName("CIM_ObjectManager", managerName)))
                     .ErrorCode())
        << fLastBody;
    // The limit of 10 is above the four namespaces, so the opening request alone returns them and
    // no pull has to follow.
    EXPECT_EQ(4u, Ask("OpenEnumerateInstancePaths",
                      ClassNameParam("ClassName", "CIM_Namespace") + ValueParam("MaxObjectCount", "10"))
                      .Count("INSTANCEPATH"));
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
