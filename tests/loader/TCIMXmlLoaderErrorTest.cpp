/*
 * Checks how loading a declaration document fails. A table of faulty texts drives one
 * parameterized test, which compares the thrown status, the file and line prefix, the message and
 * the single log line. The other tests first load a good document, then one that fails, and look
 * at the namespace afterwards: what was there must be back, often as the very same object, and
 * nothing of the failed document may remain.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/ICIMInstance.h"
#include "host/ICIMPropertyDecl.h"
#include "host/TCIMReference.h"
#include "host/TKSVException.h"
#include "tests/loader/LoaderFixture.h"

namespace NQOVKSV20 {
namespace test {
namespace {

typedef TKSVStatusCode S;

// One faulty document and what its load must report. fWhat also becomes the name of the test, so
// it has to stay distinct from the others even after its punctuation is replaced.
struct TMalformedCase {
    const char* fWhat;
    std::string fText;
    unsigned int fStatus;
    // Counted from 1, also for an empty text, and it names the line where the loader reports the
    // fault.
    unsigned int fLine;
    const char* fMessage; // a part of the text after "file, line N: "
};

// Printed by name: gtest's byte dump would read the padding between the members.
void PrintTo(const TMalformedCase& malformedCase, std::ostream* out)
{
    *out << malformedCase.fWhat;
}

std::string Object(const std::string& inner)
{
    return "<VALUE.OBJECT>" + inner + "</VALUE.OBJECT>\n";
}

// Has to stay above kMalformed: objects at namespace scope in one file are initialized in order,
// and the table builds one of its texts from this string.
const std::string kKeyed = Object("<CLASS NAME=\"A\"><PROPERTY NAME=\"K\" TYPE=\"string\"><QUALIFIER NAME=\"Key\" "
                                  "TYPE=\"boolean\"><VALUE>true</VALUE></QUALIFIER></PROPERTY></CLASS>");

const TMalformedCase kMalformed[] = {
    {"XML syntax", "<CIM><DECLARATION>\n<DECLGROUP>\n</DECLARATION></CIM>", S::kParseError, 3, "mismatched tag"},
    {"empty file", "", S::kParseError, 1, "no element found"},
    {"wrong root", "<DECLARATION/>", S::kParseError, 1, "DECLARATION is not allowed in the document"},
    {"unknown element", ClassDocument(Object("<CLASS NAME=\"A\"><COMMENT/></CLASS>")), S::kParseError, 2,
     "unknown element COMMENT"},
    {"misplaced element", ClassDocument("<CLASS NAME=\"A\"/>"), S::kParseError, 2, "CLASS is not allowed in DECLGROUP"},
    {"class without a name", ClassDocument(Object("<CLASS SUPERCLASS=\"A\"/>")), S::kParseError, 2,
     "CLASS has no NAME attribute"},
    {"name that is no CIM name", ClassDocument(Object("<CLASS NAME=\"2nd\"/>")), S::kParseError, 2,
     "NAME \"2nd\" is not a CIM name"},
    {"superclass declared after its subclass",
     ClassDocument(Object("<CLASS NAME=\"B\" SUPERCLASS=\"A\"/>") + Object("<CLASS NAME=\"A\"/>")),
     S::kInvalidSuperClass, 2, "superclass A of B is not in the namespace"},
    {"class as its own superclass", ClassDocument(Object("<CLASS NAME=\"A\" SUPERCLASS=\"a\"/>")),
     S::kInvalidSuperClass, 2, "class A names itself as its superclass"},
    {"class declared twice", ClassDocument(Object("<CLASS NAME=\"A\"/>") + Object("<CLASS NAME=\"a\"/>")),
     S::kAlreadyExists, 3, "class a is declared twice in this file"},
    {"value out of range",
     ClassDocument(
         Object("<CLASS NAME=\"A\">\n<PROPERTY NAME=\"P\" TYPE=\"uint8\"><VALUE>300</VALUE></PROPERTY></CLASS>")),
     S::kTypeMismatch, 3, "\"300\" does not fit uint8 (in CLASS A, PROPERTY P)"},
    {"array element of the wrong type",
     ClassDocument(Object("<CLASS NAME=\"A\"><PROPERTY.ARRAY NAME=\"P\" TYPE=\"boolean\"><VALUE.ARRAY><VALUE>true</"
                          "VALUE><VALUE>maybe</VALUE></VALUE.ARRAY></PROPERTY.ARRAY></CLASS>")),
     S::kTypeMismatch, 2, "maybe"},
    {"unknown type", ClassDocument(Object("<CLASS NAME=\"A\"><PROPERTY NAME=\"P\" TYPE=\"int\"/></CLASS>")),
     S::kParseError, 2, "TYPE \"int\" is not a CIM type"},
    {"property without a type", ClassDocument(Object("<CLASS NAME=\"A\"><PROPERTY NAME=\"P\"/></CLASS>")),
     S::kParseError, 2, "PROPERTY has no TYPE attribute"},
    {"flavor that is not a boolean",
     ClassDocument(Object("<CLASS NAME=\"A\"><QUALIFIER NAME=\"Q\" TYPE=\"string\" TOSUBCLASS=\"no\"/></CLASS>")),
     S::kParseError, 2, "TOSUBCLASS=\"no\" is neither true nor false"},
    {"qualifier of another type than declared",
     ClassDocument("<QUALIFIER.DECLARATION NAME=\"Key\" TYPE=\"boolean\"/>\n" +
                   Object("<CLASS NAME=\"A\"><QUALIFIER NAME=\"key\" TYPE=\"string\"><VALUE>x</VALUE></QUALIFIER>"
                          "</CLASS>")),
     S::kTypeMismatch, 3, "qualifier key is declared as boolean, not string"},
    {"scalar qualifier declared as an array",
     ClassDocument("<QUALIFIER.DECLARATION NAME=\"ValueMap\" TYPE=\"string\" ISARRAY=\"true\"/>\n" +
                   Object("<CLASS NAME=\"A\"><QUALIFIER NAME=\"ValueMap\" TYPE=\"string\"><VALUE>0</VALUE>"
                          "</QUALIFIER></CLASS>")),
     S::kTypeMismatch, 3, "qualifier ValueMap is declared as an array"},
    {"qualifier declared twice",
     ClassDocument("<QUALIFIER.DECLARATION NAME=\"Q\" TYPE=\"string\"/>\n"
                   "<QUALIFIER.DECLARATION NAME=\"q\" TYPE=\"string\"/>"),
     S::kAlreadyExists, 3, "qualifier q is declared twice in this file"},
    {"qualifier declaration without a type", ClassDocument("<QUALIFIER.DECLARATION NAME=\"Q\"/>"), S::kParseError, 2,
     "QUALIFIER.DECLARATION has no TYPE attribute"},
    {"array default of a scalar declaration",
     ClassDocument("<QUALIFIER.DECLARATION NAME=\"Q\" TYPE=\"string\" ISARRAY=\"false\">\n"
                   "<VALUE.ARRAY><VALUE>a</VALUE></VALUE.ARRAY></QUALIFIER.DECLARATION>"),
     S::kTypeMismatch, 3, "is an array, but ISARRAY is false"},
    {"array size that is no number",
     ClassDocument(Object("<CLASS NAME=\"A\"><PROPERTY.ARRAY NAME=\"P\" TYPE=\"string\" ARRAYSIZE=\"-1\"/></CLASS>")),
     S::kParseError, 2, "ARRAYSIZE \"-1\" is not an array size"},
    {"two values",
     ClassDocument(Object("<CLASS NAME=\"A\"><PROPERTY NAME=\"P\" TYPE=\"string\"><VALUE>a</VALUE>"
                          "<VALUE>b</VALUE></PROPERTY></CLASS>")),
     S::kParseError, 2, "PROPERTY holds more than one value"},
    {"null array element",
     ClassDocument(Object("<CLASS NAME=\"A\"><PROPERTY.ARRAY NAME=\"P\" TYPE=\"string\"><VALUE.ARRAY><VALUE.NULL/>"
                          "</VALUE.ARRAY></PROPERTY.ARRAY></CLASS>")),
     S::kNotSupported, 2, "VALUE.NULL"},
    {"text where none belongs", ClassDocument(Object("<CLASS NAME=\"A\">\nstray</CLASS>")), S::kParseError, 3,
     "text is not allowed in CLASS"},
    {"empty reference value",
     ClassDocument(Object("<CLASS NAME=\"A\"><PROPERTY.REFERENCE NAME=\"R\"><VALUE.REFERENCE/></PROPERTY.REFERENCE>"
                          "</CLASS>")),
     S::kParseError, 2, "VALUE.REFERENCE holds no path"},
    {"instance of an unknown class", ClassDocument(Object("<INSTANCE CLASSNAME=\"Nope\"/>")), S::kNotFound, 2,
     "class Nope of the instance is not in the namespace"},
    {"instance value of an undeclared property",
     ClassDocument(kKeyed + Object("<INSTANCE CLASSNAME=\"A\"><PROPERTY NAME=\"K\" TYPE=\"string\"><VALUE>k</VALUE>"
                                   "</PROPERTY><PROPERTY NAME=\"Other\" TYPE=\"string\"/></INSTANCE>")),
     S::kNotFound, 3, "Other"},
    {"instance path of another class",
     "<CIM><DECLARATION><DECLGROUP.WITHNAME>\n<VALUE.NAMEDOBJECT><CLASS NAME=\"A\"/></VALUE.NAMEDOBJECT>\n"
     "<VALUE.NAMEDOBJECT><INSTANCENAME CLASSNAME=\"B\"/><INSTANCE CLASSNAME=\"A\"/></VALUE.NAMEDOBJECT>"
     "</DECLGROUP.WITHNAME></DECLARATION></CIM>",
     S::kInvalidParameter, 3, "the instance path names class B, not A"},
    {"unnamed key of a class with no single key",
     "<CIM><DECLARATION><DECLGROUP.WITHNAME>\n<VALUE.NAMEDOBJECT><CLASS NAME=\"A\"/></VALUE.NAMEDOBJECT>\n"
     "<VALUE.NAMEDOBJECT><INSTANCENAME CLASSNAME=\"A\"><KEYVALUE>x</KEYVALUE></INSTANCENAME>"
     "<INSTANCE CLASSNAME=\"A\"/></VALUE.NAMEDOBJECT></DECLGROUP.WITHNAME></DECLARATION></CIM>",
     S::kInvalidParameter, 3, "a key without a name needs a class with exactly one key"},
    {"undefined entity", "<!DOCTYPE CIM SYSTEM \"cim.dtd\">\n<CIM>&ext;</CIM>", S::kParseError, 2,
     "entity &ext; is not defined here"},
    // Entity declarations of every kind, and a parameter entity that expat
    // would skip unseen: any internal subset is refused where it starts.
    {"external entity", "<!DOCTYPE CIM [<!ENTITY ext SYSTEM \"/etc/hostname\">]>\n<CIM>\n&ext;</CIM>", S::kParseError,
     1, "DOCTYPE CIM has an internal subset: a schema file declares no entities"},
    {"internal entity", "\n<!DOCTYPE CIM [\n<!ENTITY e \"x\">]>\n<CIM>&e;</CIM>", S::kParseError, 2,
     "has an internal subset"},
    {"parameter entity", "<!DOCTYPE CIM [\n<!ENTITY % p \"\">\n%p;]>\n<CIM/>", S::kParseError, 1,
     "has an internal subset"},
    {"parameter entity reference", "<!DOCTYPE CIM SYSTEM \"cim.dtd\" [%p;]>\n<CIM/>", S::kParseError, 1,
     "has an internal subset"},
};

// Takes the namespace and logger from the fixture and the case from the parameter interface, so
// every case starts with an empty namespace and its own log.
class MalformedDocumentTest : public LoaderFixture, public ::testing::WithParamInterface<TMalformedCase> {};

// Each fault is thrown with its status and logged once at severity 0, with
// the file, the line and what is wrong.
TEST_P(MalformedDocumentTest, ThrowsAndLogsTheFileLineAndFault)
{
    const TMalformedCase& c = GetParam();
    try {
        LoadText(c.fText, "bad.xml");
        // Reached only if the load throws nothing; without it a text that is accepted would pass
        // the test.
        FAIL() << "no exception";
    } catch (const TKSVException& fault) {
        EXPECT_EQ(fault.GetCode(), c.fStatus) << fault.what();
        const std::string prefix = "bad.xml, line " + std::to_string(c.fLine) + ": ";
        EXPECT_EQ(fault.GetDetail().compare(0, prefix.size(), prefix), 0) << fault.GetDetail();
        // The message may stand anywhere in the detail, so the table can hold just the telling
        // part of it.
        EXPECT_NE(fault.GetDetail().find(c.fMessage), std::string::npos) << fault.GetDetail();
        const std::vector<RecordingLogger::TLine> lines = fLog->Lines();
        // Lines of every severity count here, so an added warning fails the test as well. It has
        // to be an ASSERT because the next checks index the first line.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].first, 0);
        // The log carries the same text as the exception, so the prefix and message checks above
        // hold for the log too.
        EXPECT_EQ(lines[0].second, fault.GetDetail());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedDocumentTest, ::testing::ValuesIn(kMalformed),
                         [](const ::testing::TestParamInfo<TMalformedCase>& info) {
                             // Test names may hold only letters, digits and underscores, so "XML
                             // syntax" becomes "XML_syntax".
                             std::string name;
                             for (const char* c = info.param.fWhat; *c != '\0'; ++c) {
                                 // The cast matters because isalnum is undefined for negative
                                 // values, which a plain char can hold.
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

// A file that fails part way leaves nothing behind: not its qualifier
// declarations (a replaced one comes back), not the classes before the fault,
// and a class it had changed is as it was.
TEST_F(LoaderFixture, LeavesNothingOfAFileThatFailsPartWay)
{
    // The state to come back to: Q as uint8 and a class Base without properties.
    LoadText(ClassDocument("<QUALIFIER.DECLARATION NAME=\"Q\" TYPE=\"uint8\"/>\n" + Object("<CLASS NAME=\"Base\"/>")));
    // Held as a pointer so that the check below can ask for the same object and not merely an
    // equal declaration.
    const boost::shared_ptr<ICIMQualifierDecl> q = fNamespace->GetQualifierDecl("Q", TContextMap());
    // The fault sits in the fourth object, where -1 does not fit the uint8 property N. By then Q
    // has been redeclared as string, R added, Base given a property and A declared under it, so
    // each kind of change has something to undo. C stands after the fault.
    const std::string text = ClassDocument(
        "<QUALIFIER.DECLARATION NAME=\"Q\" TYPE=\"string\"/>\n<QUALIFIER.DECLARATION NAME=\"R\" TYPE=\"string\"/>\n" +
        Object("<CLASS NAME=\"Base\"><PROPERTY NAME=\"Added\" TYPE=\"string\"/></CLASS>") +
        Object("<CLASS NAME=\"A\" SUPERCLASS=\"Base\"/>") +
        Object("<CLASS NAME=\"B\" SUPERCLASS=\"A\"><PROPERTY NAME=\"P\" "
               "TYPE=\"string\"/><PROPERTY NAME=\"N\" TYPE=\"uint8\"><VALUE>-1"
               "</VALUE></PROPERTY></CLASS>") +
        Object("<CLASS NAME=\"C\"/>"));
    EXPECT_THROW(LoadText(text), TKSVException);
    // Both sides are shared pointers, so this compares identity: the first declaration itself is
    // back.
    EXPECT_EQ(fNamespace->GetQualifierDecl("Q", TContextMap()), q);
    EXPECT_FALSE(fNamespace->GetQualifierDecl("R", TContextMap()));
    EXPECT_FALSE(Class("A"));
    EXPECT_FALSE(Class("B"));
    EXPECT_FALSE(Class("C"));
    ASSERT_TRUE(Class("Base"));
    // Base still exists after the failure, but without the property that the failed text gave it.
    EXPECT_FALSE(Class("Base")->GetPropertyDecl("Added", TContextMap()));
    // Looking up A by name is not enough: Base could still list it as a subclass. Counting what
    // Base enumerates shows that this link is gone too.
    int subclasses = 0;
    // The comma operator counts the class first and then makes true the result of the callback.
    Class("Base")->EnumerateSubClasses([&subclasses](boost::shared_ptr<ICIMClass>) { return ++subclasses, true; }, true,
                                       TContextMap());
    EXPECT_EQ(subclasses, 0);
    // Covers both loads: the good one logs nothing at severity 0 and the failed one logs its fault
    // once, with no further line for the undoing.
    EXPECT_EQ(fLog->LinesAt(0).size(), 1u);
}

// An instance that the failed file replaced comes back.
TEST_F(LoaderFixture, AFailedFileGivesBackTheInstancesItReplaced)
{
    // K carries the Key qualifier and so identifies an instance, while V is an ordinary property
    // that may differ between two loads of the same instance.
    const std::string keyed = Object("<CLASS NAME=\"A\"><PROPERTY NAME=\"K\" TYPE=\"string\"><QUALIFIER NAME=\"Key\" "
                                     "TYPE=\"boolean\"><VALUE>true</VALUE></QUALIFIER></PROPERTY><PROPERTY NAME=\"V\" "
                                     "TYPE=\"string\"/></CLASS>");
    // Each call gives the same key k with another V, so the second load replaces the instance and
    // does not add one.
    const auto instance = [](const char* value) {
        // The first literal is made a std::string because two character pointers cannot be joined
        // with +.
        return Object(std::string("<INSTANCE CLASSNAME=\"A\"><PROPERTY NAME=\"K\" TYPE=\"string\"><VALUE>k</VALUE>"
                                  "</PROPERTY><PROPERTY NAME=\"V\" TYPE=\"string\"><VALUE>") +
                      value + "</VALUE></PROPERTY></INSTANCE>");
    };
    LoadText(ClassDocument(keyed + instance("old")));
    // Names the instance by its class and key value, the same path before and after the failed
    // load.
    const TCIMReference path = TCIMReference::Parse("A.K=\"k\"");
    const boost::shared_ptr<ICIMInstance> old = fNamespace->GetInstance(path, TContextMap());
    // Without this check, two null pointers would compare equal below and the test would pass with
    // no instance at all.
    ASSERT_TRUE(old);

    // The instance of the unknown class Nope comes last, so the fault arises only after the new
    // instance has taken the place of the old one.
    EXPECT_THROW(LoadText(ClassDocument(keyed + instance("new") + Object("<INSTANCE CLASSNAME=\"Nope\"/>"))),
                 TKSVException);
    // Compares pointers: the replaced object itself must be back, not a rebuilt one that still has
    // V as "new".
    EXPECT_EQ(fNamespace->GetInstance(path, TContextMap()), old);
    // Neither the new instance nor a second copy of the old one may be left.
    EXPECT_EQ(fNamespace->GetInstanceCount(), 1u);
}

// A faulty update of a class already in the namespace leaves it as it was.
TEST_F(LoaderFixture, FaultyUpdateLeavesTheClassAsItWas)
{
    LoadText(ClassDocument(Object("<CLASS NAME=\"A\"><PROPERTY NAME=\"P\" TYPE=\"string\"><VALUE>old</VALUE>"
                                  "</PROPERTY></CLASS>")));
    // P with its new default comes before the faulty Q, whose x is no sint8. Applying the
    // properties one by one without undoing them would leave P changed.
    EXPECT_THROW(LoadText(ClassDocument(Object("<CLASS NAME=\"A\"><PROPERTY NAME=\"P\" TYPE=\"string\"><VALUE>new"
                                               "</VALUE></PROPERTY><PROPERTY NAME=\"Q\" TYPE=\"sint8\"><VALUE>x"
                                               "</VALUE></PROPERTY></CLASS>"))),
                 TKSVException);
    const boost::shared_ptr<ICIMClass> a = Class("A");
    ASSERT_TRUE(a);
    // Q is the property that carried the fault, so it must not exist even without a value.
    EXPECT_FALSE(a->GetPropertyDecl("Q", TContextMap()));
    const boost::shared_ptr<ICIMPropertyDecl> p = a->GetPropertyDecl("P", TContextMap());
    ASSERT_TRUE(p);
    // P came earlier and was valid in itself, so its default shows whether the update was dropped
    // as a whole.
    EXPECT_EQ(p->GetDefaultValue(), TCIMValue::FromText(TCIMValue::TCIMType::kString, "old"));
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
