/*
 * Sends CIM operations through the union fixture and checks the answers for classes, instances,
 * associations and qualifiers, then errors, refused changes and the HTTP extension headers. Send
 * turns a method, its parameter XML and a path into a request; the answer comes back as a
 * ResponseReader, and its raw text stays in fLastBody until the next Send. The tests of headers
 * and extrinsic calls hand their requests to the handler themselves. The last test calls a
 * dispatcher directly from several threads, over a mocked namespace that measures how many lookups
 * overlap.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/MockCIMNamespace.h"
#include "tests/unionhost/wbem/WbemUnionFixture.h"
#include "tests/unionhost/wbem/WbemXml.h"
#include "unionhost/wbem/TWbemErrorMapper.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAre;
using testing::UnorderedElementsAreArray;

typedef TWbemErrorMapper M;

class TWbemOperationDispatcherTest : public WbemUnionFixture {
protected:
    // An error answer reads as an empty list here, so a test that expects an error has to use Send
    // and ErrorCode.
    std::vector<std::string> ClassNames(const std::string& parameters)
    {
        return Send("EnumerateClassNames", parameters).Attributes("CLASSNAME", "NAME");
    }
};

TEST_F(TWbemOperationDispatcherTest, GetClassAnswersTheRepositoryClassAndTheProvidersOnItsPath)
{
    // LocalOnly is left out and counts as true, so what T_System itself declares comes back: Arch,
    // but not the inherited key Name.
    const ResponseReader repository = Send("GetClass", ClassNameParam("ClassName", "T_System"));
    EXPECT_EQ(0, repository.ErrorCode()) << fLastBody;
    EXPECT_THAT(repository.Attributes("CLASS", "NAME"), ElementsAre("T_System"));
    EXPECT_THAT(repository.Attributes("PROPERTY", "NAME"), ElementsAre("Arch"));
    EXPECT_THAT(repository.Attributes("IMETHODRESPONSE", "NAME"), ElementsAre("GetClass"));
    EXPECT_THAT(repository.Attributes("MESSAGE", "ID"), ElementsAre("4711"));

    // LocalOnly false brings in inherited properties, hence Name. The provider path answers with
    // its own T_System, which has Rack where the repository's has Arch.
    const ResponseReader inventory = Send(
        "GetClass", ClassNameParam("ClassName", "T_System") + ValueParam("LocalOnly", "false"), "root/union/inventory");
    EXPECT_THAT(inventory.Attributes("PROPERTY", "NAME"), UnorderedElementsAre("Name", "Rack"));

    // On the union path GetClass answers from the repository, which lacks T_Rack, so the same
    // request fails here and succeeds on the inventory path.
    EXPECT_EQ(M::kCimErrNotFound, Send("GetClass", ClassNameParam("ClassName", "T_Rack")).ErrorCode());
    EXPECT_THAT(
        Send("GetClass", ClassNameParam("ClassName", "T_Rack"), "root/union/inventory").Attributes("CLASS", "NAME"),
        ElementsAre("T_Rack"));
}

TEST_F(TWbemOperationDispatcherTest, EnumerateClassNamesWalksFromTheRootsOrAClassEachNameOnce)
{
    // Without DeepInheritance the walk covers one level: the root classes if no class is named,
    // else the direct subclasses of the named class, which is itself left out.
    EXPECT_THAT(ClassNames(""), UnorderedElementsAre("T_Element", "T_Service", "T_Hosts"));
    // T_Computer derives from T_System and that from T_Element, so the deep walk adds two names to
    // the three roots.
    EXPECT_THAT(ClassNames(ValueParam("DeepInheritance", "true")),
                UnorderedElementsAre("T_Element", "T_System", "T_Computer", "T_Service", "T_Hosts"));
    EXPECT_THAT(ClassNames(ClassNameParam("ClassName", "T_Element")), ElementsAre("T_System"));
    // ElementsAre fixes the order, a parent before its subclass. The upper-case TRUE checks that
    // booleans are read without regard to case.
    EXPECT_THAT(ClassNames(ClassNameParam("ClassName", "T_Element") + ValueParam("DeepInheritance", "TRUE")),
                ElementsAre("T_System", "T_Computer"));
    // An unknown starting class is an invalid class, whereas GetClass answers not-found for the
    // same name.
    EXPECT_EQ(M::kCimErrInvalidClass, Send("EnumerateClassNames", ClassNameParam("ClassName", "T_Rack")).ErrorCode());

    const ResponseReader classes = Send("EnumerateClasses", ValueParam("DeepInheritance", "true"));
    EXPECT_THAT(classes.Attributes("CLASS", "NAME"),
                UnorderedElementsAre("T_Element", "T_System", "T_Computer", "T_Service", "T_Hosts"));
}

TEST_F(TWbemOperationDispatcherTest, GetInstanceFindsTheInstanceInWhicheverNamespaceHasIt)
{
    const ResponseReader alpha =
        Send("GetInstance", InstanceNameParam("InstanceName", InstanceName("T_System", StringKey("Name", "alpha"))));
    EXPECT_EQ(0, alpha.ErrorCode()) << fLastBody;
    EXPECT_THAT(alpha.Attributes("INSTANCE", "CLASSNAME"), ElementsAre("T_System"));
    EXPECT_THAT(alpha.Attributes("PROPERTY", "NAME"), testing::Contains("Arch"));

    // The repository lacks T_Rack; the union class map has it.
    EXPECT_THAT(Send("GetInstance", InstanceNameParam("InstanceName", InstanceName("T_Rack", StringKey("Name", "r1"))))
                    .Attributes("INSTANCE", "CLASSNAME"),
                ElementsAre("T_Rack"));
    EXPECT_EQ(M::kCimErrNotFound,
              Send("GetInstance", InstanceNameParam("InstanceName", InstanceName("T_System", StringKey("Name", "zz"))))
                  .ErrorCode());
}

TEST_F(TWbemOperationDispatcherTest, InstancesOfAClassComeFromTheNamespaceOfTheProviderPath)
{
    const ResponseReader plugin =
        Send("EnumerateInstanceNames", ClassNameParam("ClassName", "T_System"), "root/union/plugin");
    EXPECT_THAT(plugin.Attributes("INSTANCENAME", "CLASSNAME"), UnorderedElementsAre("T_System", "T_Computer"));
    // Each instance has the one key Name, so two KEYVALUEs stand for two instances. The inventory
    // check below counts the same way.
    EXPECT_THAT(plugin.Attributes("KEYVALUE", "VALUETYPE"), ElementsAre("string", "string"));

    const ResponseReader inventory =
        Send("EnumerateInstances", ClassNameParam("ClassName", "T_System"), "root/union/inventory");
    EXPECT_THAT(inventory.Attributes("KEYVALUE", "VALUETYPE"), ElementsAre("string", "string")) << fLastBody;
    EXPECT_THAT(inventory.Attributes("PROPERTY", "NAME"), testing::Contains("Rack"));
    // T_Rack exists in the inventory namespace, but a provider path answers from its own classes
    // and does not fall back on another's.
    EXPECT_EQ(M::kCimErrInvalidClass,
              Send("EnumerateInstances", ClassNameParam("ClassName", "T_Rack"), "root/union/plugin").ErrorCode());
}

TEST_F(TWbemOperationDispatcherTest, AssociationOperationsAnswerForClassesWithPaths)
{
    // ObjectName holds a class, so the answer comes from the association declarations and not from
    // instances: T_Hosts ties T_System to T_Service, which gives one class path.
    const ResponseReader names = Send("AssociatorNames", ClassNameParam("ObjectName", "T_System"));
    EXPECT_EQ(1u, names.Count("OBJECTPATH")) << fLastBody;
    EXPECT_THAT(names.Attributes("CLASSNAME", "NAME"), ElementsAre("T_Service"));
    EXPECT_THAT(names.Attributes("NAMESPACE", "NAME"), ElementsAre("root", "union"));

    const ResponseReader objects =
        Send("Associators", ClassNameParam("ObjectName", "T_System") + ClassNameParam("AssocClass", "T_Hosts"));
    EXPECT_EQ(1u, objects.Count("VALUE.OBJECTWITHPATH")) << fLastBody;
    EXPECT_THAT(objects.Attributes("CLASS", "NAME"), ElementsAre("T_Service"));
    // T_System is the Antecedent of T_Hosts, so asking for associations in which it is the
    // Dependent leaves none.
    EXPECT_EQ(0u, Send("AssociatorNames", ClassNameParam("ObjectName", "T_System") + ValueParam("Role", "Dependent"))
                      .Count("OBJECTPATH"));

    EXPECT_THAT(Send("ReferenceNames", ClassNameParam("ObjectName", "T_Service")).Attributes("CLASSNAME", "NAME"),
                ElementsAre("T_Hosts"));
    EXPECT_THAT(Send("References", ClassNameParam("ObjectName", "T_Service")).Attributes("CLASS", "NAME"),
                ElementsAre("T_Hosts"));

    // A class named by a keyless instance path is answered with keyless instance paths.
    const ResponseReader keyless =
        Send("ReferenceNames", InstanceNameParam("ObjectName", InstanceName("T_Service", "")));
    // Without keys the path stands for its class, yet the answer keeps the form of the question:
    // an INSTANCEPATH, and for Associators below an INSTANCE in place of a CLASS.
    EXPECT_EQ(1u, keyless.Count("INSTANCEPATH")) << fLastBody;
    EXPECT_THAT(keyless.Attributes("INSTANCENAME", "CLASSNAME"), ElementsAre("T_Hosts"));
    EXPECT_THAT(Send("Associators", InstanceNameParam("ObjectName", InstanceName("T_System", "")))
                    .Attributes("INSTANCE", "CLASSNAME"),
                ElementsAre("T_Service"));
}

TEST_F(TWbemOperationDispatcherTest, QualifierDeclarationsComeFromTheRepository)
{
    // The match is exact, so a qualifier added to the fixture's repository has to be added here as
    // well.
    EXPECT_THAT(Send("EnumerateQualifiers", "").Attributes("QUALIFIER.DECLARATION", "NAME"),
                UnorderedElementsAre("Key", "Association", "Description"));
    EXPECT_THAT(Send("GetQualifier", ValueParam("QualifierName", "Key")).Attributes("QUALIFIER.DECLARATION", "NAME"),
                ElementsAre("Key"));
    EXPECT_EQ(M::kCimErrNotFound, Send("GetQualifier", ValueParam("QualifierName", "Nope")).ErrorCode());
}

// One request that must fail. fDescription is a piece the error text has to contain, such as the
// rejected name, so the wording around it may change.
struct TErrorCase {
    const char* fWhat;
    const char* fMethod;
    std::string fParameters;
    const char* fNamespace;
    unsigned int fCode;
    const char* fDescription;
};

void PrintTo(const TErrorCase& c, std::ostream* out)
{
    *out << c.fWhat;
}

class TWbemOperationErrorTest : public TWbemOperationDispatcherTest, public testing::WithParamInterface<TErrorCase> {};

TEST_P(TWbemOperationErrorTest, AnswersWithTheCimErrorAndWhy)
{
    const TErrorCase& error = GetParam();
    const ResponseReader response = Send(error.fMethod, error.fParameters, error.fNamespace);
    EXPECT_EQ(static_cast<int>(error.fCode), response.ErrorCode()) << error.fWhat << ": " << fLastBody;
    EXPECT_THAT(response.ErrorDescription(), HasSubstr(error.fDescription)) << error.fWhat;
    // A CIM-XML response holds either an error or a return value, so a failed operation must not
    // leave part of a result behind.
    EXPECT_EQ(0u, response.Count("IRETURNVALUE")) << error.fWhat;
}

const std::string kSystem = ClassNameParam("ClassName", "T_System");
const std::string kAlpha = InstanceNameParam("InstanceName", InstanceName("T_System", StringKey("Name", "alpha")));

// A path whose key Link nests references levels deep.
std::string NestedPath(std::size_t levels)
{
    // Built from the inside out: each pass wraps the previous path as the Link key of a new T_Link
    // path. Zero levels give alpha itself, two give T_Link holding T_Link holding alpha.
    std::string name = InstanceName("T_System", StringKey("Name", "alpha"));
    for (std::size_t i = 0; i < levels; ++i) {
        name = InstanceName("T_Link",
                            "<KEYBINDING NAME=\"Link\"><VALUE.REFERENCE>" + name + "</VALUE.REFERENCE></KEYBINDING>");
    }
    return InstanceNameParam("InstanceName", name);
}

// The codes follow what fails: an unserved path is an invalid namespace, a bad parameter an
// invalid parameter, an unknown or refused method not supported. NestedPath(1000) goes far past
// the limit of 32 levels and must end in an ordinary error. Class enumeration on a provider path
// is turned down with a text naming root/union, where it does work. A class that GetClass cannot
// find gives not-found, not invalid class.
INSTANTIATE_TEST_SUITE_P(
    Requests, TWbemOperationErrorTest,
    testing::Values(
        TErrorCase{"unknown namespace", "GetClass", kSystem, "root/cimv2", M::kCimErrInvalidNamespace, "root/cimv2"},
        TErrorCase{"unknown provider path", "GetClass", kSystem, "root/union/other", M::kCimErrInvalidNamespace,
                   "root/union/other"},
        TErrorCase{"unknown parameter", "GetClass", kSystem + ValueParam("Colour", "red"), "root/union",
                   M::kCimErrInvalidParameter, "Colour"},
        TErrorCase{"repeated parameter", "GetClass", kSystem + kSystem, "root/union", M::kCimErrInvalidParameter,
                   "more than once"},
        TErrorCase{"missing parameter", "GetClass", "", "root/union", M::kCimErrInvalidParameter, "ClassName"},
        TErrorCase{"not a boolean", "EnumerateClassNames", ValueParam("DeepInheritance", "maybe"), "root/union",
                   M::kCimErrInvalidParameter, "DeepInheritance"},
        TErrorCase{"wrong kind of value", "GetInstance", InstanceNameParam("InstanceName", "<CLASSNAME NAME=\"X\"/>"),
                   "root/union", M::kCimErrInvalidParameter, "INSTANCENAME"},
        TErrorCase{"key of the wrong type", "GetInstance",
                   InstanceNameParam("InstanceName",
                                     InstanceName("T_System", "<KEYBINDING NAME=\"Name\"><KEYVALUE "
                                                              "VALUETYPE=\"boolean\">often</KEYVALUE></KEYBINDING>")),
                   "root/union", M::kCimErrInvalidParameter, "often"},
        TErrorCase{"references nested too deep", "GetInstance", NestedPath(1000), "root/union",
                   M::kCimErrInvalidParameter, "references nest deeper than 32 levels"},
        TErrorCase{"delete refused by the union namespace", "DeleteInstance", kAlpha, "root/union",
                   M::kCimErrNotSupported, "refused"},
        TErrorCase{"modify refused by the union namespace", "ModifyInstance", "", "root/union", M::kCimErrNotSupported,
                   "refused"},
        TErrorCase{"query refused by the union namespace", "ExecQuery", "", "root/union", M::kCimErrNotSupported,
                   "refused"},
        TErrorCase{"class creation", "CreateClass", "", "root/union", M::kCimErrNotSupported, "CreateClass"},
        TErrorCase{"qualifier change", "SetQualifier", "", "root/union", M::kCimErrNotSupported, "SetQualifier"},
        TErrorCase{"unknown operation", "Frobnicate", "", "root/union", M::kCimErrNotSupported, "Frobnicate"},
        TErrorCase{"class enumeration on a provider path", "EnumerateClassNames", "", "root/union/plugin",
                   M::kCimErrNotSupported, "root/union"},
        TErrorCase{"unknown class", "GetClass", ClassNameParam("ClassName", "T_Nothing"), "root/union",
                   M::kCimErrNotFound, "T_Nothing"}),
    [](const testing::TestParamInfo<TErrorCase>& info) { return CaseName(info.param.fWhat); });

TEST_F(TWbemOperationDispatcherTest, ARefusedChangeLeavesTheRepositoryAsItWas)
{
    // Both answers are ignored, as the table above covers these refusals; what counts here is the
    // state afterwards.
    Send("DeleteInstance", kAlpha);
    Send("CreateClass", "<IPARAMVALUE NAME=\"NewClass\"><CLASS NAME=\"T_New\"/></IPARAMVALUE>");
    // Asks the repository itself, past the dispatcher, so the check does not rest on the layer
    // under test. An absent class comes back as a null pointer.
    EXPECT_FALSE(fRepository->GetClass("T_New", TContextMap()));
    EXPECT_EQ(0, Send("GetInstance", kAlpha).ErrorCode());
}

TEST_F(TWbemOperationDispatcherTest, AnExtrinsicCallIsNotSupported)
{
    // An extrinsic call travels as METHODCALL, not as the IMETHODCALL of the intrinsic operations,
    // so the request is put together by hand.
    const TWbemRequestHandler::THeaders headers = {
        {"CIMOperation", "MethodCall"}, {"CIMMethod", "Reboot"}, {"CIMObject", "root/union:T_System.Name=\"a\""}};
    const TWbemResponse response =
        fHandler->Handle(headers, Envelope("<METHODCALL NAME=\"Reboot\"><LOCALCLASSPATH/></METHODCALL>"), "localhost");
    // The HTTP exchange succeeds and the refusal travels as a CIM error in the body. Headers that
    // are turned down, by contrast, fail with an HTTP status in the cases below.
    EXPECT_EQ(200, response.fHttpStatus);
    EXPECT_EQ(M::kCimErrNotSupported, ResponseReader(response.fBody).ErrorCode()) << response.fBody;
}

// Headers to send with a fixed body and the reply they should bring. fCimError is empty for a
// request that passes, else the token that says why it was turned down.
struct THeaderCase {
    const char* fWhat;
    TWbemRequestHandler::THeaders fHeaders;
    int fHttpStatus;
    const char* fCimError;
};

void PrintTo(const THeaderCase& c, std::ostream* out)
{
    *out << c.fWhat;
}

class TWbemRequestHeaderTest : public WbemUnionFixture, public testing::WithParamInterface<THeaderCase> {};

TEST_P(TWbemRequestHeaderTest, ChecksTheExtensionHeadersAgainstTheBody)
{
    const THeaderCase& header = GetParam();
    // The body stays the same, EnumerateQualifiers on root/union, so a different outcome comes
    // from the headers.
    const TWbemResponse response = fHandler->Handle(header.fHeaders, Call("EnumerateQualifiers", ""), "localhost");
    EXPECT_EQ(header.fHttpStatus, response.fHttpStatus) << header.fWhat << ": " << response.fBody;
    EXPECT_EQ(header.fCimError, response.fCimError) << header.fWhat;
}

// CIMMethod and CIMObject repeat what the body says and must agree with it, case aside. CIMObject
// is percent-decoded first: root%2Funion equals root/union, while root%2 ends inside an escape and
// counts as a mismatch. A missing CIMOperation gives the same error as a wrong one.
// CIMProtocolVersion may be left out, as the accepted cases show, but 2.0 brings status 501 and
// not 400.
INSTANTIATE_TEST_SUITE_P(
    Headers, TWbemRequestHeaderTest,
    testing::Values(
        THeaderCase{
            "all as a client sends them",
            {{"CIMOperation", "MethodCall"}, {"CIMMethod", "EnumerateQualifiers"}, {"CIMObject", "root%2Funion"}},
            200,
            ""},
        THeaderCase{"names and values in other case",
                    {{"cimoperation", "methodcall"}, {"CIMMETHOD", "enumeratequalifiers"}, {"cimobject", "ROOT/UNION"}},
                    200,
                    ""},
        THeaderCase{"no CIMOperation",
                    {{"CIMMethod", "EnumerateQualifiers"}, {"CIMObject", "root/union"}},
                    400,
                    "unsupported-operation"},
        THeaderCase{
            "a response sent as a request",
            {{"CIMOperation", "MethodResponse"}, {"CIMMethod", "EnumerateQualifiers"}, {"CIMObject", "root/union"}},
            400,
            "unsupported-operation"},
        THeaderCase{
            "no CIMMethod", {{"CIMOperation", "MethodCall"}, {"CIMObject", "root/union"}}, 400, "header-mismatch"},
        THeaderCase{"another CIMMethod",
                    {{"CIMOperation", "MethodCall"}, {"CIMMethod", "GetClass"}, {"CIMObject", "root/union"}},
                    400,
                    "header-mismatch"},
        THeaderCase{"another CIMObject",
                    {{"CIMOperation", "MethodCall"}, {"CIMMethod", "EnumerateQualifiers"}, {"CIMObject", "root/x"}},
                    400,
                    "header-mismatch"},
        THeaderCase{"a bad escape in CIMObject",
                    {{"CIMOperation", "MethodCall"}, {"CIMMethod", "EnumerateQualifiers"}, {"CIMObject", "root%2"}},
                    400,
                    "header-mismatch"},
        THeaderCase{"protocol version 2",
                    {{"CIMOperation", "MethodCall"},
                     {"CIMProtocolVersion", "2.0"},
                     {"CIMMethod", "EnumerateQualifiers"},
                     {"CIMObject", "root/union"}},
                    501,
                    "unsupported-protocol-version"}),
    [](const testing::TestParamInfo<THeaderCase>& info) { return CaseName(info.param.fWhat); });

// A namespace whose class lookup waits (a while at most) until kCallers
// lookups run at once, and notes the most it saw.
class OverlapCountingNamespace : public testing::NiceMock<MockCIMNamespace> {
public:
    // Both the number of client threads and the overlap the lookups wait for. With fewer threads
    // than this the lookups would run into their deadline and the count would fall short.
    static constexpr int kCallers = 4;

    OverlapCountingNamespace()
    {
        // The action captures this, so the object must stay where it was built. As a default
        // action it sets no expectation on how often GetClass is called.
        ON_CALL(*this, GetClass(testing::_, testing::_)).WillByDefault([this](const std::string&, TContextMap) {
            const int running = ++fRunning;
            int seen = fMostAtOnce.load();
            // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends
            // once another thread has stored an equal or higher count: with running 3 and seen 1,
            // a rival storing 4 makes seen 4 and nothing is written.
            while (running > seen && !fMostAtOnce.compare_exchange_weak(seen, running)) {
            }
            // The deadline turns a dispatcher that runs operations one by one into a failed count
            // and not a hang: each lookup would wait 500 ms alone and the maximum would stay 1.
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            // Waits on the highest count, not the current one. Once four lookups have met, the
            // maximum stays 4, so a late waker still leaves although others have lowered fRunning.
            while (fMostAtOnce.load() < kCallers && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Comes after the wait, so that a waiting lookup counts as running.
            --fRunning;
            // The null class leads to the not-found error the client threads expect.
            return boost::shared_ptr<ICIMClass>();
        });
    }
    std::atomic<int> fRunning{0};
    std::atomic<int> fMostAtOnce{0};
};

// Served read-only, the union namespace takes operations from several
// threads at once: nothing holds a lock across one.
TEST(TWbemOperationDispatcherParallelTest, RunsOperationsOfSeveralThreadsAtOnce)
{
    // Kept in a pointer of its concrete type so that the counter can be read at the end.
    const boost::shared_ptr<OverlapCountingNamespace> counting(new OverlapCountingNamespace());
    TWbemServedNamespaces served;
    served.fUnion = counting;
    TWbemOperationDispatcher dispatcher(served);
    // Filled in before the first thread starts, then shared by the clients, which just read it.
    TWbemRequest request;
    request.fMessageId = "1";
    request.fMethod = "GetClass";
    request.fNamespace = "root/union";
    TWbemParamValue className;
    className.fKind = TWbemParamValue::kClassName;
    className.fText = "T_System";
    request.fParameters.emplace_back("ClassName", className);

    std::vector<std::thread> clients;
    for (int i = 0; i < OverlapCountingNamespace::kCallers; ++i) {
        // Capturing by reference is enough because dispatcher and request outlive the threads,
        // which are joined below.
        clients.emplace_back([&dispatcher, &request]() {
            EXPECT_EQ(M::kCimErrNotFound, ResponseReader(dispatcher.Dispatch(request, "h")).ErrorCode());
        });
    }
    // Destroying a thread that is still joinable would end the program, and the maximum is final
    // once the clients are done.
    for (std::thread& client : clients) {
        client.join();
    }
    // The braces make a temporary: EXPECT_EQ takes references, and before C++17 a static constexpr
    // member bound to one needs a definition outside the class. A client runs one lookup at a
    // time, so four is also the upper limit.
    EXPECT_EQ(int{OverlapCountingNamespace::kCallers}, counting->fMostAtOnce.load());
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
