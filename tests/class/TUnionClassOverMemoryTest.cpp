// Union classes over the host's in-memory model: two underlying namespaces
// loaded from CIM-XML, attached in order to a union namespace whose
// repository is a third. What mocks cannot show: the real classes' own
// enumerations, their namespaces and their instance paths.
#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "class/TUnionClass.h"
#include "host/ICIMInstance.h"
#include "host/TNamespacePopulator.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "namespace/TUnionNamespace.h"
#include "tests/support/RecordingLogger.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

// Three in-memory namespaces are filled from CIM-XML strings that small helpers put together, and
// a TUnionNamespace is built over them in the fixture's constructor. The tests take a TUnionClass
// from the union's class map and compare the pointers it returns with those a single namespace
// gives for the same path or name. That shows which namespace an object came from, which equal
// content could not. The data overlaps: "both" exists in the first and second namespaces, while
// "one", "two" and "part" exist in just one.
typedef std::vector<boost::shared_ptr<ICIMInstance>> TInstances;
typedef std::vector<boost::shared_ptr<ICIMClass>> TClasses;

std::string Object(const std::string& body)
{
    return "<VALUE.OBJECT>" + body + "</VALUE.OBJECT>\n";
}

// An empty superName leaves the SUPERCLASS attribute out, which makes a root class. Names go into
// the XML unescaped, so they must hold no quotes or markup characters.
std::string Class(const std::string& name, const std::string& superName = "")
{
    const std::string super = superName.empty() ? "" : " SUPERCLASS=\"" + superName + "\"";
    return Object("<CLASS NAME=\"" + name + "\"" + super + "/>");
}

std::string Instance(const std::string& className, const std::string& name)
{
    return Object("<INSTANCE CLASSNAME=\"" + className + "\"><PROPERTY NAME=\"Name\" TYPE=\"string\"><VALUE>" + name +
                  "</VALUE></PROPERTY></INSTANCE>");
}

// Superclasses come before the classes derived from them. Name is declared as a key on TST_Base
// alone, and the derived classes rely on inheriting it.
const std::string kBase = Object("<CLASS NAME=\"TST_Base\"><PROPERTY NAME=\"Name\" TYPE=\"string\">"
                                 "<QUALIFIER NAME=\"Key\" TYPE=\"boolean\"><VALUE>true</VALUE></QUALIFIER>"
                                 "</PROPERTY></CLASS>") +
                          Class("TST_Thing", "TST_Base") + Class("TST_Part", "TST_Thing");
// Only the second namespace and the repository have it.
const std::string kTool = Class("TST_Tool", "TST_Thing");

// The path names TST_Thing as its class, so the TST_Part instance needs a path of its own.
TCIMReference ThingPath(const std::string& name)
{
    TCIMReference path("TST_Thing");
    path.AddKeyBinding("Name", TCIMValue(name));
    return path;
}

class TUnionClassOverMemoryTest : public testing::Test {
protected:
    TUnionClassOverMemoryTest()
        : fPlugin(new TMemoryNamespaceProvider("plugin")),
          fRepository(TMemoryNamespace::Create(
              boost::shared_ptr<INamespaceProvider>(new TMemoryNamespaceProvider("repository")))),
          fFirst(TMemoryNamespace::Create(fPlugin)), fSecond(TMemoryNamespace::Create(fPlugin))
    {
        Load(fRepository, kBase + kTool);
        // No kTool here, so TST_Tool can come only from the second namespace.
        Load(fFirst,
             kBase + Instance("TST_Thing", "one") + Instance("TST_Thing", "both") + Instance("TST_Part", "part"));
        Load(fSecond, kBase + kTool + Instance("TST_Thing", "both") + Instance("TST_Thing", "two"));
        TContextMap context;
        // The entry carries the address of the shared pointer, not of the namespace, as an
        // integer. It must point at a boost::shared_ptr<ICIMNamespace> that is still alive, hence
        // the member and not a local copy.
        context["repository"] =
            TCIMValue(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&fRepository)));
        fUnion.reset(new TUnionNamespace(context));
        // The order of these two calls is what the enumeration and fetch tests rely on.
        fUnion->AddUnderlyingNamespace(fFirst, TContextMap());
        fUnion->AddUnderlyingNamespace(fSecond, TContextMap());
    }

    static void Load(const boost::shared_ptr<ICIMNamespace>& target, const std::string& objects)
    {
        TNamespacePopulator::PopulateFromXMLText(target,
                                                 "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.4\"><DECLARATION><DECLGROUP>" +
                                                     objects + "</DECLGROUP></DECLARATION></CIM>",
                                                 "test.xml");
    }

    // A name without a union class makes at() throw instead of yielding an empty pointer to
    // dereference.
    TUnionClass& UnionClass(const std::string& name) const { return *fUnion->GetUnionClassMap().at(name); }

    boost::shared_ptr<ICIMInstance> Held(const boost::shared_ptr<ICIMNamespace>& holder, const std::string& name) const
    {
        const boost::shared_ptr<ICIMInstance> instance = holder->GetInstance(ThingPath(name), TContextMap());
        // Reports a failed lookup by name. Without it, two empty pointers would compare equal and
        // a test could pass on missing data.
        EXPECT_TRUE(instance) << name;
        return instance;
    }

    TInstances Instances(bool deep) const
    {
        TInstances received;
        UnionClass("TST_Thing")
            .EnumerateInstances(
                [&received](boost::shared_ptr<ICIMInstance> instance) {
                    received.push_back(instance);
                    return true;
                },
                deep, TContextMap());
        return received;
    }

    // Lookups of names the repository lacks log a line; keep them off stderr.
    ScopedRecordingLogger fLogger;
    boost::shared_ptr<TMemoryNamespaceProvider> fPlugin;
    boost::shared_ptr<ICIMNamespace> fRepository;
    boost::shared_ptr<ICIMNamespace> fFirst;
    boost::shared_ptr<ICIMNamespace> fSecond;
    // Declared last and so destroyed first, before the repository pointer whose address it was
    // given.
    boost::shared_ptr<TUnionNamespace> fUnion;
};

TEST_F(TUnionClassOverMemoryTest, EnumeratesTheInstancesOfEveryNamespaceInAttachmentOrder)
{
    // "both" is expected twice, once per namespace, so instances with equal paths are not merged.
    // "part" is absent because it belongs to a subclass.
    EXPECT_THAT(Instances(false),
                ElementsAre(Held(fFirst, "one"), Held(fFirst, "both"), Held(fSecond, "both"), Held(fSecond, "two")));
    const TInstances deep = Instances(true);
    // The four shallow instances plus "part" make five; where "part" comes in the order is left
    // open.
    EXPECT_EQ(5u, deep.size());
    const boost::shared_ptr<ICIMInstance> part =
        fFirst->GetInstance(TCIMReference::Parse("TST_Part.Name=\"part\""), TContextMap());
    EXPECT_THAT(deep, Contains(part));
}

TEST_F(TUnionClassOverMemoryTest, FetchesAnInstanceFromTheFirstNamespaceThatHoldsIt)
{
    TUnionClass& thing = UnionClass("TST_Thing");

    // Both namespaces hold "both", and the earlier one wins. "two" is missing from the first, so
    // the search goes on to the second, and an unknown name gives an empty pointer.
    EXPECT_EQ(Held(fFirst, "both"), thing.GetInstance(ThingPath("both"), TContextMap()));
    EXPECT_EQ(Held(fSecond, "two"), thing.GetInstance(ThingPath("two"), TContextMap()));
    EXPECT_FALSE(thing.GetInstance(ThingPath("none"), TContextMap()));
}

TEST_F(TUnionClassOverMemoryTest, NavigatesTheHierarchyAsTheRepositoryAnswersIt)
{
    TClasses subClasses;
    UnionClass("TST_Thing")
        .EnumerateSubClasses(
            [&subClasses](boost::shared_ptr<ICIMClass> cls) {
                subClasses.push_back(cls);
                return true;
            },
            false, TContextMap());

    // TST_Part is reported by both namespaces, TST_Tool by the second alone.
    EXPECT_THAT(subClasses, UnorderedElementsAre(fRepository->GetClass("TST_Part", TContextMap()),
                                                 fRepository->GetClass("TST_Tool", TContextMap())));
    // The expected object is the repository's own class, although both underlying namespaces have
    // a TST_Base too.
    EXPECT_EQ(fRepository->GetClass("TST_Base", TContextMap()), UnionClass("TST_Thing").GetSuperClass(TContextMap()));
    EXPECT_FALSE(UnionClass("TST_Base").GetSuperClass(TContextMap()));
    EXPECT_TRUE(UnionClass("TST_Base").IsRootClass(TContextMap()));
    EXPECT_EQ(2u, UnionClass("TST_Thing").GetUnderlyingClasses().size());
    EXPECT_EQ(fUnion, UnionClass("TST_Thing").GetNamespace(TContextMap()));
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
