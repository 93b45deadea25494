/*
 * Loads CIM-XML from fixture files and from text built in the tests, then reads the namespace back
 * through its interfaces and compares values, flavors, origins and keys with what is expected.
 * TDescriber writes a whole state as one text, which lets the reload test compare two states at
 * once. The later tests cover paths that cannot be read, an empty namespace pointer and a replaced
 * populate function. Several tests also check the log, which must stay empty after a good load and
 * hold one line after a refused one.
 */
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/ICIMInstance.h"
#include "host/ICIMMethodDecl.h"
#include "host/ICIMProperty.h"
#include "host/ICIMPropertyDecl.h"
#include "host/ICIMQualifier.h"
#include "host/ICIMQualifierDecl.h"
#include "host/TKSVException.h"
#include "tests/loader/LoaderFixture.h"

namespace NQOVKSV20 {
namespace test {
namespace {

typedef TCIMValue::TCIMType T;
typedef ICIMQualifierDecl D;

// Expected values are made from text, as a document gives them, so a table can hold
// 18446744073709551615 or a datetime in the same form as a boolean.
TCIMValue Scalar(T::ECIMType type, const std::string& text)
{
    return TCIMValue::FromText(type, text);
}

TCIMValue Array(T::ECIMType type, const std::vector<std::string>& texts)
{
    return TCIMValue::FromTextArray(type, texts);
}

// A missing qualifier gives a default-made value instead of an empty pointer, so the caller's
// comparison reports a failure where a dereference would end the test run.
TCIMValue QualifierValue(const ICIMNamedElement& element, const std::string& name)
{
    const boost::shared_ptr<ICIMQualifier> qualifier = element.GetQualifier(name, TContextMap());
    return qualifier ? qualifier->GetValue() : TCIMValue();
}

// The names keep the order of the enumeration, so comparing the list checks the order of the
// parameters as well as their presence.
std::vector<std::string> ParameterNames(const ICIMMethodDecl& method)
{
    std::vector<std::string> names;
    method.EnumerateParameters(
        [&names](boost::shared_ptr<ICIMPropertyDecl> p) {
            names.push_back(p->GetName());
            return true;
        },
        TContextMap());
    return names;
}

// Everything the loader sets on a namespace, as text, so two states compare.
class TDescriber {
public:
    // The text grows in fOut and is not cleared, so an object is good for one call: a second would
    // return the first state followed by the second. The reload test therefore makes a new
    // TDescriber for each state. Entries follow the order of enumeration, so a reload that merely
    // reordered declarations or members would show up as a difference too.
    std::string Describe(ICIMNamespace& cimNamespace)
    {
        cimNamespace.EnumerateQualifierDecls(
            [this](boost::shared_ptr<ICIMQualifierDecl> d) {
                fOut << "decl " << d->GetName() << " " << Value(d->GetDefaultValue()) << " " << d->GetScope() << " "
                     << d->GetFlavor() << "\n";
                return true;
            },
            TContextMap());
        cimNamespace.GetClass("<root>", TContextMap())
            ->EnumerateSubClasses(
                [this](boost::shared_ptr<ICIMClass> c) {
                    DescribeClass(*c);
                    return true;
                },
                true, TContextMap());
        return fOut.str();
    }

private:
    // Type, array mark and null mark come before the elements, and each element is quoted. An
    // empty string thus ends in '' while a null value carries the word null, and blanks at either
    // end of an element stay visible in a failed comparison.
    static std::string Value(const TCIMValue& value)
    {
        std::string text =
            std::string(value.GetType().GetName()) + (value.IsArray() ? "[]" : "") + (value.IsNull() ? " null" : "");
        for (const std::string_view element : value.GetElements()) {
            text += " '" + std::string(element) + "'";
        }
        return text;
    }

    void Qualifiers(const ICIMNamedElement& element)
    {
        element.EnumerateQualifiers(
            [this](boost::shared_ptr<ICIMQualifier> q) {
                fOut << "  q " << q->GetName() << " " << Value(q->GetValue()) << " " << q->GetFlavor() << " "
                     << q->IsPropagated() << "\n";
                return true;
            },
            TContextMap());
    }

    // Properties and parameters are both ICIMPropertyDecl, so one method writes either; the kind
    // word keeps a property and a parameter of the same name apart in the text.
    void Feature(const char* kind, const ICIMPropertyDecl& p)
    {
        fOut << " " << kind << " " << p.GetName() << " " << Value(p.GetDefaultValue()) << " " << p.GetArraySize() << " "
             << p.GetReferenceClass() << " " << p.GetClassOrigin() << " " << p.IsPropagated() << "\n";
        Qualifiers(p);
    }

    void DescribeClass(ICIMClass& c)
    {
        // A top class such as TST_ManagedElement has an empty superclass pointer, so the name is
        // asked for only after a check; its line then ends after the colon.
        const boost::shared_ptr<ICIMClass> super = c.GetSuperClass(TContextMap());
        fOut << "class " << c.GetName(TContextMap()) << " : " << (super ? super->GetName(TContextMap()) : "") << "\n";
        Qualifiers(c);
        c.EnumeratePropertyDecls(
            [this](boost::shared_ptr<ICIMPropertyDecl> p) {
                Feature("property", *p);
                return true;
            },
            TContextMap());
        c.EnumerateMethodDecls(
            [this](boost::shared_ptr<ICIMMethodDecl> m) {
                fOut << " method " << m->GetName() << " " << m->GetReturnType().GetName() << " " << m->GetClassOrigin()
                     << " " << m->IsPropagated() << "\n";
                Qualifiers(*m);
                m->EnumerateParameters(
                    [this](boost::shared_ptr<ICIMPropertyDecl> p) {
                        Feature("parameter", *p);
                        return true;
                    },
                    TContextMap());
                return true;
            },
            TContextMap());
        c.EnumerateInstances(
            [this](boost::shared_ptr<ICIMInstance> i) {
                // The path holds the key values and the lines below it the property values, so a
                // reload that changed one without the other is noticed.
                fOut << " instance " << i->GetPath().ToString() << "\n";
                i->EnumerateProperties([this](boost::shared_ptr<ICIMProperty> p) {
                    fOut << "  value " << p->GetName() << " " << Value(p->GetValue()) << "\n";
                    return true;
                });
                return true;
            },
            false, TContextMap());
    }

    // Shared by the nested callbacks, which append to it in the order they are called; that is how
    // parameters end up under their method and qualifiers under their owner.
    std::ostringstream fOut;
};

class NamespacePopulatorTest : public LoaderFixture {
protected:
    // Goes from declarations to their uses: classes carry the qualifiers, and instances name the
    // classes. A class file also loads without the qualifier file, as
    // AcceptsQualifiersWithoutADeclaration shows.
    void LoadAll()
    {
        LoadFixture("qualifiers.xml");
        LoadFixture("classes.xml");
        LoadFixture("instances.xml");
    }
};

TEST_F(NamespacePopulatorTest, LoadsQualifierDeclarations)
{
    const TNamespacePopulator::TElementList loaded = LoadFixture("qualifiers.xml");
    EXPECT_EQ(loaded.size(), 8u);
    struct TExpected {
        const char* fName;
        TCIMValue fDefault;
        int fScope;
        int fFlavor;
    };
    // Six of the eight loaded declarations, picked to differ in kind: scalar and array defaults,
    // null and given ones, narrow scopes and kScopeAny. Scope and flavor are compared as whole bit
    // sets, so a flag too many fails just as a missing one does.
    const TExpected expected[] = {
        {"Association", Scalar(T::kBoolean, "false"), D::kScopeAssociation, D::kFlavorToSubclass},
        {"key", Scalar(T::kBoolean, "false"), D::kScopeProperty | D::kScopeReference, D::kFlavorToSubclass},
        {"Description", TCIMValue::Null(T::kString), D::kScopeAny, D::kFlavorDefault | D::kFlavorTranslatable},
        {"ValueMap", TCIMValue::Null(T::kString, true), D::kScopeProperty | D::kScopeMethod | D::kScopeParameter,
         D::kFlavorDefault},
        {"MaxLen", Scalar(T::kUint32, "256"), D::kScopeProperty | D::kScopeMethod | D::kScopeParameter,
         D::kFlavorOverridable | D::kFlavorToInstance},
        {"Flags", Array(T::kUint8, {"1", "2", "16"}), D::kScopeAny, D::kFlavorDefault},
    };
    for (const TExpected& e : expected) {
        SCOPED_TRACE(e.fName);
        const boost::shared_ptr<ICIMQualifierDecl> decl = fNamespace->GetQualifierDecl(e.fName, TContextMap());
        ASSERT_TRUE(decl);
        EXPECT_EQ(decl->GetDefaultValue(), e.fDefault);
        // Compared apart from the value, so that the null string of Description and the null
        // string array of ValueMap are told apart whatever the equality of values makes of them.
        EXPECT_EQ(decl->GetDefaultValue().IsArray(), e.fDefault.IsArray());
        EXPECT_EQ(decl->GetScope(), e.fScope);
        EXPECT_EQ(decl->GetFlavor(), e.fFlavor);
    }
    EXPECT_TRUE(fLog->Lines().empty());
}

TEST_F(NamespacePopulatorTest, LoadsClassesWithQualifiersPropertiesAndDefaults)
{
    LoadFixture("qualifiers.xml");
    const TNamespacePopulator::TElementList loaded = LoadFixture("classes.xml");
    ASSERT_EQ(loaded.size(), 4u);
    // The list must hand out the very objects a lookup by name returns, not copies, and in a fixed
    // order; the reload test relies on the same order when it takes entry 1 for
    // TST_LogicalElement.
    EXPECT_EQ(loaded[0], Class("TST_ManagedElement"));
    EXPECT_EQ(loaded[3], Class("TST_HostedDependency"));

    const boost::shared_ptr<ICIMClass> managed = Class("TST_ManagedElement");
    ASSERT_TRUE(managed);
    EXPECT_FALSE(managed->GetSuperClass(TContextMap()));
    EXPECT_TRUE(managed->IsAbstract(TContextMap()));
    // Quotes, angle brackets and the ampersand are expected as plain characters: a document has to
    // escape at least the opening bracket and the ampersand, and the loader must store the decoded
    // text.
    EXPECT_EQ(QualifierValue(*managed, "Description"),
              Scalar(T::kString, "The root of \"everything\" <here> & there."));
    const boost::shared_ptr<ICIMQualifier> version = managed->GetQualifier("Version", TContextMap());
    ASSERT_TRUE(version);
    EXPECT_EQ(version->GetFlavor(), D::kFlavorOverridable | D::kFlavorTranslatable);
    const boost::shared_ptr<ICIMPropertyDecl> id = managed->GetPropertyDecl("InstanceID", TContextMap());
    ASSERT_TRUE(id);
    EXPECT_EQ(id->GetClassOrigin(), "TST_ManagedElement");
    EXPECT_FALSE(id->IsPropagated());
    // Blanks at both ends and the line break inside belong to the value. A loader that trimmed or
    // folded white space, as is common for XML between elements, would fail here and at the
    // default of Caption below.
    EXPECT_EQ(QualifierValue(*id, "Description"),
              Scalar(T::kString, "  Leading blanks,\na new line & trailing blanks  "));
    const boost::shared_ptr<ICIMPropertyDecl> caption = managed->GetPropertyDecl("Caption", TContextMap());
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->GetDefaultValue(), Scalar(T::kString, "  two  spaces  "));
    EXPECT_EQ(QualifierValue(*caption, "MaxLen"), Scalar(T::kUint32, "64"));

    const boost::shared_ptr<ICIMClass> logical = Class("TST_LogicalElement");
    ASSERT_TRUE(logical);
    EXPECT_EQ(logical->GetSuperClass(TContextMap()), managed);
    const boost::shared_ptr<ICIMQualifier> flags = logical->GetQualifier("Flags", TContextMap());
    ASSERT_TRUE(flags);
    // The declaration in qualifiers.xml has the default 1, 2, 16; the class gives 4, 5, and that
    // is what its qualifier must hold.
    EXPECT_EQ(flags->GetValue(), Array(T::kUint8, {"4", "5"}));
    EXPECT_EQ(flags->GetFlavor(), D::kFlavorToSubclass | D::kFlavorToInstance);
    std::vector<std::string> keys;
    logical->EnumerateKeyNames(
        [&keys](const std::string* key) {
            keys.push_back(*key);
            return true;
        },
        TContextMap());
    // The whole list is compared, so it also shows that the repeated property InstanceID does not
    // count as a key.
    EXPECT_EQ(keys, std::vector<std::string>{"Name"});
    const boost::shared_ptr<ICIMPropertyDecl> inherited = logical->GetPropertyDecl("InstanceID", TContextMap());
    ASSERT_TRUE(inherited);
    // The mark is kept on two levels, on the repeated property and on the qualifier it carries;
    // TST_ManagedElement's own InstanceID above must not have it.
    EXPECT_TRUE(inherited->IsPropagated());
    EXPECT_TRUE(inherited->GetQualifier("Description", TContextMap())->IsPropagated());
    const boost::shared_ptr<ICIMPropertyDecl> status = logical->GetPropertyDecl("OperationalStatus", TContextMap());
    ASSERT_TRUE(status);
    // The array size is the declared bound, not the number of default elements: here it is 4 while
    // the default has two, 2 and 16.
    EXPECT_EQ(status->GetArraySize(), 4u);
    EXPECT_EQ(status->GetDefaultValue(), Array(T::kUint16, {"2", "16"}));
    EXPECT_EQ(QualifierValue(*status, "ValueMap"), Array(T::kString, {"0", "2", ".."}));

    struct TDefault {
        const char* fName;
        TCIMValue fValue;
    };
    // Values that are easily damaged on the way: the largest uint64, which neither a signed 64-bit
    // integer nor a double can hold exactly, a char16 that is a single blank, a datetime with its
    // offset, and an empty string.
    const TDefault defaults[] = {
        {"Enabled", Scalar(T::kBoolean, "true")},
        {"Offset", Scalar(T::kSint8, "-5")},
        {"Capacity", Scalar(T::kUint64, "18446744073709551615")},
        {"Ratio", Scalar(T::kReal64, "1.5")},
        {"Letter", Scalar(T::kChar16, " ")},
        {"Installed", Scalar(T::kDatetime, "20240101120000.000000+060")},
        {"Empty", Scalar(T::kString, "")},
    };
    for (const TDefault& d : defaults) {
        SCOPED_TRACE(d.fName);
        const boost::shared_ptr<ICIMPropertyDecl> decl = logical->GetPropertyDecl(d.fName, TContextMap());
        ASSERT_TRUE(decl);
        EXPECT_EQ(decl->GetDefaultValue(), d.fValue);
        // Matters above all for Empty: a VALUE without text is a string of length zero, which is
        // not the same as having no default.
        EXPECT_FALSE(decl->GetDefaultValue().IsNull());
    }
}

TEST_F(NamespacePopulatorTest, LoadsMethodsWithEveryKindOfParameter)
{
    LoadFixture("qualifiers.xml");
    LoadFixture("classes.xml");
    const boost::shared_ptr<ICIMClass> logical = Class("TST_LogicalElement");
    ASSERT_TRUE(logical);
    const boost::shared_ptr<ICIMMethodDecl> change = logical->GetMethodDecl("RequestStateChange", TContextMap());
    ASSERT_TRUE(change);
    EXPECT_EQ(change->GetReturnType(), T::kUint32);
    EXPECT_EQ(change->GetClassOrigin(), "TST_LogicalElement");
    EXPECT_EQ(QualifierValue(*change, "ValueMap"), Array(T::kString, {"0", "1"}));
    // Order counts here, since callers may see parameters in the order in which the class declares
    // them.
    EXPECT_EQ(ParameterNames(*change), (std::vector<std::string>{"RequestedState", "Job", "Codes", "Targets"}));

    struct TParameter {
        const char* fName;
        T::ECIMType fType;
        bool fArray;
        unsigned int fArraySize;
        const char* fReferenceClass;
    };
    // An array size of 0 means that no bound is given, which holds for scalars and for the open
    // array Targets alike; whether a parameter is an array has to be asked of its value. The
    // reference class is empty unless the type is a reference.
    const TParameter parameters[] = {
        {"RequestedState", T::kUint16, false, 0, ""},
        {"Job", T::kReference, false, 0, "TST_ManagedElement"},
        {"Codes", T::kString, true, 2, ""},
        {"Targets", T::kReference, true, 0, "TST_LogicalElement"},
    };
    for (const TParameter& p : parameters) {
        SCOPED_TRACE(p.fName);
        const boost::shared_ptr<ICIMPropertyDecl> decl = change->GetParameter(p.fName, TContextMap());
        ASSERT_TRUE(decl);
        // A declaration carries its type and array mark in its default value, so both can be read
        // there even when a parameter has no default to offer.
        EXPECT_EQ(decl->GetDefaultValue().GetType(), p.fType);
        EXPECT_EQ(decl->GetDefaultValue().IsArray(), p.fArray);
        EXPECT_EQ(decl->GetArraySize(), p.fArraySize);
        EXPECT_EQ(decl->GetReferenceClass(), p.fReferenceClass);
    }
    const boost::shared_ptr<ICIMPropertyDecl> job = change->GetParameter("Job", TContextMap());
    EXPECT_EQ(QualifierValue(*job, "In"), Scalar(T::kBoolean, "false"));
    EXPECT_EQ(QualifierValue(*job, "Out"), Scalar(T::kBoolean, "true"));

    const boost::shared_ptr<ICIMMethodDecl> reset = logical->GetMethodDecl("Reset", TContextMap());
    ASSERT_TRUE(reset);
    // A method without a return type reports kNull. This one is also a repeated declaration, so
    // its origin is TST_ManagedElement although it is looked up in TST_LogicalElement.
    EXPECT_EQ(reset->GetReturnType(), T::kNull);
    EXPECT_EQ(reset->GetClassOrigin(), "TST_ManagedElement");
    EXPECT_TRUE(reset->IsPropagated());
}

TEST_F(NamespacePopulatorTest, LoadsAssociationsAndReferenceDefaults)
{
    LoadFixture("qualifiers.xml");
    LoadFixture("classes.xml");
    const boost::shared_ptr<ICIMClass> hosted = Class("TST_HostedDependency");
    ASSERT_TRUE(hosted);
    EXPECT_TRUE(hosted->IsAssociation(TContextMap()));
    EXPECT_EQ(hosted->GetSuperClass(TContextMap()), Class("TST_Dependency"));
    const boost::shared_ptr<ICIMPropertyDecl> antecedent = hosted->GetPropertyDecl("Antecedent", TContextMap());
    ASSERT_TRUE(antecedent);
    EXPECT_EQ(antecedent->GetReferenceClass(), "TST_LogicalElement");
    // A reference value is compared by the text TCIMReference writes for a path. Building the
    // expected path from its class and key binding keeps the test free of the details of that
    // notation.
    TCIMReference host("TST_LogicalElement");
    host.AddKeyBinding("Name", Scalar(T::kString, "host"));
    EXPECT_EQ(antecedent->GetDefaultValue(), Scalar(T::kReference, host.ToString()));
    const boost::shared_ptr<ICIMPropertyDecl> dependent = hosted->GetPropertyDecl("Dependent", TContextMap());
    ASSERT_TRUE(dependent);
    EXPECT_TRUE(dependent->IsPropagated());
    // Without a default the property still has a typed value, a null reference, from which its
    // type can be read.
    EXPECT_EQ(dependent->GetDefaultValue(), TCIMValue::Null(T::kReference));
}

// The DMTF ships its qualifier declarations apart from the classes.
TEST_F(NamespacePopulatorTest, AcceptsQualifiersWithoutADeclaration)
{
    LoadFixture("classes.xml");
    const boost::shared_ptr<ICIMClass> logical = Class("TST_LogicalElement");
    ASSERT_TRUE(logical);
    // With no declaration loaded, the type and the values come from the class file alone. The next
    // line asks that the loader does not invent a declaration for a qualifier it meets in use.
    EXPECT_EQ(QualifierValue(*logical, "Flags"), Array(T::kUint8, {"4", "5"}));
    EXPECT_FALSE(fNamespace->GetQualifierDecl("Flags", TContextMap()));
    EXPECT_TRUE(fLog->Lines().empty());
}

// Expat hands a value's text over in pieces, split at every entity: pieces
// that fill the loader's buffer, outgrow it, and a short value after a long one.
TEST_F(NamespacePopulatorTest, KeepsValueTextsSplitAtEntitiesWhole)
{
    std::string written;
    std::string read;
    // Each round adds three entities. The first adds 12 characters to the expected text, later
    // ones 13 and 14 as the number grows, so the loop ends after 365 rounds with exactly 5000
    // characters and 1095 entities. A piece lost, doubled or put in the wrong place changes the
    // comparison.
    for (int i = 0; read.size() < 5000; ++i) {
        written += "word" + std::to_string(i) + " &amp; &quot;x&quot;\n";
        read += "word" + std::to_string(i) + " & \"x\"\n";
    }
    LoadText(ClassDocument("<VALUE.OBJECT><CLASS NAME=\"TST_Long\">"
                           "<QUALIFIER NAME=\"Description\" TYPE=\"string\"><VALUE>" +
                           written +
                           "</VALUE></QUALIFIER>"
                           "<PROPERTY NAME=\"Short\" TYPE=\"string\"><QUALIFIER NAME=\"Description\" "
                           "TYPE=\"string\"><VALUE>a&lt;b</VALUE></QUALIFIER></PROPERTY>"
                           "</CLASS></VALUE.OBJECT>"));
    const boost::shared_ptr<ICIMClass> cls = Class("TST_Long");
    ASSERT_TRUE(cls);
    EXPECT_EQ(QualifierValue(*cls, "Description").ToString(), read);
    const boost::shared_ptr<ICIMPropertyDecl> shortDecl = cls->GetPropertyDecl("Short", TContextMap());
    ASSERT_TRUE(shortDecl);
    // The text is cut around its entity into a, the bracket and b. Anything left over from the
    // 5000 characters read before it would show up here.
    EXPECT_EQ(QualifierValue(*shortDecl, "Description").ToString(), "a<b");
}

TEST_F(NamespacePopulatorTest, LoadsInstancesOfEveryObjectKind)
{
    LoadFixture("qualifiers.xml");
    LoadFixture("classes.xml");
    const TNamespacePopulator::TElementList loaded = LoadFixture("instances.xml");
    EXPECT_EQ(loaded.size(), 3u);

    // Used twice: as the path to look the instance up by, and further down as the text of a
    // reference key.
    TCIMReference host("TST_LogicalElement");
    host.AddKeyBinding("Name", Scalar(T::kString, "host"));
    const boost::shared_ptr<ICIMInstance> first = fNamespace->GetInstance(host, TContextMap());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetProperty("OperationalStatus")->GetValue(), Array(T::kUint16, {"2", "3"}));
    EXPECT_EQ(first->GetProperty("Enabled")->GetValue(), Scalar(T::kBoolean, "false"));

    TCIMReference disk("TST_LogicalElement");
    disk.AddKeyBinding("Name", Scalar(T::kString, "disk"));
    const boost::shared_ptr<ICIMInstance> named = fNamespace->GetInstance(disk, TContextMap());
    ASSERT_TRUE(named);
    // The path has to come out equal to one built by hand from class and key.
    EXPECT_EQ(named->GetPath(), disk);
    EXPECT_EQ(named->GetProperty("Capacity")->GetValue(), Scalar(T::kUint64, "1024"));

    // An association is found by its two references. Their values are the texts of the paths of
    // host and disk, so the lookup works only if the loader writes paths in the same form as
    // TCIMReference::ToString.
    TCIMReference link("TST_HostedDependency");
    link.AddKeyBinding("Antecedent", Scalar(T::kReference, host.ToString()));
    link.AddKeyBinding("Dependent", Scalar(T::kReference, disk.ToString()));
    const boost::shared_ptr<ICIMInstance> association = fNamespace->GetInstance(link, TContextMap());
    ASSERT_TRUE(association);
    EXPECT_EQ(association->GetProperty("Dependent")->GetValue(), Scalar(T::kReference, disk.ToString()));
    EXPECT_TRUE(fLog->Lines().empty());
}

// Keys marked Propagated come from the scoping instance, which instance
// files leave out; every other key must be given.
TEST_F(NamespacePopulatorTest, InstancesMayLeaveOutPropagatedKeysOnly)
{
    const std::string key = "<QUALIFIER NAME=\"Key\" TYPE=\"boolean\"><VALUE>true</VALUE></QUALIFIER>";
    // Both properties are keys, but SystemName carries the Propagated qualifier as well and Name
    // does not; the two loads below leave out one of them each.
    LoadText(ClassDocument("<VALUE.OBJECT><CLASS NAME=\"TST_Namespace\"><PROPERTY NAME=\"SystemName\" "
                           "TYPE=\"string\">" +
                           key +
                           "<QUALIFIER NAME=\"Propagated\" TYPE=\"string\"><VALUE>TST_System.Name</VALUE>"
                           "</QUALIFIER></PROPERTY><PROPERTY NAME=\"Name\" TYPE=\"string\">" +
                           key + "</PROPERTY></CLASS></VALUE.OBJECT>"));
    // The %s is a plain marker, not a format: the text is cut where it is found, and the 2 skips
    // its two characters, to put in the name of the one property the instance gives.
    const std::string instance = "<VALUE.OBJECT><INSTANCE CLASSNAME=\"TST_Namespace\"><PROPERTY NAME=\"%s\" "
                                 "TYPE=\"string\"><VALUE>interop</VALUE></PROPERTY></INSTANCE></VALUE.OBJECT>";
    LoadText(
        ClassDocument(instance.substr(0, instance.find("%s")) + "Name" + instance.substr(instance.find("%s") + 2)));
    // The path has a binding for Name alone: a key that was left out does not become part of it.
    TCIMReference path("TST_Namespace");
    path.AddKeyBinding("Name", Scalar(T::kString, "interop"));
    EXPECT_TRUE(fNamespace->GetInstance(path, TContextMap()));
    try {
        // The other way round: SystemName is given and Name is missing. Having a value for the
        // propagated key does not make up for the ordinary one.
        LoadText(ClassDocument(instance.substr(0, instance.find("%s")) + "SystemName" +
                               instance.substr(instance.find("%s") + 2)));
        FAIL() << "no exception";
    } catch (const TKSVException& fault) {
        EXPECT_EQ(fault.GetCode(), unsigned(TKSVStatusCode::kInvalidParameter));
        // Searched for within the detail and not compared whole, because the text around it is not
        // what this test is about.
        EXPECT_NE(fault.GetDetail().find("has no value for its key Name"), std::string::npos) << fault.GetDetail();
    }
}

// Every union namespace populates its repository again from the same files.
TEST_F(NamespacePopulatorTest, LoadingTheSameFilesAgainChangesNothing)
{
    LoadAll();
    const boost::shared_ptr<ICIMClass> logical = Class("TST_LogicalElement");
    const std::string before = TDescriber().Describe(*fNamespace);
    LoadAll();
    EXPECT_EQ(TDescriber().Describe(*fNamespace), before);
    // Same pointer, not just same content: a reload keeps the class object, so code that holds it
    // stays in step with the namespace.
    EXPECT_EQ(Class("TST_LogicalElement"), logical);
    const TNamespacePopulator::TElementList again = LoadFixture("classes.xml");
    ASSERT_EQ(again.size(), 4u);
    // The list names a class that was already there too, so a caller gets the full contents of the
    // file on a repeated load.
    EXPECT_EQ(again[1], logical);
    EXPECT_TRUE(fLog->Lines().empty());
}

// A path that cannot be loaded and the reason expected for it. fWhat also ends the name of the
// test, where googletest accepts letters, digits and underscores.
struct TUnreadableCase {
    const char* fWhat;
    std::string fPath;
    std::string fReason;
};

// Printed by name: gtest's byte dump would read the padding between the members.
void PrintTo(const TUnreadableCase& unreadableCase, std::ostream* out)
{
    *out << unreadableCase.fWhat;
}

// WithParamInterface adds just the parameter; TestWithParam would bring in a second testing::Test
// beside the one from LoaderFixture.
class UnreadableFileTest : public LoaderFixture, public ::testing::WithParamInterface<TUnreadableCase> {};

TEST_P(UnreadableFileTest, ThrowsAnIOErrorNamingThePathAndReason)
{
    const TUnreadableCase& c = GetParam();
    // The caller and the log get the same text, path first, and the log gets it once; the
    // comparison of the whole list below would notice a second line.
    const std::string text = c.fPath + ": " + c.fReason;
    try {
        TNamespacePopulator::PopulateFromXMLFile(fNamespace, c.fPath);
        FAIL() << "no exception";
    } catch (const TKSVException& fault) {
        EXPECT_EQ(fault.GetCode(), unsigned(TKSVStatusCode::kIOError));
        EXPECT_EQ(fault.GetDetail(), text);
    }
    EXPECT_EQ(fLog->Lines(), (std::vector<RecordingLogger::TLine>{{0, text}}));
}

// FIFOs and sockets are among the hostile schema files of the host's tests.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableFileTest,
    ::testing::Values(TUnreadableCase{"missing", UNION_LOADER_FIXTURES "/none.xml",
                                      std::string("cannot open: ") + std::strerror(ENOENT)},
                      TUnreadableCase{"folder", UNION_LOADER_FIXTURES, "cannot read: a directory, not a regular file"},
                      TUnreadableCase{"device", "/dev/null", "cannot read: a character device, not a regular file"}),
    [](const ::testing::TestParamInfo<TUnreadableCase>& info) { return info.param.fWhat; });

// A union namespace whose repository has gone hands the populator an empty pointer.
TEST_F(NamespacePopulatorTest, RefusesAnEmptyNamespaceBeforeReadingTheFile)
{
    // A fixture that other tests load without trouble, so the refusal can be put down to the empty
    // pointer. The message still names the file that was asked for.
    const std::string path = FixturePath("classes.xml");
    try {
        TNamespacePopulator::PopulateFromXMLFile(boost::shared_ptr<ICIMNamespace>(), path);
        FAIL() << "no exception";
    } catch (const TKSVException& fault) {
        EXPECT_EQ(fault.GetCode(), unsigned(TKSVStatusCode::kEmptyPointer));
        EXPECT_EQ(fault.GetDetail(), path + ": no namespace to load into");
    }
    EXPECT_EQ(fLog->LinesAt(0).size(), 1u);
}

TEST_F(NamespacePopulatorTest, PopulateFunctionReplacesTheLoaderUntilReset)
{
    std::vector<std::string> paths;
    // The function is set for the class as a whole, not for one namespace, and this one refers to
    // a local vector. It has to be taken out again before the test ends, or a later load would
    // call it after that vector is gone.
    TNamespacePopulator::SetPopulateFunction([&paths](boost::shared_ptr<ICIMNamespace>, std::string path) {
        paths.push_back(path);
        return TNamespacePopulator::TElementList();
    });
    TNamespacePopulator::PopulateFromXMLFile(fNamespace, FixturePath("classes.xml"));
    // An empty function brings the normal loader back. This comes before the checks, so a failing
    // one cannot leave the replacement in place.
    TNamespacePopulator::SetPopulateFunction(TNamespacePopulator::TPopulateFunction());
    EXPECT_EQ(paths, std::vector<std::string>{FixturePath("classes.xml")});
    // The call went to the replacement alone: the path was recorded but no class arrived. The load
    // that follows shows the loader at work again.
    EXPECT_FALSE(Class("TST_ManagedElement"));
    LoadFixture("classes.xml");
    EXPECT_TRUE(Class("TST_ManagedElement"));
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
