/*
 * Checks how the text of a CIM-XML request becomes a TWbemRequest, and which faults stop the
 * reading. Requests are built as strings with the helpers of WbemXml.h and passed to
 * TWbemRequestParser::Read. Faults come out in two ways: a broken document, structure or version
 * throws TWbemProtocolError with an HTTP status and a CIM error word, while a key whose value
 * can't be used leaves the request readable and puts a message in the parameter's fError. The
 * tests of good requests compare the fields of the result, and a table of malformed bodies covers
 * the exceptions.
 */
#include <string>

#include <gtest/gtest.h>

#include "tests/unionhost/wbem/WbemXml.h"
#include "unionhost/wbem/TWbemProtocolError.h"
#include "unionhost/wbem/TWbemRequestParser.h"

namespace NQOVKSV20 {
namespace test {
namespace {

TEST(TWbemRequestParserTest, ReadsTheCallItsNamespaceAndEachKindOfParameter)
{
    // Five parameters, one for each kind of value looked at here: a class name, a text, an array,
    // a parameter without content and an embedded instance.
    const TWbemRequest request = TWbemRequestParser::Read(
        Call("Associators",
             ClassNameParam("ObjectName", "EX_System") + ValueParam("Role", "Antecedent &amp; more") +
                 "<IPARAMVALUE NAME=\"PropertyList\"><VALUE.ARRAY><VALUE>Name</VALUE><VALUE.NULL/></VALUE.ARRAY>"
                 "</IPARAMVALUE>" +
                 "<IPARAMVALUE NAME=\"AssocClass\"/>" +
                 "<IPARAMVALUE NAME=\"NewInstance\"><INSTANCE CLASSNAME=\"X\"><PROPERTY NAME=\"A\" TYPE=\"string\"/>"
                 "</INSTANCE></IPARAMVALUE>",
             "root/union/plugin"));

    EXPECT_EQ("4711", request.fMessageId);
    EXPECT_EQ("Associators", request.fMethod);
    EXPECT_TRUE(request.fIntrinsic);
    EXPECT_EQ("root/union/plugin", request.fNamespace);
    // Parameters keep the order of the request, which the index of each check below relies on. The
    // ASSERT stops the test before an index could run past the end.
    ASSERT_EQ(5u, request.fParameters.size());
    EXPECT_EQ(TWbemParamValue::kClassName, request.fParameters[0].second.fKind);
    EXPECT_EQ("EX_System", request.fParameters[0].second.fText);
    EXPECT_EQ(TWbemParamValue::kValue, request.fParameters[1].second.fKind);
    // The text arrives with its XML entities resolved: "&amp;amp;" in the request is "&" here.
    EXPECT_EQ("Antecedent & more", request.fParameters[1].second.fText);
    EXPECT_EQ(TWbemParamValue::kValueArray, request.fParameters[2].second.fKind);
    // A VALUE.NULL keeps its place in the array as an empty string. The extra parentheses keep the
    // macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ((std::vector<std::string>{"Name", ""}), request.fParameters[2].second.fArray);
    // An IPARAMVALUE without a child is kept as a null parameter, not dropped.
    EXPECT_EQ(TWbemParamValue::kNull, request.fParameters[3].second.fKind);
    // For an element the parser does not take apart, such as INSTANCE, the value holds the
    // element's name and no content.
    EXPECT_EQ(TWbemParamValue::kOther, request.fParameters[4].second.fKind);
    EXPECT_EQ("INSTANCE", request.fParameters[4].second.fText);
}

TEST(TWbemRequestParserTest, BuildsInstanceNamesWithTypedAndReferenceKeys)
{
    // The reference is a full INSTANCEPATH with host and namespace. The expected value below has
    // just the class and the key, so host and namespace do not become part of the key.
    const std::string reference = "<KEYBINDING NAME=\"Antecedent\"><VALUE.REFERENCE><INSTANCEPATH><NAMESPACEPATH>"
                                  "<HOST>h</HOST>" +
                                  NamespacePath("root/union") + "</NAMESPACEPATH>" +
                                  InstanceName("EX_ComputerSystem", StringKey("Name", "alpha")) +
                                  "</INSTANCEPATH></VALUE.REFERENCE></KEYBINDING>";
    const TWbemRequest request = TWbemRequestParser::Read(
        Call("GetInstance",
             InstanceNameParam("InstanceName", InstanceName("EX_HostedService",
                                                            reference +
                                                                "<KEYBINDING NAME=\"Port\"><KEYVALUE "
                                                                "VALUETYPE=\"numeric\">22</KEYVALUE></KEYBINDING>"
                                                                "<KEYBINDING NAME=\"On\"><KEYVALUE "
                                                                "VALUETYPE=\"boolean\">TRUE</KEYVALUE></KEYBINDING>" +
                                                                StringKey("Dependent", "x")))));

    ASSERT_EQ(1u, request.fParameters.size());
    const TWbemParamValue& value = request.fParameters[0].second;
    EXPECT_EQ(TWbemParamValue::kInstanceName, value.fKind);
    // An empty fError means that the keys could be converted. It is checked first, because the
    // name is of use only then.
    EXPECT_TRUE(value.fError.empty()) << value.fError;
    TCIMReference expected("EX_HostedService");
    // A reference key holds the text form of the path, so the expected one goes through Parse and
    // ToString to get the same spelling.
    expected.AddKeyBinding("Antecedent",
                           TCIMValue::FromText(TCIMValue::TCIMType::kReference,
                                               TCIMReference::Parse("EX_ComputerSystem.Name=\"alpha\"").ToString()));
    // A numeric key without a TYPE attribute becomes an unsigned integer, and the boolean "TRUE"
    // is read without regard to case.
    expected.AddKeyBinding("Port", TCIMValue(22ULL));
    expected.AddKeyBinding("On", TCIMValue(true));
    expected.AddKeyBinding("Dependent", TCIMValue("x"));
    // Both sides are compared in their text form, which covers the class, the key names and the
    // way each typed value is written.
    EXPECT_EQ(expected.ToString(), value.fInstanceName.ToString());
}

TEST(TWbemRequestParserTest, KeepsAKeyThatDoesNotFitItsTypeForTheOperationToRefuse)
{
    // 300 does not fit a uint8, which ends at 255. Read still returns the request with its
    // parameter, and the message in fError names the key.
    const TWbemRequest request = TWbemRequestParser::Read(
        Call("GetInstance",
             InstanceNameParam("InstanceName", InstanceName("EX_Service", "<KEYBINDING NAME=\"Port\"><KEYVALUE "
                                                                          "VALUETYPE=\"numeric\" TYPE=\"uint8\">300"
                                                                          "</KEYVALUE></KEYBINDING>"))));
    ASSERT_EQ(1u, request.fParameters.size());
    EXPECT_NE(std::string::npos, request.fParameters[0].second.fError.find("Port"))
        << request.fParameters[0].second.fError;
}

TEST(TWbemRequestParserTest, KeepsAReferenceKeyThatIsNoPathForTheOperationToRefuse)
{
    // The "+" makes the class name no valid path, though the XML itself is in order. The fault
    // therefore ends up in fError under the name of the outer key, as for a value out of range.
    const std::string key = "<KEYBINDING NAME=\"Antecedent\"><VALUE.REFERENCE>" +
                            InstanceName("EX_Co+puter", StringKey("Name", "alpha")) + "</VALUE.REFERENCE></KEYBINDING>";
    const TWbemRequest request =
        TWbemRequestParser::Read(Call("GetInstance", InstanceNameParam("InstanceName", InstanceName("A", key))));
    ASSERT_EQ(1u, request.fParameters.size());
    EXPECT_NE(std::string::npos, request.fParameters[0].second.fError.find("Antecedent"))
        << request.fParameters[0].second.fError;
}

// levels references, one in another, in the key Link of the InstanceName.
std::string NestedInstanceName(std::size_t levels)
{
    // The quotes in the key value have to be escaped in the text form, which lets the length check
    // on nested names notice escaping done more than once.
    std::string name = InstanceName("EX_System", StringKey("Name", "a \"b\""));
    // Wraps from the inside out: with 2 levels the result is an EX_Link whose Link is an EX_Link
    // whose Link is the EX_System. With 0 it is the plain EX_System.
    for (std::size_t i = 0; i < levels; ++i) {
        name = InstanceName("EX_Link",
                            "<KEYBINDING NAME=\"Link\"><VALUE.REFERENCE>" + name + "</VALUE.REFERENCE></KEYBINDING>");
    }
    return Call("GetInstance", InstanceNameParam("InstanceName", name));
}

TEST(TWbemRequestParserTest, ReadsReferencesNestedToTheLimitAndRefusesDeeperOnes)
{
    // Exactly kMaxNesting levels must still be read without an error.
    const TWbemRequest limit = TWbemRequestParser::Read(NestedInstanceName(TCIMReference::kMaxNesting));
    ASSERT_EQ(1u, limit.fParameters.size());
    EXPECT_TRUE(limit.fParameters[0].second.fError.empty()) << limit.fParameters[0].second.fError;
    // A level adds the 15 characters of "EX_Link.Link={}" and the innermost path has 24, so 32
    // levels give 32 * 15 + 24 = 504. The sum holds only if the quotes are escaped once; escaping
    // them again on each level would make the text far longer.
    EXPECT_EQ(TCIMReference::kMaxNesting * std::string("EX_Link.Link={}").size() +
                  std::string("EX_System.Name=\"a \\\"b\\\"\"").size(),
              limit.fParameters[0].second.fInstanceName.ToString().size());

    // Tries the first depth past the limit, 33, and one far beyond it. Both must return normally
    // with an error noted. The size_t around 1000 gives the list a single element type.
    for (const std::size_t levels : {TCIMReference::kMaxNesting + 1, std::size_t(1000)}) {
        const TWbemRequest deep = TWbemRequestParser::Read(NestedInstanceName(levels));
        ASSERT_EQ(1u, deep.fParameters.size());
        // The message starts from the key that holds the reference, then gives the reason.
        EXPECT_NE(std::string::npos, deep.fParameters[0].second.fError.find("key Link: "))
            << deep.fParameters[0].second.fError;
        // The 32 is written out here, so a change of kMaxNesting needs this text changed as well.
        EXPECT_NE(std::string::npos, deep.fParameters[0].second.fError.find("references nest deeper than 32 levels"))
            << deep.fParameters[0].second.fError;
    }
}

TEST(TWbemRequestParserTest, NotesAnExtrinsicCallWithoutReadingIt)
{
    // A METHODCALL is read as far as its name. The Delay parameter and the instance path are in
    // the request, yet fParameters stays empty and Read does not throw.
    const TWbemRequest request = TWbemRequestParser::Read(
        Envelope("<METHODCALL NAME=\"Reboot\"><LOCALINSTANCEPATH>" + NamespacePath("root/union") +
                 InstanceName("EX_ComputerSystem", StringKey("Name", "alpha")) +
                 "</LOCALINSTANCEPATH><PARAMVALUE NAME=\"Delay\"><VALUE>5</VALUE></PARAMVALUE></METHODCALL>"));
    EXPECT_EQ("Reboot", request.fMethod);
    EXPECT_FALSE(request.fIntrinsic);
    EXPECT_TRUE(request.fParameters.empty());
}

// One body that Read must refuse, with the HTTP status and CIM error word it must carry. fBody is
// a std::string so that it can hold a NUL byte.
struct TMalformedCase {
    const char* fWhat;
    std::string fBody;
    int fHttpStatus;
    const char* fCimError;
};

// Lets GoogleTest print a failing case by its description instead of its bytes. It has to stay in
// the namespace of TMalformedCase to be found.
void PrintTo(const TMalformedCase& c, std::ostream* out)
{
    *out << c.fWhat;
}

// Apart from the three versions the request is complete and valid, so a refusal can only come from
// a version.
std::string WithVersions(const std::string& cim, const std::string& dtd, const std::string& protocol)
{
    return "<CIM CIMVERSION=\"" + cim + "\" DTDVERSION=\"" + dtd + "\"><MESSAGE ID=\"1\" PROTOCOLVERSION=\"" +
           protocol + "\"><SIMPLEREQ><IMETHODCALL NAME=\"EnumerateQualifiers\">" + NamespacePath("root/union") +
           "</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>";
}

class TWbemRequestParserMalformedTest : public testing::TestWithParam<TMalformedCase> {};

TEST_P(TWbemRequestParserMalformedTest, AnswersWithTheHttpErrorForIt)
{
    const TMalformedCase& malformed = GetParam();
    try {
        // Reaching the line after Read means that the body was accepted, which fails the test. An
        // exception of another type is not caught here and also fails it, through GoogleTest.
        TWbemRequestParser::Read(malformed.fBody);
        FAIL() << malformed.fWhat << " was accepted";
    } catch (const TWbemProtocolError& error) {
        EXPECT_EQ(malformed.fHttpStatus, error.GetHttpStatus()) << malformed.fWhat << ": " << error.what();
        EXPECT_EQ(malformed.fCimError, error.GetCimError()) << malformed.fWhat << ": " << error.what();
    }
}

// Stands above the table because the cases in it are built from this element.
const std::string kNs = NamespacePath("root/union");

// Text that is not XML gives 400 with request-not-well-formed, XML of the wrong shape gives 400
// with request-not-valid, and a batch or version not served gives 501. The NUL case passes its
// length, 7, because a string built from the bare literal would end at the NUL, as "<CIM". The
// unclosed element is a good call cut after 80 characters. A key with no value at all is a fault
// of shape and throws, unlike a value that does not fit its type, which is kept in fError.
INSTANTIATE_TEST_SUITE_P(
    Requests, TWbemRequestParserMalformedTest,
    testing::Values(
        TMalformedCase{"empty body", "", 400, "request-not-well-formed"},
        TMalformedCase{"unclosed element", Call("GetClass", "").substr(0, 80), 400, "request-not-well-formed"},
        TMalformedCase{"NUL byte", std::string("<CIM\0/>", 7), 400, "request-not-well-formed"},
        TMalformedCase{"other root", "<NOTCIM/>", 400, "request-not-valid"},
        TMalformedCase{"CIM without versions", "<CIM><MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"/></CIM>", 400,
                       "request-not-valid"},
        TMalformedCase{"message without a request",
                       "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\">"
                       "</MESSAGE></CIM>",
                       400, "request-not-valid"},
        TMalformedCase{
            "call without a namespace",
            Envelope("<IMETHODCALL NAME=\"GetClass\">" + ClassNameParam("ClassName", "A") + "</IMETHODCALL>"), 400,
            "request-not-valid"},
        TMalformedCase{"call without a name", Envelope("<IMETHODCALL>" + kNs + "</IMETHODCALL>"), 400,
                       "request-not-valid"},
        TMalformedCase{"two calls",
                       Envelope("<IMETHODCALL NAME=\"A\">" + kNs + "</IMETHODCALL><IMETHODCALL NAME=\"B\">" + kNs +
                                "</IMETHODCALL>"),
                       400, "request-not-valid"},
        TMalformedCase{"text in the call", Envelope("<IMETHODCALL NAME=\"A\">" + kNs + "oops</IMETHODCALL>"), 400,
                       "request-not-valid"},
        TMalformedCase{"two values in a parameter",
                       Call("GetClass", "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"A\"/><CLASSNAME "
                                        "NAME=\"B\"/></IPARAMVALUE>"),
                       400, "request-not-valid"},
        TMalformedCase{
            "key without a value",
            Call("GetInstance", InstanceNameParam("InstanceName", InstanceName("A", "<KEYBINDING NAME=\"K\"/>"))), 400,
            "request-not-valid"},
        TMalformedCase{"unknown element in a path",
                       Call("GetInstance", InstanceNameParam("InstanceName", InstanceName("A", "<FOO/>"))), 400,
                       "request-not-valid"},
        TMalformedCase{"multiple requests",
                       "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\">"
                       "<MULTIREQ/></MESSAGE></CIM>",
                       501, "multiple-requests-unsupported"},
        TMalformedCase{"CIM version 3", WithVersions("3.0", "2.0", "1.0"), 501, "unsupported-cim-version"},
        TMalformedCase{"DTD version 1", WithVersions("2.0", "1.1", "1.0"), 501, "unsupported-dtd-version"},
        TMalformedCase{"protocol version 2", WithVersions("2.0", "2.0", "2.0"), 501, "unsupported-protocol-version"}),
    [](const testing::TestParamInfo<TMalformedCase>& info) { return CaseName(info.param.fWhat); });

// Goes with the version cases of the table: there another major number is refused, here a higher
// minor one, such as DTD 2.4, protocol 1.4 or CIM 2.6, is accepted.
TEST(TWbemRequestParserTest, AcceptsTheVersionsItServes)
{
    EXPECT_NO_THROW(TWbemRequestParser::Read(WithVersions("2.0", "2.4", "1.4")));
    EXPECT_NO_THROW(TWbemRequestParser::Read(WithVersions("2.6", "2.0", "1.0")));
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
