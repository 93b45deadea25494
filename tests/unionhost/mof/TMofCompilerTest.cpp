// What the compiler writes: the CIM-XML the loader reads, with inherited
// members and qualifiers as the flavors and Override say.
#include <algorithm>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "host/ICIMClass.h"
#include "host/ICIMInstance.h"
#include "host/ICIMMethodDecl.h"
#include "host/ICIMProperty.h"
#include "host/ICIMPropertyDecl.h"
#include "host/ICIMQualifier.h"
#include "host/TCIMReference.h"
#include "host/TNamespacePopulator.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "tests/unionhost/mof/MofTestSupport.h"
#include "tests/unionhost/support/XmlValidation.h"
#include "unionhost/format/TCimXmlWriter.h"

namespace NQOVKSV20 {
namespace {

using test::MofRun;

// Each file of a compile loaded in order into a new repository, as a union namespace fills its own.
boost::shared_ptr<ICIMNamespace> Load(const MofRun& run)
{
    // Gives each call a repository of its own, so nothing is left over between tests. The files
    // are loaded in the order the compiler returned them, which puts declarations before their
    // users.
    const boost::shared_ptr<TMemoryNamespaceProvider> provider(new TMemoryNamespaceProvider("repository"));
    const boost::shared_ptr<ICIMNamespace> repository = TMemoryNamespace::Create(provider);
    for (const auto& file : run.fFiles) {
        TNamespacePopulator::PopulateFromXMLText(repository, file.fDocument.ToString(), file.fName);
    }
    return repository;
}

// Three levels, so that A_Leaf inherits both directly and through A_Sub. Name is overridden in the
// middle and Restart at the bottom, and the qualifiers used differ in flavor: Key may not be
// overridden, Description goes to subclasses, and Abstract, Version and Override stay where they
// are written.
const char* const kHierarchy = R"(
[Abstract, Version("1.0"), Description("the base")]
class A_Base {
    [Key, Description("its name"), MaxLen(64)] string Name;
    [Description("a state")] uint16 State = 2;
    [Description("restarts")] uint32 Restart([In] uint32 Delay);
};

class A_Sub : A_Base {
    [Override("Name"), MaxLen(32)] string Name;
    string Extra;
};

class A_Leaf : A_Sub {
    [Override("Restart")] uint32 Restart([In] uint32 Delay, [In, Out] A_Base REF Target, [Out] string Log[]);
};
)";

TEST(TMofCompilerTest, InheritedMembersAreCopiedWithTheirOriginAndOverrideReplacesThem)
{
    const MofRun run = MofRun::WithQualifiers(kHierarchy);
    ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
    const boost::shared_ptr<ICIMNamespace> repository = Load(run);
    const boost::shared_ptr<ICIMClass> leaf = repository->GetClass("A_Leaf", TContextMap());
    ASSERT_TRUE(leaf);

    struct TExpected {
        const char* fName;
        const char* fOrigin;
        bool fPropagated;
    };
    // An override counts as a new declaration: Name has A_Sub as its origin, not A_Base. A_Leaf
    // declares no property itself, so the three are propagated to it.
    const TExpected properties[] = {{"Name", "A_Sub", true}, {"Extra", "A_Sub", true}, {"State", "A_Base", true}};
    // Own ones first, then the superclass's in its order.
    const std::string text = run.Text("A_Leaf.xml");
    // A_Leaf has no property of its own, so it shows the order of A_Sub: first Name and Extra,
    // declared there, then State from A_Base. Name appears once, in the place of the override.
    EXPECT_LT(text.find("NAME=\"Name\""), text.find("NAME=\"Extra\""));
    EXPECT_LT(text.find("NAME=\"Extra\""), text.find("NAME=\"State\""));
    for (const TExpected& expected : properties) {
        SCOPED_TRACE(expected.fName);
        const boost::shared_ptr<ICIMPropertyDecl> decl = leaf->GetPropertyDecl(expected.fName, TContextMap());
        ASSERT_TRUE(decl);
        EXPECT_EQ(decl->GetClassOrigin(), expected.fOrigin);
        EXPECT_EQ(decl->IsPropagated(), expected.fPropagated);
    }
    // The override keeps the inherited Key and Description, its own MaxLen, and its Override stays behind (Restricted).
    const boost::shared_ptr<ICIMPropertyDecl> name = leaf->GetPropertyDecl("Name", TContextMap());
    EXPECT_EQ(name->GetQualifier("MaxLen", TContextMap())->GetValue().ToString(), "32");
    EXPECT_TRUE(name->GetQualifier("Key", TContextMap())->IsPropagated());
    // Key is declared DisableOverride, which shows as the overridable bit being clear, also on the
    // inherited copy.
    EXPECT_EQ(name->GetQualifier("Key", TContextMap())->GetFlavor() & ICIMQualifierDecl::kFlavorOverridable, 0);
    EXPECT_EQ(name->GetQualifier("Description", TContextMap())->GetValue().ToString(), "its name");
    EXPECT_FALSE(name->GetQualifier("Override", TContextMap()));
    EXPECT_EQ(leaf->GetPropertyDecl("State", TContextMap())->GetDefaultValue().ToString(), "2");

    const boost::shared_ptr<ICIMMethodDecl> restart = leaf->GetMethodDecl("Restart", TContextMap());
    ASSERT_TRUE(restart);
    // The override in A_Leaf makes it the origin of Restart, yet the method keeps the Description
    // from A_Base, which the override does not give again.
    EXPECT_EQ(restart->GetClassOrigin(), "A_Leaf");
    EXPECT_EQ(restart->GetQualifier("Description", TContextMap())->GetValue().ToString(), "restarts");
    const boost::shared_ptr<ICIMPropertyDecl> target = restart->GetParameter("Target", TContextMap());
    ASSERT_TRUE(target);
    EXPECT_EQ(target->GetReferenceClass(), "A_Base");
    EXPECT_TRUE(restart->GetParameter("Log", TContextMap())->GetDefaultValue().IsArray());
    // A_Sub does not override Restart, so there it is still the inherited method of A_Base. The
    // override further down must not change what the class in between shows.
    const boost::shared_ptr<ICIMMethodDecl> inherited =
        repository->GetClass("A_Sub", TContextMap())->GetMethodDecl("Restart", TContextMap());
    EXPECT_EQ(inherited->GetClassOrigin(), "A_Base");
    EXPECT_TRUE(inherited->IsPropagated());
}

// A class document's member elements, one a line, as "NAME from ORIGIN".
std::vector<std::string> MemberLines(const std::string& document, std::vector<std::string>* lines = nullptr)
{
    // Reads one attribute's value from a line. The space before the name keeps it from matching
    // the end of a longer one. The 3 stands for that space, the equals sign and the opening quote:
    // for NAME it steps over the 7 characters of ' NAME="'. The attribute has to be on the line.
    const auto attribute = [](const std::string& line, const std::string& name) {
        const std::size_t start = line.find(" " + name + "=\"") + name.size() + 3;
        return line.substr(start, line.find('"', start) - start);
    };
    std::vector<std::string> members;
    std::size_t at = 0;
    for (std::size_t end; (end = document.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = document.substr(at, end - at);
        // rfind with position 0 tests whether the line starts with the text. "<PROPERTY" also
        // takes in "<PROPERTY.ARRAY" and "<PROPERTY.REFERENCE", so the three kinds of property are
        // listed in the order they are written.
        if (line.rfind("<PROPERTY", 0) == 0 || line.rfind("<METHOD", 0) == 0) {
            members.push_back(attribute(line, "NAME") + " from " + attribute(line, "CLASSORIGIN"));
            // A caller that wants to compare the bytes, not just the names, passes a vector and
            // gets the complete lines as well.
            if (lines != nullptr) {
                lines->push_back(line);
            }
        }
    }
    return members;
}

// An inherited element is written once and copied into every later class
// that shows it: the copies must land whole and in place, whatever was
// copied or first written before them in the same document.
TEST(TMofCompilerTest, InheritedElementsAreTheSameBytesInEverySubclass)
{
    const MofRun run = MofRun::WithQualifiers(R"(
class T_G { [Description("g")] string G1; string G2; uint32 MG(); };
class T_P : T_G { [Override("G2"), Description("p's")] string G2; string P1; uint32 MP(); };
class T_C : T_P { string C1; uint32 MC([In] uint8 Level); };
class T_D : T_C { };
class T_E : T_D { string E1; };
class T_S : T_P { uint32 MS(); };
)");
    ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
    struct TExpected {
        const char* fClass;
        std::vector<std::string> fMembers;
    };
    // Properties come before methods, and in each group a class's own members stand before those
    // of its superclass in the superclass's order. G2 comes from T_P, where it is overridden, so
    // the G2 of T_G is gone and G1 is what remains from there. T_D adds nothing and shows the same
    // list as T_C.
    const TExpected expected[] = {
        {"T_C",
         {"C1 from T_C", "G2 from T_P", "P1 from T_P", "G1 from T_G", "MC from T_C", "MP from T_P", "MG from T_G"}},
        {"T_D",
         {"C1 from T_C", "G2 from T_P", "P1 from T_P", "G1 from T_G", "MC from T_C", "MP from T_P", "MG from T_G"}},
        {"T_E",
         {"E1 from T_E", "C1 from T_C", "G2 from T_P", "P1 from T_P", "G1 from T_G", "MC from T_C", "MP from T_P",
          "MG from T_G"}},
        {"T_S", {"G2 from T_P", "P1 from T_P", "G1 from T_G", "MS from T_S", "MP from T_P", "MG from T_G"}},
    };
    for (const TExpected& test : expected) {
        SCOPED_TRACE(test.fClass);
        EXPECT_EQ(MemberLines(run.Text(std::string(test.fClass) + ".xml")), test.fMembers);
    }
    // T_D is the first to show C1 and MC propagated, MC behind copied elements; T_E copies them from it.
    std::vector<std::string> inD;
    std::vector<std::string> inE;
    MemberLines(run.Text("T_D.xml"), &inD);
    MemberLines(run.Text("T_E.xml"), &inE);
    // T_E adds the single member E1, which comes first. Without it, the remaining lines must equal
    // those of T_D byte for byte, so the vectors are compared from the second line on.
    ASSERT_EQ(inE.size(), inD.size() + 1);
    EXPECT_EQ(std::vector<std::string>(inE.begin() + 1, inE.end()), inD);
    // Index 4 is MC, after C1, G2, P1 and G1. Its parameter stands on the same line as the method,
    // which shows that the copy took in the nested elements and not just the opening tag.
    EXPECT_NE(inD[4].find("PROPAGATED=\"true\"><PARAMETER NAME=\"Level\" TYPE=\"uint8\">"), std::string::npos)
        << inD[4];
    // Loading the documents as well shows that the copied elements are understood, not merely
    // equal as text.
    const boost::shared_ptr<ICIMNamespace> repository = Load(run);
    EXPECT_TRUE(repository->GetClass("T_E", TContextMap())->GetMethodDecl("MC", TContextMap())->IsPropagated());
}

// Qualifiers are kept in blocks of about a thousand: lists that cross from
// one block to the next, and one longer than a block, stay whole and in order.
TEST(TMofCompilerTest, LongQualifierListsStayWholeAndInOrder)
{
    const int kLong = 2500;
    std::string mof;
    std::string longList;
    for (int i = 0; i < kLong; ++i) {
        mof += "Qualifier Q" + std::to_string(i) + " : uint32 = null, Scope(any);\n";
        longList += (i == 0 ? "" : ", ") + std::string("Q") + std::to_string(i) + "(" + std::to_string(i) + ")";
    }
    // Short lists to the edge of a block, then the long one across it.
    for (int i = 0; i < 700; ++i) {
        mof += "[Q1(1), Q2(2)] class T_Short" + std::to_string(i) + " { [Q3(3)] uint8 P; };\n";
    }
    mof += "[" + longList + "] class T_Long { };\n";
    const MofRun run({{"main.mof", mof}});
    ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
    const std::string text = run.Text("T_Long.xml");
    std::size_t at = 0;
    for (int i = 0; i < kLong; ++i) {
        const std::string qualifier = "<QUALIFIER NAME=\"Q" + std::to_string(i) + "\" TYPE=\"uint32\"><VALUE>" +
                                      std::to_string(i) + "</VALUE></QUALIFIER>";
        // Each search starts where the last one matched, so a qualifier out of order is not found.
        // The text searched for is the whole element: the closing quote after the name keeps Q1
        // from matching Q10, and the value shows that name and value still belong together.
        at = text.find(qualifier, at);
        ASSERT_NE(at, std::string::npos) << qualifier;
    }
    // The last short list lies just before the long one, and must not have been changed when the
    // long list was stored.
    EXPECT_NE(run.Text("T_Short699.xml").find("<QUALIFIER NAME=\"Q3\" TYPE=\"uint32\"><VALUE>3</VALUE>"),
              std::string::npos);
}

// Properties, methods and parameters are kept in blocks as qualifiers are,
// and so are a class's lists of its own and inherited members: lists that
// cross from one block to the next, or are longer than a block, stay whole
// and in order, in the class and its subclasses; a subclass's list made
// while its superclass's is read from another block, and a class after the
// longest, show what they inherit.
TEST(TMofCompilerTest, LongMemberListsStayWholeAndInOrder)
{
    const int kLong = 2500;
    std::string mof;
    // Each of these classes has one property, one method and one parameter, so the stores for the
    // three kinds are partly filled before the long lists begin.
    for (int i = 0; i < 700; ++i) {
        mof += "class T_Short" + std::to_string(i) + " { uint8 P; uint8 M(uint8 A); };\n";
    }
    std::string properties;
    std::string parameters;
    std::string ownProperties;
    for (int i = 0; i < kLong; ++i) {
        properties += "uint32 P" + std::to_string(i) + ";\n";
        parameters += (i == 0 ? "" : ", ") + std::string("uint16 A") + std::to_string(i);
        ownProperties += "uint32 Q" + std::to_string(i) + ";\n";
    }
    std::string methods;
    for (int i = 0; i < kLong; ++i) {
        methods += "uint8 M" + std::to_string(i) + "();\n";
    }
    // Wide is declared before the numbered methods, so its parameters are written ahead of M0. The
    // searches below depend on this order.
    mof += "class T_Long {\n" + properties + "uint8 Wide(" + parameters + ");\n" + methods + "};\n";
    mof += "class T_LongSub : T_Long { };\n";
    // This class adds 2500 properties of its own to 2500 inherited ones, so its list is made while
    // the superclass's equally long list is being read.
    mof += "class T_LongSubSub : T_LongSub {\n" + ownProperties + "};\n";
    mof += "class T_After : T_Short0 { };\n";
    const MofRun run({{"main.mof", mof}});
    ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
    for (const char* file : {"T_Long.xml", "T_LongSub.xml", "T_LongSubSub.xml"}) {
        const std::string text = run.Text(file);
        // One position runs through all the loops below, which proves the order of the groups as
        // well as the order inside them: own properties, inherited properties, the parameters of
        // Wide, then the numbered methods.
        std::size_t at = 0;
        const bool own = std::string(file) == "T_LongSubSub.xml";
        // Only T_LongSubSub declares Q properties. For the other two files the condition is false
        // at once and the loop does not run.
        for (int i = 0; own && i < kLong; ++i) {
            at = text.find("<PROPERTY NAME=\"Q" + std::to_string(i) + "\"", at);
            ASSERT_NE(at, std::string::npos) << file << " Q" << i;
        }
        for (int i = 0; i < kLong; ++i) {
            at = text.find("<PROPERTY NAME=\"P" + std::to_string(i) + "\"", at);
            ASSERT_NE(at, std::string::npos) << file << " P" << i;
        }
        for (int i = 0; i < kLong; ++i) {
            at = text.find("<PARAMETER NAME=\"A" + std::to_string(i) + "\"", at);
            ASSERT_NE(at, std::string::npos) << file << " A" << i;
        }
        for (int i = 0; i < kLong; ++i) {
            at = text.find("<METHOD NAME=\"M" + std::to_string(i) + "\"", at);
            ASSERT_NE(at, std::string::npos) << file << " M" << i;
        }
    }
    EXPECT_NE(run.Text("T_Short699.xml").find("<PARAMETER NAME=\"A\""), std::string::npos);
    // T_After is declared last but inherits from the first class parsed, so its members have to be
    // fetched from the far end of the store, after the longest lists have been added.
    const std::string after = run.Text("T_After.xml");
    EXPECT_NE(after.find("<PROPERTY NAME=\"P\" TYPE=\"uint8\" CLASSORIGIN=\"T_Short0\" PROPAGATED=\"true\""),
              std::string::npos)
        << after;
    EXPECT_NE(after.find("<METHOD NAME=\"M\""), std::string::npos) << after;
}

// Names are kept in blocks of 64 KB in the order parsed: class, superclass,
// reference class and member names that cross from one block to the next,
// and one longer than a block, show whole wherever they are written; a
// qualifier spelled otherwise than declared shows as declared.
TEST(TMofCompilerTest, NamesStayWholeAcrossTheBlocksTheyAreKeptIn)
{
    // Makes a name of an exact length: name("T_", 7, 12) is "T_7_" followed by eight n. The number
    // near the front keeps names distinct whatever their length, as long as the size leaves room
    // for it.
    const auto name = [](const char* prefix, int i, std::size_t size) {
        std::string text = prefix + std::to_string(i) + "_";
        text.resize(size, 'n');
        return text;
    };
    const int kClasses = 1500;
    std::vector<std::string> classes;
    std::string mof = "Qualifier Q_Mark : boolean = false, Scope(any);\n";
    for (int i = 0; i < kClasses; ++i) {
        // Lengths run from 90 to 102 characters, so that block borders fall at different places
        // within names. Class 700 gets 70000 characters, more than the 65536 of a 64 KB block.
        classes.push_back(name("T_", i, i == 700 ? 70000 : 90 + i % 13));
        // Odd classes derive from the even class before them, and each class but the first has a
        // reference to its predecessor. A long name is thus written as class, superclass,
        // reference class and origin. The qualifier is spelled q_mARK on purpose; the output has
        // to show Q_Mark.
        mof += "[q_mARK] class " + classes[i] + (i % 2 == 1 ? " : " + classes[i - 1] : "") + " {\n  " +
               (i == 0 ? "string" : classes[i - 1] + " REF") + " " + name("P", i, 80) + ";\n};\n";
    }
    const MofRun run({{"main.mof", mof}});
    ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
    for (int i = 1; i < kClasses; ++i) {
        const std::string text = run.Text(classes[i] + ".xml");
        const std::string& previous = classes[i - 1];
        EXPECT_NE(text.find("<CLASS NAME=\"" + classes[i] + "\""), std::string::npos) << i;
        // Compares two truth values, so it also fails if an even class, which has no superclass,
        // shows one.
        EXPECT_EQ(text.find("SUPERCLASS=\"" + previous + "\"") != std::string::npos, i % 2 == 1) << i;
        EXPECT_NE(text.find("<QUALIFIER NAME=\"Q_Mark\""), std::string::npos) << i;
        const std::string own = "<PROPERTY.REFERENCE NAME=\"" + name("P", i, 80) + "\" REFERENCECLASS=\"" + previous +
                                "\" CLASSORIGIN=\"" + classes[i] + "\"";
        EXPECT_NE(text.find(own), std::string::npos) << i;
        // An odd class inherits the reference of its superclass: class 3 shows P2, which refers to
        // class 1 and originates in class 2. Class 1 is left out because the property it inherits
        // from class 0 is a string, not a reference.
        if (i % 2 == 1 && i > 1) {
            EXPECT_NE(text.find(name("P", i - 1, 80) + "\" REFERENCECLASS=\"" + classes[i - 2] + "\" CLASSORIGIN=\"" +
                                previous + "\" PROPAGATED=\"true\""),
                      std::string::npos)
                << i;
        }
    }
}

// Value texts are kept in the blocks names are kept in, in the order
// parsed: strings and string arrays that cross from one block to the next,
// and some longer than a block, show whole, whether the parser converted
// them (declared before) or the resolver did (declared after), joined and
// with escapes or not, one joined from a thousand pieces.
TEST(TMofCompilerTest, ValuesStayWholeAcrossTheBlocksTheyAreKeptIn)
{
    const auto text = [](const char* prefix, int i, std::size_t size) {
        std::string value = prefix + std::to_string(i) + "_";
        value.resize(size, 'v');
        return value;
    };
    // Joins elements with the given brackets and separator. The same list can so be written once
    // as MOF and once as the CIM-XML expected for it.
    const auto array = [](const std::vector<std::string>& elements, const char* open, const char* separator,
                          const char* close) {
        std::string joined = open;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            joined += (i == 0 ? "" : separator) + elements[i];
        }
        return joined + close;
    };
    const int kClasses = 300;
    std::string mof = "Qualifier Description : string = null, Scope(any);\n"
                      "Qualifier Tags : string[], Scope(any);\n";
    std::vector<std::string> expected(kClasses);
    for (int i = 0; i < kClasses; ++i) {
        // Most descriptions have 150 to 186 characters. Those of classes 100 and 150 are longer
        // than a 64 KB block, the first as a single literal and the second, on the property,
        // joined from many.
        const std::string description = text("D", i, i == 100 ? 70000 : i == 150 ? 100000 : 150 + i % 37);
        // Pieces of a hundred bytes for the long one, else two.
        std::string pieces;
        // Each round closes the literal before it and opens the next. For class 150 the 99980
        // characters after the first 20 make 1000 pieces; for the others the step is the full
        // length, so the loop runs once and takes the rest.
        for (std::size_t at = 20; at < description.size(); at += i == 150 ? 100 : description.size()) {
            pieces += "\" \"" + description.substr(at, i == 150 ? 100 : std::string::npos);
        }
        std::vector<std::string> tags;
        for (int j = 0; j < 3; ++j) {
            // In class 200 each tag has 30000 characters, which fits in a block, while the three
            // together do not.
            tags.push_back(text("T", j, i == 200 ? 30000 : 40 + (i + j) % 29));
        }
        const std::string late = text("L", i, i == 250 ? 66000 : 100 + i % 17);
        const std::string fallback = text("F", i, 60 + i % 7);
        // Late and LateTags are used here but declared at the end of the text, so their type is
        // not yet known when they are parsed. Description and Tags are declared at the top. The
        // property repeats the description with an escaped line end after its first 20 characters.
        mof += "[Description(\"" + description + "\"), Tags" + array(tags, "{\"", "\", \"", "\"}") + ", Late(\"" +
               late + "\"), LateTags" + array(tags, "{\"", "\", \"", "\"}") + "]\nclass V_" + std::to_string(i) +
               " {\n  [Description(\"" + description.substr(0, 20) + "\" \"\\n" + pieces + "\")] string P = \"" +
               fallback + "\";\n  string Q[] = " + array(tags, "{\"", "\", \"", "\"}") + ";\n};\n";
        const std::string values = array(tags, "<VALUE.ARRAY><VALUE>", "</VALUE><VALUE>", "</VALUE></VALUE.ARRAY>");
        // Holds the seven values in the order the document must show them, separated by bars,
        // which occur in none of the values. The escaped line end of the property's description is
        // expected as "&#10;".
        expected[i] = "<VALUE>" + description + "</VALUE>|" + values + "|<VALUE>" + late + "</VALUE>|" + values +
                      "|<VALUE>" + description.substr(0, 20) + "&#10;" + description.substr(20) + "</VALUE>|<VALUE>" +
                      fallback + "</VALUE>|" + values;
    }
    mof += "Qualifier Late : string, Scope(any);\nQualifier LateTags : string[], Scope(any);\n";
    const MofRun run({{"main.mof", mof}});
    ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
    for (int i = 0; i < kClasses; ++i) {
        const std::string document = run.Text("V_" + std::to_string(i) + ".xml");
        std::size_t from = 0;
        // Splits the expected text at the bars. After the last value find returns npos, which min
        // cuts to the size of the text, and the next start then lies beyond it and ends the loop.
        for (std::size_t start = 0, end = 0; start < expected[i].size(); start = end + 1) {
            end = std::min(expected[i].find('|', start), expected[i].size());
            const std::string value = expected[i].substr(start, end - start);
            // The tag list is expected three times, with other values in between. Since the search
            // goes on from the last match, each of those expectations has to find a later copy,
            // not the same one again.
            from = document.find(value, from);
            ASSERT_NE(from, std::string::npos) << "class " << i << ": " << value.substr(0, 40);
        }
    }
}

// A qualifier given without a value takes its declaration's default: the
// same texts in every one of many qualifiers, each written whole, and an
// equal value given where the default is DisableOverride overrides nothing.
TEST(TMofCompilerTest, ADeclarationsDefaultGoesWholeIntoEveryQualifierWithoutAValue)
{
    const std::string unit(100, 'u');
    const std::string decls = "Qualifier Units : string = \"" + unit +
                              "\", Scope(any);\n"
                              "Qualifier Codes : uint32[] = {1, 22, 333}, Scope(any), Flavor(DisableOverride);\n"
                              "Qualifier Mode : uint16 = 7, Scope(any), Flavor(DisableOverride);\n";
    const int kProperties = 300;
    std::string base = "class D_Base {\n";
    for (int i = 0; i < kProperties; ++i) {
        base += "  [Units, Codes, Mode] uint32 P" + std::to_string(i) + ";\n";
    }
    base += "};\n";
    // P5 is declared again with the values it would inherit anyway. It gives no Units, so that one
    // has to come down from D_Base.
    const std::string sub = "class D_Sub : D_Base {\n  [Codes {1, 22, 333}, Mode (7)] uint32 P5;\n};\n";
    const MofRun run({{"main.mof", decls + base + sub}});
    ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
    const std::string values[] = {"<VALUE>" + unit + "</VALUE>",
                                  "<VALUE.ARRAY><VALUE>1</VALUE><VALUE>22</VALUE><VALUE>333</VALUE></VALUE.ARRAY>",
                                  "<VALUE>7</VALUE>"};
    for (const char* file : {"D_Base.xml", "D_Sub.xml"}) {
        const std::string document = run.Text(file);
        for (const std::string& value : values) {
            std::size_t count = 0;
            // Counts the occurrences: 300 properties must show 300 copies in both documents. In
            // D_Sub the new P5 takes the place of the inherited one, so the count stays the same.
            for (std::size_t at = document.find(value); at != std::string::npos; at = document.find(value, at + 1)) {
                ++count;
            }
            EXPECT_EQ(count, static_cast<std::size_t>(kProperties)) << file << ": " << value.substr(0, 30);
        }
    }
    const MofRun changed({{"main.mof", decls + base + "class D_Sub : D_Base {\n  [Codes {1, 22}] uint32 P5;\n};\n"}});
    ASSERT_EQ(changed.fMessages.size(), 1u) << testing::PrintToString(changed.fMessages);
    EXPECT_NE(changed.fMessages[0].find("qualifier Codes of property D_Sub.P5 overrides an inherited value that is "
                                        "DisableOverride ({1, 22, 333} at main.mof:10:"),
              std::string::npos)
        << changed.fMessages[0];
}

TEST(TMofCompilerTest, ClassQualifiersGoToSubclassesByTheirFlavor)
{
    const MofRun run = MofRun::WithQualifiers(kHierarchy);
    const std::string sub = run.Text("A_Sub.xml");
    // Description goes down, marked propagated; Abstract and Version are Restricted.
    EXPECT_NE(sub.find("<QUALIFIER NAME=\"Description\" TYPE=\"string\" PROPAGATED=\"true\" TRANSLATABLE=\"true\">"
                       "<VALUE>the base</VALUE>"),
              std::string::npos)
        << sub;
    // These two look for absence, which an empty document would satisfy too; the Description found
    // above shows that A_Sub.xml was written.
    EXPECT_EQ(sub.find("\"Abstract\""), std::string::npos);
    EXPECT_EQ(sub.find("\"Version\""), std::string::npos);
    const std::string base = run.Text("A_Base.xml");
    // Flavors are written only where they depart from the usual: Restricted shows as
    // TOSUBCLASS="false" and DisableOverride as OVERRIDABLE="false", while EnableOverride and
    // ToSubclass leave no attribute.
    EXPECT_NE(base.find("<QUALIFIER NAME=\"Abstract\" TYPE=\"boolean\" TOSUBCLASS=\"false\"><VALUE>true</VALUE>"),
              std::string::npos);
    EXPECT_NE(base.find("<QUALIFIER NAME=\"Key\" TYPE=\"boolean\" OVERRIDABLE=\"false\"><VALUE>true</VALUE>"),
              std::string::npos);
}

TEST(TMofCompilerTest, QualifiersOfOneDeclarationShowEachTheirOwnFlavorAndMark)
{
    // The first Description written is Restricted, later ones have the
    // declaration's flavor or switch off another part of it.
    const MofRun run = MofRun::WithQualifiers("class A_First {\n  [Description(\"r\") : Restricted] string P;\n};\n"
                                              "[Description(\"c\")] class A_Tags {\n"
                                              "  [Description(\"p\")] string P1;\n"
                                              "  [Description(\"d\") : DisableOverride] string P2;\n"
                                              "  [Description(\"r2\") : Restricted] string P3;\n};\n"
                                              "class A_TagsSub : A_Tags {\n};\n");
    ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
    const std::string start = "<QUALIFIER NAME=\"Description\" TYPE=\"string\"";
    // Lists, per file, what must follow the start of each Description in document order. A flavor
    // written at the use changes its own part and leaves the rest as declared, which is why the
    // Restricted ones are still translatable. A_TagsSub has three entries and not four, because
    // the Restricted "r2" does not go down.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"A_First.xml", {" TOSUBCLASS=\"false\" TRANSLATABLE=\"true\"><VALUE>r<"}},
        {"A_Tags.xml",
         {" TRANSLATABLE=\"true\"><VALUE>c<", " TRANSLATABLE=\"true\"><VALUE>p<",
          " OVERRIDABLE=\"false\" TRANSLATABLE=\"true\"><VALUE>d<",
          " TOSUBCLASS=\"false\" TRANSLATABLE=\"true\"><VALUE>r2<"}},
        {"A_TagsSub.xml",
         {" PROPAGATED=\"true\" TRANSLATABLE=\"true\"><VALUE>c<",
          " PROPAGATED=\"true\" TRANSLATABLE=\"true\"><VALUE>p<",
          " PROPAGATED=\"true\" OVERRIDABLE=\"false\" TRANSLATABLE=\"true\"><VALUE>d<"}},
    };
    for (const auto& file : expected) {
        const std::string text = run.Text(file.first);
        std::size_t at = 0;
        std::size_t count = 0;
        for (const std::string& rest : file.second) {
            at = text.find(start + rest, at);
            ASSERT_NE(at, std::string::npos) << file.first << ": " << rest << "\n" << text;
        }
        // The loop above proves that the expected qualifiers are there and in order. This count
        // proves that there are no others, such as a Restricted one that was propagated after all.
        for (at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
            ++count;
        }
        EXPECT_EQ(count, file.second.size()) << file.first << "\n" << text;
    }
}

TEST(TMofCompilerTest, FilesComeInLoadOrderEachValidCimXml)
{
    // The subclass is declared before its superclass; the instances are in two MOF files.
    const MofRun run({{"main.mof", std::string(test::kQualifierDecls) +
                                       "class A_Sub : A_Base {\n};\nclass A_Base {\n  [Key] string Name;\n};\n"
                                       "instance of A_Base {\n  Name = \"b\";\n};\n#pragma include (\"more.mof\")\n"},
                      {"more.mof", "instance of A_Sub {\n  Name = \"s\";\n};\n"}});
    ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
    // A_Base comes before A_Sub although it is declared after it, because a class can be loaded
    // only when its superclass is there. Instances follow the classes, in one file per MOF file,
    // named after it: more.mof gives more-instances.xml.
    EXPECT_EQ(run.Names(), (std::vector<std::string>{"qualifiers.xml", "A_Base.xml", "A_Sub.xml", "main-instances.xml",
                                                     "more-instances.xml"}));
    // Without the validator the order has still been checked, so the test returns as passed and is
    // not marked as skipped.
    if (!test::XmlValidation::IsAvailable()) {
        return;
    }
    for (const auto& file : run.fFiles) {
        SCOPED_TRACE(file.fName);
        EXPECT_EQ(test::XmlValidation::Validate(file.fDocument.ToString()), "");
    }
}

struct TLiteralCase {
    const char* fWhat;
    const char* fProperty; // a property declaration with its default
    const char* fValue;    // what the CIM-XML holds for it
};

// The number forms work out as 0x1F = 31, -0x10 = -16, 101b = 5, 017 = 15 and 11b = 3. In the
// first case \x41 is A and \X263a becomes the three UTF-8 bytes of U+263A. XML 1.0 cannot hold a
// form feed or a backspace, so both come out as U+FFFD. The null case expects the property element
// to close with no VALUE in it.
const TLiteralCase kLiterals[] = {
    {"strings concatenated, every escape", R"(string S = "a" "b\x41\X263a\t\n\r\f\b\"\'\\<&";)",
     "<VALUE>abA\xE2\x98\xBA&#9;&#10;&#13;\xEF\xBF\xBD\xEF\xBF\xBD&quot;&apos;\\&lt;&amp;</VALUE>"},
    {"char16", "char16 C = 'x';", "<VALUE>x</VALUE>"},
    {"char16 escape", "char16 C = '\\x41';", "<VALUE>A</VALUE>"},
    {"decimal", "sint32 D = -42;", "<VALUE>-42</VALUE>"},
    {"hexadecimal", "uint32 H = 0x1F;", "<VALUE>31</VALUE>"},
    {"negative hexadecimal", "sint8 H = -0x10;", "<VALUE>-16</VALUE>"},
    {"binary", "uint8 B = 101b;", "<VALUE>5</VALUE>"},
    {"octal", "uint16 O = 017;", "<VALUE>15</VALUE>"},
    {"real", "real64 R = -1.5;", "<VALUE>-1.5</VALUE>"},
    {"an integer for a real", "real32 R = 3;", "<VALUE>3</VALUE>"},
    {"booleans in any case", "boolean T = True;", "<VALUE>true</VALUE>"},
    {"datetime", "datetime T = \"20260101120000.000000+000\";", "<VALUE>20260101120000.000000+000</VALUE>"},
    {"an array", "uint8 A[] = {1, 0x2, 11b};",
     "<VALUE.ARRAY><VALUE>1</VALUE><VALUE>2</VALUE><VALUE>3</VALUE></VALUE.ARRAY>"},
    {"a fixed array", "string F[2] = {\"a\", \"b\"};",
     "ARRAYSIZE=\"2\" CLASSORIGIN=\"A_V\"><VALUE.ARRAY><VALUE>a</VALUE><VALUE>b</VALUE></VALUE.ARRAY>"},
    {"an empty array", "string E[] = {};", "<VALUE.ARRAY></VALUE.ARRAY>"},
    {"null", "string N = NULL;", "CLASSORIGIN=\"A_V\"></PROPERTY>"},
};

TEST(TMofCompilerTest, EveryLiteralFormBecomesItsCimXmlValue)
{
    // Each literal gets a compile of its own, so one that is rejected is named by the trace. The
    // class must be called A_V, because two of the expected texts contain it as CLASSORIGIN.
    for (const TLiteralCase& test : kLiterals) {
        SCOPED_TRACE(test.fWhat);
        const MofRun run = MofRun::WithQualifiers("class A_V {\n  " + std::string(test.fProperty) + "\n};\n");
        ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
        const std::string text = run.Text("A_V.xml");
        EXPECT_NE(text.find(test.fValue), std::string::npos) << text;
    }
}

// Unlike the literal cases, this holds std::string, because two of the cases are built at run
// time. fElements leaves out the surrounding VALUE.ARRAY, which the test adds.
struct TStringArrayCase {
    std::string fWhat;
    std::string fValue;    // a ValueMap qualifier's array as written
    std::string fElements; // the CIM-XML values of its elements
};

// Long ones first, so that the short ones come after them in the buffers
// the parser keeps from one array to the next.
std::vector<TStringArrayCase> StringArrayCases()
{
    const std::string longer(70000, 'L'); // longer than a block of the store
    std::string many = "{";
    std::string manyValues;
    // Writes the same 3000 numbers twice, as quoted MOF elements and as CIM-XML values. The
    // closing brace of the MOF array is added where the case is listed.
    for (int i = 0; i < 3000; ++i) {
        many += (i == 0 ? "\"" : ", \"") + std::to_string(i) + "\"";
        manyValues += "<VALUE>" + std::to_string(i) + "</VALUE>";
    }
    return {
        {"an element longer than a block between short ones", "{\"a\", \"" + longer + "\", \"b\"}",
         "<VALUE>a</VALUE><VALUE>" + longer + "</VALUE><VALUE>b</VALUE>"},
        {"more elements than a block holds", many + "}", manyValues},
        {"elements without escapes", R"({"0", "1", ".."})", "<VALUE>0</VALUE><VALUE>1</VALUE><VALUE>..</VALUE>"},
        {"elements with escapes", R"({"a\tb", "\x41", "q\"x\\"})",
         "<VALUE>a&#9;b</VALUE><VALUE>A</VALUE><VALUE>q&quot;x\\</VALUE>"},
        {"elements joined from adjacent strings, with escapes and without", R"({"a" "b", "c" "\n" "d", "e\x41" "f"})",
         "<VALUE>ab</VALUE><VALUE>c&#10;d</VALUE><VALUE>eAf</VALUE>"},
        {"empty elements, one joined", R"({"", "" "", "x" ""})", "<VALUE></VALUE><VALUE></VALUE><VALUE>x</VALUE>"},
        {"one element", R"({"one"})", "<VALUE>one</VALUE>"},
        {"no element", "{}", ""},
    };
}

// A string array qualifier's elements are decoded by the parser straight
// into the value: every case a class of one compile, one after another.
TEST(TMofCompilerTest, StringArrayQualifiersKeepEveryElementWhole)
{
    const std::vector<TStringArrayCase> cases = StringArrayCases();
    std::string mof;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The class number is the index of the case, which is how the loop below finds the
        // document for each one.
        mof += "class A_S" + std::to_string(i) + " {\n  [ValueMap " + cases[i].fValue + "] string P;\n};\n";
    }
    const MofRun run = MofRun::WithQualifiers(mof);
    ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].fWhat);
        const std::string text = run.Text("A_S" + std::to_string(i) + ".xml");
        // The expected text reaches from the opening tag to the closing one, so an extra element
        // left in a buffer by an earlier array would fail the match. For the case without elements
        // it is an empty VALUE.ARRAY.
        const std::string expected = "<QUALIFIER NAME=\"ValueMap\" TYPE=\"string\"><VALUE.ARRAY>" + cases[i].fElements +
                                     "</VALUE.ARRAY></QUALIFIER>";
        // The message is cut to 400 characters because one of the documents holds an element of
        // 70000.
        EXPECT_NE(text.find(expected), std::string::npos) << text.substr(0, 400);
    }
}

// The writer copies text sixteen bytes at a time (a shorter one of eight
// or more as two overlapping halves) while it looks for what to escape:
// each length around those steps, with a byte to escape at each
// place in it (or none), comes out as the host program's writer escapes it.
TEST(TMofCompilerTest, TextIsEscapedWhereverItsSpecialBytesFall)
{
    // The first of each pair is the text itself, the second how it is written inside a MOF string.
    // Quotes and the line end need a backslash there, the others do not. The last one is a
    // two-byte UTF-8 character, which has to pass unchanged.
    const std::vector<std::pair<std::string, std::string>> specials = {
        {"&", "&"}, {"<", "<"}, {">", ">"}, {"\"", "\\\""}, {"'", "\\'"}, {"\n", "\\n"}, {"\xC3\xA9", "\xC3\xA9"}};
    std::string mof = "class A_T {\n";
    std::vector<std::string> expected;
    // Lengths 1 to 40 cover texts below eight bytes, from eight to fifteen, sixteen, and more than
    // two full steps with a rest. In the round where the position equals the size, nothing is
    // replaced.
    for (std::size_t size = 1; size <= 40; ++size) {
        for (std::size_t at = 0; at <= size; ++at) {
            // Takes the specials in turn, so that neighbouring lengths and places get different
            // ones. For size 16 and position 3 the index is 19 % 7 = 5, the line end. The name
            // P16_3 then tells which combination a property holds.
            const auto& special = specials[(size + at) % specials.size()];
            std::string text;
            for (std::size_t i = 0; i < size; ++i) {
                text += static_cast<char>('a' + i % 26);
            }
            std::string written = text;
            // The text and its MOF spelling are changed together at the same place. The
            // replacements may be longer than one byte, so both start from equal copies and
            // neither is derived from the other afterwards.
            if (at < size) {
                text.replace(at, 1, special.first);
                written.replace(at, 1, special.second);
            }
            mof += "  string P" + std::to_string(size) + "_" + std::to_string(at) + " = \"" + written + "\";\n";
            // TCimXmlWriter serves as the reference here: the compiler's own writer has to agree
            // with it, so the expected escapes are not spelled out a second time.
            expected.push_back("<VALUE>" + TCimXmlWriter::Escape(text) + "</VALUE>");
        }
    }
    const MofRun run = MofRun::WithQualifiers(mof + "};\n");
    ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
    const std::string document = run.Text("A_T.xml");
    for (const std::string& value : expected) {
        EXPECT_NE(document.find(value), std::string::npos) << value;
    }
}

TEST(TMofCompilerTest, InstancesReferToAliasesAndObjectPaths)
{
    // The link uses the alias $first before the instance that defines it, so aliases have to be
    // settled after the whole text is read. The other end is given as a full object path, whose
    // target no instance here declares.
    const MofRun run = MofRun::WithQualifiers(R"(
class A_X {
    [Key] string Name;
    uint8 Size;
};
[Association] class A_Link {
    [Key] A_X REF One;
    [Key] A_X REF Two;
};
instance of A_Link {
    One = $first;
    Two = "//host.example/root/x:A_X.Name=\"second\"";
};
instance of A_X as $first {
    Name = "first";
    Size = 0x10;
};
)");
    ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
    const boost::shared_ptr<ICIMNamespace> repository = Load(run);
    // The link is looked up by its keys, so it is found only if both references were stored in
    // this form: the alias replaced by the path of its instance, and the host and namespace taken
    // off the second path.
    TCIMReference link("A_Link");
    link.AddKeyBinding("One", TCIMValue::FromText(TCIMValue::TCIMType::kReference, "A_X.Name=\"first\""));
    link.AddKeyBinding("Two", TCIMValue::FromText(TCIMValue::TCIMType::kReference, "A_X.Name=\"second\""));
    const boost::shared_ptr<ICIMInstance> instance = repository->GetInstance(link, TContextMap());
    ASSERT_TRUE(instance) << run.Text("main-instances.xml");
    TCIMReference first("A_X");
    first.AddKeyBinding("Name", TCIMValue("first"));
    // Size is written as 0x10 in the MOF and must read back as 16.
    EXPECT_EQ(repository->GetInstance(first, TContextMap())->GetProperty("Size")->GetValue().ToString(), "16");
}

TEST(TMofCompilerTest, QualifierDeclarationsKeepTypeScopeFlavorAndDefault)
{
    const MofRun run(std::map<std::string, std::string>{
        {"main.mof", "Qualifier Tags : string[3] = {\"a\"}, Scope(class, reference), "
                     "Flavor(DisableOverride, Restricted, Translatable);\n"}});
    ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
    const boost::shared_ptr<ICIMQualifierDecl> decl = Load(run)->GetQualifierDecl("Tags", TContextMap());
    ASSERT_TRUE(decl);
    // Scope and flavor are compared for equality, so a bit too many fails as well. DisableOverride
    // and Restricted show as cleared bits, which leaves translatable as the one flavor set.
    EXPECT_EQ(decl->GetScope(), ICIMQualifierDecl::kScopeClass | ICIMQualifierDecl::kScopeReference);
    EXPECT_EQ(decl->GetFlavor(), ICIMQualifierDecl::kFlavorTranslatable);
    // The fixed size is checked in the written text; the loaded declaration is asked just for its
    // type and whether it is an array.
    EXPECT_NE(run.Text("qualifiers.xml").find("ISARRAY=\"true\" ARRAYSIZE=\"3\""), std::string::npos);
    EXPECT_EQ(decl->GetDefaultValue().GetType(), TCIMValue::TCIMType::kString);
    EXPECT_TRUE(decl->GetDefaultValue().IsArray());
}

// Found by reading the resolver: the message of an overridden DisableOverride array.
TEST(TMofCompilerTest, AnOverriddenDisableOverrideArrayIsShownInBraces)
{
    const MofRun run(std::map<std::string, std::string>{
        {"main.mof", "Qualifier Tags : string[], Scope(class), Flavor(DisableOverride);\n"
                     "[Tags {\"a\", \"b\"}] class A_X {\n};\n[Tags {\"c\"}] class A_Y : A_X {\n};\n"}});
    EXPECT_EQ(run.fMessages, std::vector<std::string>{"main.mof:4:2: error: qualifier Tags of class A_Y overrides an "
                                                      "inherited value that is DisableOverride ({a, b} at "
                                                      "main.mof:2:2)"});
}

// Found by reading the resolver: a schema that declares Override as an array.
TEST(TMofCompilerTest, AnOverrideThatIsNotAStringNamesItsOwnMember)
{
    const MofRun run(std::map<std::string, std::string>{
        {"main.mof", "Qualifier override : string[], Scope(property);\nclass A_X {\n  string Name;\n};\n"
                     "class A_Y : A_X {\n  [OVERRIDE {\"Other\"}] string Name;\n};\n"}});
    EXPECT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
    // An array cannot name the member to override, so the property overrides the one of its own
    // name and "Other" is not looked for. A_Y becomes the origin, and the tag closing straight
    // after CLASSORIGIN shows that the property is not marked as propagated.
    EXPECT_NE(run.Text("A_Y.xml").find("NAME=\"Name\" TYPE=\"string\" CLASSORIGIN=\"A_Y\">"), std::string::npos);
}

// A class named in any case is the class as declared, however often and in
// whatever order the spellings come.
TEST(TMofCompilerTest, ReferencesNameTheirClassAsDeclared)
{
    // The five references go back and forth between two classes whose names differ by a final
    // digit, in several spellings. A result remembered from the previous reference must not be
    // used for the wrong class.
    const MofRun run = MofRun::WithQualifiers(
        "class A_Target {\n};\nclass a_target2 {\n};\n[Association] class A_R {\n  A_Target REF One;\n"
        "  a_target REF Two;\n  A_TARGET2 REF Three;\n  A_TARGET REF Four;\n  A_Target REF Five;\n};\n");
    ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
    const std::string text = run.Text("A_R.xml");
    for (const char* name : {"One", "Two", "Four", "Five"}) {
        EXPECT_NE(text.find("NAME=\"" + std::string(name) + "\" REFERENCECLASS=\"A_Target\""), std::string::npos)
            << name;
    }
    // The class was declared in lower case, so that is the spelling written, although the
    // reference uses capitals.
    EXPECT_NE(text.find("NAME=\"Three\" REFERENCECLASS=\"a_target2\""), std::string::npos);
}

// Values are converted as they are read where their declaration came
// first, by the resolver otherwise: both ways give the same documents.
TEST(TMofCompilerTest, QualifierValuesAreTheSameWhetherDeclaredBeforeOrAfter)
{
    const std::string decls = "Qualifier Association : boolean = false, Scope(association);\n"
                              "Qualifier Key : boolean = false, Scope(property, reference);\n"
                              "Qualifier Description : string = \"none\", Scope(any);\n"
                              "Qualifier Tags : string[], Scope(any);\n"
                              "Qualifier Pair : string[2], Scope(any);\n"
                              "Qualifier Flag : boolean = false, Scope(any);\n"
                              "Qualifier Flags : boolean[], Scope(any);\n";
    // Mixes the forms in which a value can be given: an empty array, a single value for an array,
    // an explicit null, no value at all, joined strings with escapes, and fewer elements than the
    // fixed size of Pair. The qualifier names differ in case from their declarations in one place,
    // association.
    const std::string classes =
        "class A_X {\n  [Key, Tags {}] string Name;\n};\n"
        "[association, Description (\"a\" \"b\\x41\\n\"), Tags {\"x\" \"y\", \"\\\"q\\\"\"}, Pair {\"one\"}]\n"
        "class A_R {\n"
        "  [Key, Tags (\"single\"), Description (null), Flag (TRUE)] A_X REF Left;\n"
        "  [Key, Flag, Flags {true, false}, Flags2 (true)] A_X REF Right;\n"
        "  uint32 Go([Tags {\"p\"}, Description] string P, [Flag (false)] boolean B);\n"
        "};\n";
    const std::string later = "Qualifier Flags2 : boolean[], Scope(any);\n";
    // Both runs get the same declarations and classes and differ just in which come first, so a
    // difference in the documents can come only from where the values were converted.
    const MofRun before(std::map<std::string, std::string>{{"main.mof", decls + later + classes}});
    const MofRun after(std::map<std::string, std::string>{{"main.mof", classes + decls + later}});
    ASSERT_TRUE(before.fResolved) << testing::PrintToString(before.fMessages);
    ASSERT_TRUE(after.fResolved) << testing::PrintToString(after.fMessages);
    for (const char* file : {"A_X.xml", "A_R.xml"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(before.Text(file), after.Text(file));
    }
    // Two equal documents could still be wrong in the same way, or both empty, so a few values are
    // also compared with fixed texts. "a" "b\x41\n" must give abA and an escaped line end.
    const std::string text = before.Text("A_R.xml");
    EXPECT_NE(text.find("<VALUE>abA&#10;</VALUE>"), std::string::npos) << text;
    EXPECT_NE(text.find("<VALUE.ARRAY><VALUE>xy</VALUE><VALUE>&quot;q&quot;</VALUE></VALUE.ARRAY>"), std::string::npos)
        << text;
    EXPECT_NE(text.find("<QUALIFIER NAME=\"Association\" TYPE=\"boolean\""), std::string::npos) << text;
}

} // namespace
} // namespace NQOVKSV20
