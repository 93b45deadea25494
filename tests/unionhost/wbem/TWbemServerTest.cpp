// The front end on loopback over the example host, driven as clients drive
// it: raw HTTP requests, and wbemcli where it is installed.
#include <sys/stat.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/unionhost/wbem/ServedExample.h"
#include "tests/unionhost/wbem/WbemClientSupport.h"
#include "tests/unionhost/wbem/WbemXml.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::HasSubstr;
using testing::Not;

// Used twice: as the body limit of the served example and as the padding of the oversized case.
// Because both read this constant, that case stays above the limit when the value changes: its
// body is 65536 spaces plus the envelope around them.
const std::size_t kLimit = 64 * 1024;

// The example served with a small body limit and small pieces, so that
// every answer longer than a piece goes out chunked.
class TWbemServerTest : public testing::Test {
protected:
    // Runs once for each suite, so every fixture derived from this one gets a server of its own,
    // built before its first test and deleted after its last. The suites run one after the other
    // and can therefore share the static pointer and port. The port is read from the constructed
    // object, so that line has to come second.
    static void SetUpTestSuite()
    {
        TWbemServerOptions options;
        options.fMaxBodyBytes = kLimit;
        options.fChunkBytes = 4096;
        fgServed = new ServedExample(options);
        fgPort = fgServed->GetPort();
    }

    static void TearDownTestSuite() { delete fgServed; }

    static std::string Url(const std::string& path)
    {
        return "http://127.0.0.1:" + std::to_string(fgPort) + "/" + path;
    }

    // Still serving: a plain request gets its answer.
    static void ExpectServing()
    {
        // A client of its own means a new connection, so the outcome does not depend on what the
        // calling test did to its connection. The fatal assertion below leaves only this helper;
        // the calling test goes on, marked as failed.
        WbemClient client(fgPort);
        const std::optional<HttpResult> result = client.Post("EnumerateQualifiers", Call("EnumerateQualifiers", ""));
        ASSERT_TRUE(result);
        EXPECT_EQ(200, result->status);
    }

    // Static, as the suite set-up has no test object to store them in. The worker threads of the
    // concurrency test also read the port without capturing a fixture; nothing writes it while
    // they run.
    static ServedExample* fgServed;
    static int fgPort;
};

ServedExample* TWbemServerTest::fgServed = nullptr;
int TWbemServerTest::fgPort = 0;

// One operation and a fragment its answer must contain. The method name goes into both the
// CIMMethod header and the body, so the two agree here. The object is the namespace as written in
// the CIMObject header, usually with its slashes escaped.
struct TOperationCase {
    const char* fWhat;
    const char* fMethod;
    std::string fParameters;
    const char* fObject;
    std::string fExpected;
};

// GoogleTest finds this overload through the parameter's type and prints the short label in its
// messages; without it, it would fall back to dumping the bytes of the struct.
void PrintTo(const TOperationCase& c, std::ostream* out)
{
    *out << c.fWhat;
}

// Deriving from the common fixture keeps its server set-up, while the parameter interface adds the
// cases. As a fixture class of its own it also forms a suite of its own, so its cases share one
// server.
class TWbemServerOperationTest : public TWbemServerTest, public testing::WithParamInterface<TOperationCase> {};

TEST_P(TWbemServerOperationTest, AnswersFromTheExampleInValidCimXml)
{
    const TOperationCase& operation = GetParam();
    // The body names the namespace with plain slashes, while the header keeps the escaped form.
    // Each pass replaces one escape and searches again from the start: "root%2Funion%2Finventory"
    // becomes "root/union%2Finventory", then "root/union/inventory". The replacement contains no
    // percent sign, so the loop ends; "root/union" passes through untouched.
    std::string namespacePath = operation.fObject;
    const std::string::size_type escape = namespacePath.find("%2F");
    for (std::string::size_type at = escape; at != std::string::npos; at = namespacePath.find("%2F")) {
        namespacePath.replace(at, 3, "/");
    }
    WbemClient client(fgPort);
    const std::optional<HttpResult> result = client.Post(
        operation.fMethod, Call(operation.fMethod, operation.fParameters, namespacePath), operation.fObject);
    ASSERT_TRUE(result) << operation.fWhat;
    // A CIM error is also expected with status 200, since the refusal and the unknown class run
    // through this same check. Only the body tells success from an error, which is why each case
    // carries its expected fragment.
    EXPECT_EQ(200, result->status);
    EXPECT_EQ("MethodResponse", result->Header("CIMOperation"));
    EXPECT_THAT(result->Header("Content-Type"), HasSubstr("application/xml"));
    EXPECT_THAT(result->body, HasSubstr(operation.fExpected)) << operation.fWhat;

    const std::string dtd = WBEM_SHARED_DIR "/DSP0203_2.4.0.dtd";
    struct stat info;
    // Validation is an addition that needs both the DTD file and xmllint. Where either is absent
    // the test ends here and passes on the checks above, rather than being reported as skipped.
    if (::stat(dtd.c_str(), &info) != 0 || !IsInstalled("xmllint")) {
        return;
    }
    std::string why;
    EXPECT_TRUE(ValidatesAgainst(dtd, result->body, why)) << operation.fWhat << ": " << why << result->body;
}

// The key bindings are joined as text, one element after the other, and together name the instance
// "alpha". The instance cases and the refused deletion all use this one name.
const std::string kComputer =
    InstanceName("EX_ComputerSystem", StringKey("CreationClassName", "EX_ComputerSystem") + StringKey("Name", "alpha"));

// Several cases gain their meaning in pairs. GetClass finds INV_Rack under the inventory path but
// expects error 6 for it on the union path, whereas the instance "gamma" is expected on both. One
// case writes its namespace with a plain slash, so that both header forms are covered, and
// "ex_computersystem" checks that class names match in any case. CaseName turns each label into
// the test's name, and GoogleTest requires those names to be unique within the suite, so a new
// case needs a label of its own.
INSTANTIATE_TEST_SUITE_P(
    Example, TWbemServerOperationTest,
    testing::Values(
        TOperationCase{"GetClass", "GetClass", ClassNameParam("ClassName", "EX_ComputerSystem"), "root%2Funion",
                       "<CLASS NAME=\"EX_ComputerSystem\" SUPERCLASS=\"EX_System\""},
        TOperationCase{"GetClass of a provider", "GetClass", ClassNameParam("ClassName", "INV_Rack"),
                       "root%2Funion%2Finventory", "<CLASS NAME=\"INV_Rack\""},
        TOperationCase{"EnumerateClassNames", "EnumerateClassNames", ValueParam("DeepInheritance", "true"),
                       "root%2Funion", "<CLASSNAME NAME=\"EX_HostedService\""},
        TOperationCase{"EnumerateClasses", "EnumerateClasses", ClassNameParam("ClassName", "EX_System"), "root/union",
                       "<CLASS NAME=\"EX_ComputerSystem\""},
        TOperationCase{"GetInstance", "GetInstance", InstanceNameParam("InstanceName", kComputer), "root%2Funion",
                       "<VALUE>alpha, as the plugin namespace serves it</VALUE>"},
        TOperationCase{"EnumerateInstanceNames", "EnumerateInstanceNames",
                       ClassNameParam("ClassName", "EX_ComputerSystem"), "root%2Funion%2Finventory",
                       "<KEYVALUE VALUETYPE=\"string\" TYPE=\"string\">gamma</KEYVALUE>"},
        TOperationCase{"EnumerateInstances", "EnumerateInstances", ClassNameParam("ClassName", "EX_Service"),
                       "root%2Funion%2Fplugin", "<VALUE.NAMEDINSTANCE>"},
        TOperationCase{"GetClass with flags", "GetClass",
                       ClassNameParam("ClassName", "ex_computersystem") + ValueParam("LocalOnly", "false") +
                           ValueParam("IncludeClassOrigin", "true") + ArrayParam("PropertyList", {"Name"}),
                       "root%2Funion", "<PROPERTY NAME=\"Name\" TYPE=\"string\" CLASSORIGIN=\"EX_System\""},
        TOperationCase{"GetInstance with class origins and a property list", "GetInstance",
                       InstanceNameParam("InstanceName", kComputer) + ValueParam("IncludeClassOrigin", "true") +
                           ArrayParam("PropertyList", {"Name", "Roles"}),
                       "root%2Funion", "<PROPERTY.ARRAY NAME=\"Roles\" TYPE=\"string\" CLASSORIGIN=\"EX_System\""},
        TOperationCase{"EnumerateInstances on the union path", "EnumerateInstances",
                       ClassNameParam("ClassName", "EX_ComputerSystem"), "root%2Funion",
                       "<VALUE>gamma, known to the inventory only</VALUE>"},
        TOperationCase{"Associators of an instance", "Associators", InstanceNameParam("ObjectName", kComputer),
                       "root%2Funion", "<KEYVALUE VALUETYPE=\"string\" TYPE=\"string\">sshd</KEYVALUE>"},
        TOperationCase{"References of an instance", "References", InstanceNameParam("ObjectName", kComputer),
                       "root%2Funion%2Fplugin", "<INSTANCENAME CLASSNAME=\"EX_HostedService\">"},
        TOperationCase{"OpenEnumerateInstances", "OpenEnumerateInstances",
                       ClassNameParam("ClassName", "EX_ManagedElement") + ValueParam("MaxObjectCount", "2"),
                       "root%2Funion", "<PARAMVALUE NAME=\"EndOfSequence\" PARAMTYPE=\"boolean\">"},
        TOperationCase{"OpenReferenceInstancePaths", "OpenReferenceInstancePaths",
                       InstanceNameParam("InstanceName", kComputer) + ValueParam("MaxObjectCount", "9"), "root%2Funion",
                       "<VALUE>true</VALUE>"},
        TOperationCase{"the interop namespace without its classes", "EnumerateInstanceNames",
                       ClassNameParam("ClassName", "CIM_Namespace"), "interop", "CODE=\"5\""},
        TOperationCase{"AssociatorNames", "AssociatorNames",
                       ClassNameParam("ObjectName", "EX_ComputerSystem") +
                           ClassNameParam("AssocClass", "EX_HostedService"),
                       "root%2Funion", "<CLASSNAME NAME=\"EX_Service\""},
        TOperationCase{"Associators", "Associators", ClassNameParam("ObjectName", "EX_Service"), "root%2Funion",
                       "<VALUE.OBJECTWITHPATH>"},
        TOperationCase{"ReferenceNames", "ReferenceNames", ClassNameParam("ObjectName", "EX_Service"), "root%2Funion",
                       "<CLASSNAME NAME=\"EX_HostedService\""},
        TOperationCase{"References", "References", ClassNameParam("ObjectName", "EX_Service"), "root%2Funion",
                       "<CLASS NAME=\"EX_HostedService\""},
        TOperationCase{"EnumerateQualifiers", "EnumerateQualifiers", "", "root%2Funion",
                       "<QUALIFIER.DECLARATION NAME=\"Key\""},
        TOperationCase{"GetQualifier", "GetQualifier", ValueParam("QualifierName", "Association"), "root%2Funion",
                       "<QUALIFIER.DECLARATION NAME=\"Association\""},
        TOperationCase{"a refusal", "DeleteInstance", InstanceNameParam("InstanceName", kComputer), "root%2Funion",
                       "<ERROR CODE=\"7\""},
        TOperationCase{"an unknown class", "GetClass", ClassNameParam("ClassName", "INV_Rack"), "root%2Funion",
                       "<ERROR CODE=\"6\""}),
    [](const testing::TestParamInfo<TOperationCase>& info) { return CaseName(info.param.fWhat); });

// A request given by its complete headers and body, with the answer it must get. An empty
// fCimError stands for an answer without a CIMError header, because the lookup returns an empty
// string for an absent one; the oversized request is such a case.
struct TMalformedCase {
    const char* fWhat;
    HttpHeaders fHeaders;
    std::string fBody;
    int fStatus;
    const char* fCimError;
};

void PrintTo(const TMalformedCase& c, std::ostream* out)
{
    *out << c.fWhat;
}

class TWbemServerMalformedTest : public TWbemServerTest, public testing::WithParamInterface<TMalformedCase> {};

TEST_P(TWbemServerMalformedTest, GetsItsHttpErrorWhileTheServerKeepsServing)
{
    const TMalformedCase& malformed = GetParam();
    // The plain HTTP client is used because WbemClient adds the CIM headers to each request
    // itself, and then the case without CIMOperation could not be sent.
    HttpClient client(fgPort);
    const std::optional<HttpResult> result = client.Request("POST", "/cimom", malformed.fHeaders, malformed.fBody);
    ASSERT_TRUE(result) << malformed.fWhat;
    EXPECT_EQ(malformed.fStatus, result->status) << malformed.fWhat << ": " << result->body;
    EXPECT_EQ(malformed.fCimError, result->Header("CIMError")) << malformed.fWhat;
    // The right error alone is not enough: this fails if the request was answered but left the
    // server unable to take the next connection.
    ExpectServing();
}

// These headers fit a correct EnumerateQualifiers call, so a case that uses them differs from a
// good request only in its body. The mismatch case depends on this by sending a GetClass body
// under them.
const HttpHeaders kHeaders = {
    {"CIMOperation", "MethodCall"}, {"CIMMethod", "EnumerateQualifiers"}, {"CIMObject", "root%2Funion"}};

// The first two bodies separate the two kinds of 400: plain text is not well-formed, while the
// HTML element is well-formed XML of the wrong kind. The document type case has to place its
// declaration between the XML declaration and the root element. It therefore writes its own XML
// declaration and cuts the first 39 characters, the length of the quoted literal, from what Call
// returns. If Call opens differently one day, that literal has to follow, or the body breaks for
// another reason than the one tested.
INSTANTIATE_TEST_SUITE_P(
    Requests, TWbemServerMalformedTest,
    testing::Values(
        TMalformedCase{"not XML", kHeaders, "this is no XML", 400, "request-not-well-formed"},
        TMalformedCase{"no CIM request", kHeaders, "<?xml version=\"1.0\"?><HTML/>", 400, "request-not-valid"},
        TMalformedCase{"no CIMOperation header",
                       {{"CIMMethod", "EnumerateQualifiers"}, {"CIMObject", "root%2Funion"}},
                       Call("EnumerateQualifiers", ""),
                       400,
                       "unsupported-operation"},
        TMalformedCase{"headers that do not match the body", kHeaders, Call("GetClass", ""), 400, "header-mismatch"},
        TMalformedCase{"several requests in one", kHeaders,
                       "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" "
                       "PROTOCOLVERSION=\"1.0\"><MULTIREQ/></MESSAGE></CIM>",
                       501, "multiple-requests-unsupported"},
        TMalformedCase{"a request above the size limit", kHeaders,
                       Call("EnumerateQualifiers", std::string(kLimit, ' ')), 413, ""},
        TMalformedCase{
            "a document type declaration", kHeaders,
            "<?xml version=\"1.0\"?><!DOCTYPE CIM [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>" +
                Call("EnumerateQualifiers", "")
                    .substr(std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n").size()),
            400, "request-not-valid"}),
    [](const testing::TestParamInfo<TMalformedCase>& info) { return CaseName(info.param.fWhat); });

TEST_F(TWbemServerTest, AnswersOnlyPostToTheOperationPath)
{
    HttpClient client(fgPort);
    // The path is right and only the method is wrong, so 405 is expected instead of 404.
    const std::optional<HttpResult> get = client.Request("GET", "/cimom", {}, "");
    ASSERT_TRUE(get);
    EXPECT_EQ(405, get->status);
    // This request is complete and correct except for its target, so the 404 can only come from
    // the path. It uses the same client, which connects again by itself if the first answer closed
    // the connection.
    const std::optional<HttpResult> other = client.Request("POST", "/other", kHeaders, Call("EnumerateQualifiers", ""));
    ASSERT_TRUE(other);
    EXPECT_EQ(404, other->status);
    ExpectServing();
}

TEST_F(TWbemServerTest, ServesSeveralConnectionsAtOnce)
{
    const std::string body = Call("GetClass", ClassNameParam("ClassName", "EX_Service"));
    std::vector<std::thread> clients;
    // One counter for each thread. The vector is never resized after this, and distinct int
    // elements may be written at the same time without a lock; vector<bool> would not allow that,
    // since its elements can share a byte.
    std::vector<int> answered(8, 0);
    for (std::size_t i = 0; i < answered.size(); ++i) {
        // The index is captured by value because the loop goes on changing it. The body and the
        // counters are captured by reference, which holds because the threads are joined before
        // either goes out of scope.
        clients.emplace_back([&body, &answered, i]() {
            // Each thread has its own client, as the client keeps connection state without a lock.
            // Together they make 8 clients with 10 requests each, 80 in all.
            WbemClient client(fgPort);
            for (int k = 0; k < 10; ++k) {
                const std::optional<HttpResult> result = client.Post("GetClass", body);
                // The chain yields 0 or 1, and its first operand keeps a missing answer from being
                // dereferenced. Counting instead of asserting leaves the verdict to the main
                // thread.
                answered[i] += result && result->status == 200 &&
                               result->body.find("<CLASS NAME=\"EX_Service\"") != std::string::npos;
            }
        });
    }
    // Joining comes before the comparison, which would otherwise read counters that are still
    // being written.
    for (std::thread& client : clients) {
        client.join();
    }
    // Comparing whole vectors shows in the failure message which client fell short and by how
    // much.
    EXPECT_EQ(std::vector<int>(answered.size(), 10), answered);
}

// One command line and the pieces its output must contain, all of them. The arguments hold the
// placeholder "URL/" because the port is known only once the server runs. The single quotes are
// for the shell: they keep the double quotes inside instance paths intact.
struct TWbemcliCase {
    const char* fWhat;
    std::string fArguments;
    std::vector<std::string> fExpected;
    // wbemcli ends with a non-zero status when the answer is a CIM error.
    bool fError = false;
};

void PrintTo(const TWbemcliCase& c, std::ostream* out)
{
    *out << c.fWhat;
}

class TWbemServerWbemcliTest : public TWbemServerTest, public testing::WithParamInterface<TWbemcliCase> {};

TEST_P(TWbemServerWbemcliTest, AnswersTheStandardClient)
{
    if (!IsInstalled("wbemcli")) {
        GTEST_SKIP() << "wbemcli is not installed";
    }
    const TWbemcliCase& session = GetParam();
    std::string arguments = session.fArguments;
    const std::string::size_type at = arguments.find("URL/");
    // A case without the placeholder stops here; otherwise replace would be given npos as its
    // position and throw.
    ASSERT_NE(std::string::npos, at);
    arguments.replace(at, 4, Url(""));
    int status = 0;
    const std::string output = RunCommand("wbemcli " + arguments, status);
    // The status is compared only with zero, as RunCommand returns a wait status and not the plain
    // exit code.
    EXPECT_EQ(session.fError, status != 0) << output;
    for (const std::string& expected : session.fExpected) {
        EXPECT_THAT(output, HasSubstr(expected)) << session.fWhat;
    }
    ExpectServing();
}

// Expected pieces that end in a line break also pin the end of the line, so nothing may follow the
// name there. Pieces such as "Architecture=,MemoryMiB=" match a class, whose properties are
// printed without values. The instance names expected on the union path begin with "/root/union:",
// even for "gamma", which the inventory supplies; asked through a provider path, the association
// case expects that path back. The last three cases set the fourth field, as their CIM errors must
// also make wbemcli fail.
INSTANTIATE_TEST_SUITE_P(
    Example, TWbemServerWbemcliTest,
    testing::Values(
        TWbemcliCase{"gc",
                     "gc 'URL/root/union:EX_ComputerSystem'",
                     {"/root/union:EX_ComputerSystem ", "Architecture=,MemoryMiB="}},
        TWbemcliCase{
            "ecn", "ecn 'URL/root/union'", {"/root/union:EX_ManagedElement\n", "/root/union:EX_HostedService\n"}},
        TWbemcliCase{"ec", "ec 'URL/root/union'", {"/root/union:EX_Service Caption=,Description=,ElementName="}},
        TWbemcliCase{"gi",
                     "gi 'URL/root/union:EX_ComputerSystem.CreationClassName=\"EX_ComputerSystem\",Name=\"alpha\"'",
                     {"ElementName=\"alpha, as the plugin namespace serves it\"", "Roles=\"web\",\"ssh\""}},
        TWbemcliCase{"gi of an inventory class", "gi 'URL/root/union:INV_Rack.Tag=\"r1\"'", {"Tag=\"r1\""}},
        TWbemcliCase{"ein through a provider path",
                     "ein 'URL/root/union/plugin:EX_ComputerSystem'",
                     {"EX_ComputerSystem.CreationClassName=\"EX_ComputerSystem\",Name=\"alpha\"",
                      "EX_ComputerSystem.CreationClassName=\"EX_ComputerSystem\",Name=\"beta\""}},
        TWbemcliCase{"ei through another provider path",
                     "ei 'URL/root/union/inventory:EX_ComputerSystem'",
                     {"RackTag=\"r1\"", "Name=\"gamma\""}},
        TWbemcliCase{"ain on a class",
                     "ain -ac EX_HostedService 'URL/root/union:EX_ComputerSystem'",
                     {"/root/union:EX_Service."}},
        TWbemcliCase{"ai on a class",
                     "ai 'URL/root/union:EX_ComputerSystem'",
                     {"/root/union:EX_Service.", "SystemName=,Name=,Started="}},
        TWbemcliCase{"rin on a class", "rin 'URL/root/union:EX_Service'", {"/root/union:EX_HostedService."}},
        TWbemcliCase{"ri on a class",
                     "ri 'URL/root/union:EX_Service'",
                     {"/root/union:EX_HostedService.", "Antecedent=,Dependent="}},
        TWbemcliCase{"gc in another case", "gc 'URL/root/union:ex_computersystem'", {"Architecture=,MemoryMiB="}},
        TWbemcliCase{"ein on the union path",
                     "ein 'URL/root/union:EX_ComputerSystem'",
                     {"/root/union:EX_ComputerSystem.CreationClassName=\"EX_ComputerSystem\",Name=\"beta\"\n",
                      "/root/union:EX_ComputerSystem.CreationClassName=\"EX_ComputerSystem\",Name=\"gamma\"\n"}},
        TWbemcliCase{
            "ei on the union path",
            "ei 'URL/root/union:EX_ManagedElement'",
            {"ElementName=\"gamma, known to the inventory only\"", "Name=\"cron\",Started=false", "Tag=\"r1\""}},
        TWbemcliCase{
            "gi on the path ein gave",
            "gi 'URL/root/union/plugin:EX_ComputerSystem.CreationClassName=\"EX_ComputerSystem\",Name=\"beta\"'",
            {"Architecture=\"riscv64\""}},
        TWbemcliCase{"ain on an instance",
                     "ain 'URL/root/union:EX_ComputerSystem.CreationClassName=\"EX_ComputerSystem\",Name=\"alpha\"'",
                     {"/root/union:EX_Service.SystemName=\"alpha\",Name=\"sshd\"\n"}},
        TWbemcliCase{
            "ai on an instance with an association class",
            "ai -ac EX_HostedService 'URL/root/union/plugin:EX_ComputerSystem.CreationClassName=\"EX_ComputerSystem\","
            "Name=\"beta\"'",
            {"/root/union/plugin:EX_Service.SystemName=\"beta\",Name=\"cron\" SystemName=\"beta\",Name=\"cron\","
             "Started=false"}},
        TWbemcliCase{"ai on an instance with roles",
                     "ai -ar Antecedent -arr Dependent -arc EX_Service "
                     "'URL/root/union:EX_ComputerSystem.CreationClassName=\"EX_ComputerSystem\",Name=\"beta\"'",
                     {"/root/union:EX_Service.SystemName=\"beta\",Name=\"cron\" "}},
        TWbemcliCase{
            "rin on an instance",
            "rin 'URL/root/union:EX_Service.SystemName=\"alpha\",Name=\"sshd\"'",
            {"/root/union:EX_HostedService.Antecedent=EX_ComputerSystem.CreationClassName=\"EX_ComputerSystem\","
             "Name=\"alpha\",Dependent=EX_Service.Name=\"sshd\",SystemName=\"alpha\""}},
        TWbemcliCase{"ri on an instance",
                     "ri 'URL/root/union:EX_Service.SystemName=\"beta\",Name=\"cron\"'",
                     {" Antecedent=EX_ComputerSystem.CreationClassName=\"EX_ComputerSystem\",Name=\"beta\","
                      "Dependent=EX_Service.Name=\"cron\",SystemName=\"beta\""}},
        TWbemcliCase{"a class the repository lacks",
                     "gc 'URL/root/union:INV_Rack'",
                     {"CIM_ERR_NOT_FOUND", "no class INV_Rack"},
                     true},
        TWbemcliCase{"a refused change",
                     "di 'URL/root/union:EX_ComputerSystem.CreationClassName=\"EX_ComputerSystem\",Name=\"alpha\"'",
                     {"CIM_ERR_NOT_SUPPORTED", "operation refused: DeleteInstance: the union namespace is read-only"},
                     true},
        TWbemcliCase{"a namespace not served", "ecn 'URL/root/cimv2'", {"CIM_ERR_INVALID_NAMESPACE"}, true}),
    [](const testing::TestParamInfo<TWbemcliCase>& info) { return CaseName(info.param.fWhat); });

} // namespace
} // namespace test
} // namespace NQOVKSV20
