/*
 * Checks the CIM-XML writer from three sides: exact text for escapes, key values and inherited
 * members, a round trip through the loader, and validation of whole documents against the DTD. The
 * round trip, member and validity tests draw on the namespace that WriterFixture fills before each
 * test body, while the escape and key tests need no namespace. A response or declaration is framed
 * by a begin and an end call on one writer, with its elements written between them, and the text
 * is taken from the stream after the end call. An error response is a document made by a single
 * call.
 */
#include "unionhost/format/TCimXmlWriter.h"

#include <functional>
#include <sstream>

#include "host/ICIMQualifierDecl.h"
#include "tests/unionhost/format/WriterFixture.h"
#include "tests/unionhost/support/XmlValidation.h"
#include "unionhost/format/TTextWriter.h"

namespace NQOVKSV20 {
namespace {

// The two texts are std::string and not C strings because one case holds a NUL byte, at which a C
// string would end and hide the rest.
struct TEscapeCase {
    const char* fDescription;
    std::string fText;
    std::string fEscaped;
    // Names the case in test listings.
    friend void PrintTo(const TEscapeCase& testCase, std::ostream* out) { *out << testCase.fDescription; }
};

class TCimXmlWriterEscapeTest : public ::testing::TestWithParam<TEscapeCase> {};

TEST_P(TCimXmlWriterEscapeTest, Escapes)
{
    EXPECT_EQ(TCimXmlWriter::Escape(GetParam().fText), GetParam().fEscaped) << GetParam().fDescription;
}

// Tab, line feed and carriage return are expected as character references, since an XML parser may
// turn the raw characters into others when it normalizes line ends and attribute values. Bytes
// that cannot be carried become U+FFFD (EF BF BD) one for one, not one per sequence: the three
// bytes E0 9A 87 give three replacements, F4 90 80 80 gives four. Some literals are split before a
// "b" because a hex escape takes in every hex digit that follows, so "\xBDb" would not be two
// characters.
INSTANTIATE_TEST_SUITE_P(
    Texts, TCimXmlWriterEscapeTest,
    ::testing::Values(TEscapeCase{"markup", "a<b&c>\"d'", "a&lt;b&amp;c&gt;&quot;d&apos;"},
                      TEscapeCase{"white space kept exactly", "a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
                      TEscapeCase{"UTF-8 passes", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"},
                      TEscapeCase{"what XML 1.0 cannot carry", std::string("a\x01") + '\0' + "b",
                                  "a\xEF\xBF\xBD\xEF\xBF\xBD"
                                  "b"},
                      TEscapeCase{"four-byte UTF-8 and the last code point before the surrogates",
                                  "\xF0\x9F\x98\x80\xED\x9F\xBF\xF4\x8F\xBF\xBF",
                                  "\xF0\x9F\x98\x80\xED\x9F\xBF\xF4\x8F\xBF\xBF"},
                      TEscapeCase{"overlong, surrogate, past U+10FFFF and U+FFFF: each byte replaced",
                                  "\xE0\x9A\x87|\xED\xA0\x80|\xF4\x90\x80\x80|\xEF\xBF\xBF",
                                  "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|"
                                  "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|"
                                  "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|"
                                  "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                      TEscapeCase{"a byte that is no UTF-8",
                                  "a\xFF"
                                  "b\xC3",
                                  "a\xEF\xBF\xBD"
                                  "b\xEF\xBF\xBD"}));

class TCimXmlWriterTest : public test::WriterFixture {
protected:
    // The callback fills a local vector through a reference, so this relies on EnumerateInstances
    // making its calls before it returns.
    std::vector<boost::shared_ptr<ICIMInstance>> Instances(const std::string& className) const
    {
        std::vector<boost::shared_ptr<ICIMInstance>> instances;
        Class(className)->EnumerateInstances(
            [&instances](boost::shared_ptr<ICIMInstance> instance) {
                instances.push_back(instance);
                return true;
            },
            false, TContextMap());
        return instances;
    }

    // Everything of the fixture as one declaration document.
    std::string WriteEverything() const
    {
        // The order follows what depends on what: qualifier declarations, then T_Base before its
        // subclass T_Item, then T_Link, whose references name both classes, and last the
        // instances. A new fixture class belongs after the classes it derives from or refers to,
        // and must be added to Describe as well, or the round trip will not compare it.
        std::ostringstream out;
        TCimXmlWriter writer(out);
        writer.BeginDeclaration();
        fNamespace->EnumerateQualifierDecls(
            [&writer](boost::shared_ptr<ICIMQualifierDecl> decl) {
                writer.WriteQualifierDecl(*decl);
                return true;
            },
            TContextMap());
        for (const char* name : {"T_Base", "T_Item", "T_Link"}) {
            writer.WriteValueObject(*Class(name));
        }
        // T_Base is declared Abstract, so it has no instances of its own to write. T_Item comes
        // before T_Link because the links hold paths of items.
        for (const char* name : {"T_Item", "T_Link"}) {
            for (const auto& instance : Instances(name)) {
                writer.WriteValueObject(*instance);
            }
        }
        writer.EndDeclaration();
        return out.str();
    }

    // The text form of everything a namespace holds, to compare two.
    std::string Describe(const boost::shared_ptr<ICIMNamespace>& cimNamespace) const
    {
        // Comparing in the text form, and not as XML, keeps the writer under test from judging its
        // own output. The result is one string, so two namespaces match only if they also
        // enumerate their qualifiers and instances in the same order.
        std::ostringstream out;
        TTextWriter writer(out);
        cimNamespace->EnumerateQualifierDecls(
            [&writer](boost::shared_ptr<ICIMQualifierDecl> decl) {
                writer.WriteQualifierDecl(*decl);
                return true;
            },
            TContextMap());
        for (const char* name : {"T_Base", "T_Item", "T_Link"}) {
            const boost::shared_ptr<ICIMClass> cimClass = cimNamespace->GetClass(name, TContextMap());
            writer.WriteClass(*cimClass);
            cimClass->EnumerateInstances(
                [&writer](boost::shared_ptr<ICIMInstance> instance) {
                    writer.WriteInstance(*instance);
                    return true;
                },
                false, TContextMap());
        }
        return out.str();
    }
};

// What the writer writes, the loader reads back to the same objects: no
// attribute, flavor, size, default or value is lost.
TEST_F(TCimXmlWriterTest, WhatItWritesLoadsBackUnchanged)
{
    // The copy starts empty and gets its content from the document alone, so whatever the writer
    // drops is missing from the copy's description.
    const std::string document = WriteEverything();
    const boost::shared_ptr<ICIMNamespace> copy = MakeNamespace();
    ASSERT_NO_THROW(Load(copy, document, "written")) << document;
    EXPECT_EQ(Describe(copy), Describe(fNamespace));
    // A load can log an error without throwing, so the absence of an exception is not enough. The
    // log is in place before the fixture's own load, so this covers both loads.
    EXPECT_TRUE(fLog->LinesAt(0).empty());
}

TEST_F(TCimXmlWriterTest, MarksInheritedMembersPropagatedWithTheirOrigin)
{
    std::ostringstream out;
    // Without a begin call the writer puts out just the class element, and the test looks for
    // fragments of it, not the full text.
    TCimXmlWriter(out).WriteClass(*Class("T_Item"));
    const std::string text = out.str();
    EXPECT_NE(text.find("<CLASS NAME=\"T_Item\" SUPERCLASS=\"T_Base\">"), std::string::npos) << text;
    // Id is declared in T_Base, so within T_Item it names T_Base as its origin and is marked as
    // propagated.
    EXPECT_NE(text.find("<PROPERTY NAME=\"Id\" TYPE=\"string\" CLASSORIGIN=\"T_Base\" PROPAGATED=\"true\">"),
              std::string::npos)
        << text;
    // Offset is T_Item's own. The search text closes the element straight after CLASSORIGIN, so it
    // would not be found if a PROPAGATED attribute followed.
    EXPECT_NE(text.find("<PROPERTY NAME=\"Offset\" TYPE=\"sint64\" CLASSORIGIN=\"T_Item\"/>"), std::string::npos)
        << text;
    // An array of references has its own element name, and its attribute names the class referred
    // to in place of a type.
    EXPECT_NE(text.find("<PARAMETER.REFARRAY NAME=\"Targets\" REFERENCECLASS=\"T_Base\"/>"), std::string::npos) << text;
}

struct TKeyCase {
    const char* fDescription;
    const char* fPath;
    const char* fKeyValue;
    // Names the case in test listings.
    friend void PrintTo(const TKeyCase& testCase, std::ostream* out) { *out << testCase.fDescription; }
};

class TCimXmlWriterKeyTest : public ::testing::TestWithParam<TKeyCase> {};

// The class A exists in no namespace here, so the type of a key can come only from its spelling in
// the path: quotes make a string, -42 a sint64, a bare true a boolean. The path "A=@" has no keys
// and yields an element without children.
TEST_P(TCimXmlWriterKeyTest, WritesKeyValuesWithTheirTypes)
{
    std::ostringstream out;
    TCimXmlWriter(out).WriteInstanceName(TCIMReference::Parse(GetParam().fPath));
    EXPECT_NE(out.str().find(GetParam().fKeyValue), std::string::npos) << GetParam().fDescription << "\n" << out.str();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TCimXmlWriterKeyTest,
    ::testing::Values(
        TKeyCase{"a string", "A.K=\"a&b\"", "<KEYVALUE VALUETYPE=\"string\" TYPE=\"string\">a&amp;b</KEYVALUE>"},
        TKeyCase{"a number", "A.K=-42", "<KEYVALUE VALUETYPE=\"numeric\" TYPE=\"sint64\">-42</KEYVALUE>"},
        TKeyCase{"a boolean", "A.K=true", "<KEYVALUE VALUETYPE=\"boolean\" TYPE=\"boolean\">true</KEYVALUE>"},
        TKeyCase{"a keyless singleton", "A=@", "<INSTANCENAME CLASSNAME=\"A\"/>"}));

typedef boost::shared_ptr<ICIMNamespace> TNamespacePtr;

// Each case writes only the body of a response. The namespace is passed in as an argument because
// the cases are built when the tests are registered, before a fixture object exists to capture.
struct TDocumentCase {
    const char* fDescription;
    std::function<void(TCimXmlWriter&, const TNamespacePtr&)> fWrite;
    // Names the case in test listings.
    friend void PrintTo(const TDocumentCase& testCase, std::ostream* out) { *out << testCase.fDescription; }
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the one that WriterFixture already has.
class TCimXmlWriterValidityTest : public TCimXmlWriterTest, public ::testing::WithParamInterface<TDocumentCase> {};

// Location for the forms that carry a full path; the writer takes it as an argument because a
// TCIMReference such as kLink is parsed here without one.
const TCimXmlWriter::TNamespacePath kWhere{"localhost", "root/union"};
// Three levels of quoting: the C++ literal, the path of the link, and within it the path of each
// item as a quoted key value. Unwrapped, the left item's Id holds quotes, an ampersand and angle
// brackets, so every document with this path also exercises the XML escaping. It must match an
// instance in the fixture, since LinkOf looks it up.
const TCIMReference kLink = TCIMReference::Parse(
    "T_Link.Left=\"T_Item.Id=\\\"i1 \\\\\\\"one\\\\\\\" & <first>\\\"\",Right=\"T_Item.Id=\\\"i2\\\"\"");

boost::shared_ptr<ICIMClass> ClassOf(const TNamespacePtr& source, const std::string& name)
{
    return source->GetClass(name, TContextMap());
}

boost::shared_ptr<ICIMInstance> LinkOf(const TNamespacePtr& source)
{
    return source->GetInstance(kLink, TContextMap());
}

// Each kind of response a command or a server writes, against DMTF's DTD.
TEST_P(TCimXmlWriterValidityTest, WritesDocumentsTheDtdAccepts)
{
    // Without the DTD or xmllint nothing can be said about validity, so the test reports itself as
    // skipped and not as passed.
    if (!test::XmlValidation::IsAvailable()) {
        GTEST_SKIP() << "no DTD at " << test::XmlValidation::DtdPath() << " or no xmllint";
    }
    // Two of the cases dereference what LinkOf returns, so a link missing from the fixture has to
    // end the test here, before a null pointer is used.
    ASSERT_TRUE(LinkOf(fNamespace));
    std::ostringstream out;
    TCimXmlWriter writer(out);
    writer.BeginResponse("Test");
    GetParam().fWrite(writer, fNamespace);
    writer.EndResponse();
    // An empty answer means the document was accepted; otherwise the answer is printed along with
    // the document.
    EXPECT_EQ(test::XmlValidation::Validate(out.str()), "") << GetParam().fDescription << "\n" << out.str();
}

INSTANTIATE_TEST_SUITE_P(
    Documents, TCimXmlWriterValidityTest,
    ::testing::Values(
        TDocumentCase{"classes",
                      [](TCimXmlWriter& w, const TNamespacePtr& source) {
                          for (const char* name : {"T_Base", "T_Item", "T_Link"}) {
                              w.WriteClass(*ClassOf(source, name));
                          }
                      }},
        TDocumentCase{"an instance with references",
                      [](TCimXmlWriter& w, const TNamespacePtr& source) { w.WriteInstance(*LinkOf(source)); }},
        TDocumentCase{"named instances",
                      [](TCimXmlWriter& w, const TNamespacePtr& source) { w.WriteNamedInstance(*LinkOf(source)); }},
        TDocumentCase{"instance names", [](TCimXmlWriter& w, const TNamespacePtr&) { w.WriteInstanceName(kLink); }},
        TDocumentCase{"instance paths",
                      [](TCimXmlWriter& w, const TNamespacePtr&) { w.WriteObjectPath(kLink, kWhere); }},
        TDocumentCase{"class paths",
                      [](TCimXmlWriter& w, const TNamespacePtr&) { w.WriteObjectPath("T_Base", kWhere); }},
        TDocumentCase{"objects with their paths",
                      [](TCimXmlWriter& w, const TNamespacePtr& source) {
                          w.WriteObjectWithPath(*ClassOf(source, "T_Item"), kWhere);
                      }},
        TDocumentCase{"class names",
                      [](TCimXmlWriter& w, const TNamespacePtr&) {
                          w.WriteClassName("T_Base");
                          w.WriteClassName("T_Item");
                      }},
        TDocumentCase{"qualifier declarations",
                      [](TCimXmlWriter& w, const TNamespacePtr& source) {
                          source->EnumerateQualifierDecls(
                              [&w](boost::shared_ptr<ICIMQualifierDecl> decl) {
                                  w.WriteQualifierDecl(*decl);
                                  return true;
                              },
                              TContextMap());
                      }},
        TDocumentCase{"values", [](TCimXmlWriter& w, const TNamespacePtr&) {
                          // One text that needs escaping and one number, so both kinds of value
                          // stand in the same response.
                          w.WriteValue(TCIMValue("a <b>"));
                          w.WriteValue(TCIMValue(7ull));
                      }}));

TEST_F(TCimXmlWriterTest, WritesDeclarationsAndErrorsTheDtdAccepts)
{
    if (!test::XmlValidation::IsAvailable()) {
        GTEST_SKIP() << "no DTD at " << test::XmlValidation::DtdPath() << " or no xmllint";
    }
    // These two kinds of document have frames of their own, so they cannot be cases of the test
    // above, which wraps each body in a response.
    EXPECT_EQ(test::XmlValidation::Validate(WriteEverything()), "");
    std::ostringstream out;
    // The message holds quotes, an ampersand and angle brackets, which would break the document if
    // they went in unescaped.
    TCimXmlWriter(out).WriteErrorResponse("GetClass", 6, "no class \"X\" & <more>");
    EXPECT_EQ(test::XmlValidation::Validate(out.str()), "") << out.str();
}

} // namespace
} // namespace NQOVKSV20
