// The built plug-in in a host of in-memory namespaces: loaded with dlopen,
// the union namespace allocated by the registered provider over a repository
// filled from the schema list, two underlying namespaces loaded from CIM-XML,
// then asked what a host asks.
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "class/TUnionClass.h"
#include "host/ICIMClass.h"
#include "host/ICIMInstance.h"
#include "host/ICIMQualifierDecl.h"
#include "host/TNamespacePopulator.h"
#include "host/TOSSpecific.h"
#include "host/TRootObject.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "host/memory/TMemoryProvider.h"
#include "namespace/TUnionNamespace.h"
#include "tests/namespace/TemporaryDirectory.h"
#include "tests/support/RecordingLogger.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The build must define both macros, this one as a string literal, because it initialises a char
// array that goes to dlopen unchanged.
const char kPluginFile[] = UNION_PLUGIN_FILE;
const std::string kFixtures = UNION_PLUGIN_FIXTURES;
// Where the build puts the schema files, below the plug-in's own directory.
const char kSchemaSubdirectory[] = "plugin-tests";
// Fixed start of the log line written for each schema file. The first test compares whole lines,
// so the text must match to the trailing space.
const char kParsing[] = "TUnionNamespace::Initialize - Parsing: ";

// Comparing two of these lists compares the pointers element by element, so equality means the
// same objects in the same order, not classes that merely look alike.
typedef std::vector<boost::shared_ptr<ICIMClass>> TClassList;

// The first call loads the library, and loading registers the provider; later calls only ask the
// manager again. A failed dlopen is recorded as a test failure but does not stop the function, so
// callers still have to check the result.
boost::shared_ptr<INamespaceProvider> UnionProvider()
{
    // Loaded once per process and kept: the provider's code lives in it.
    static void* const handle = ::dlopen(kPluginFile, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        ADD_FAILURE() << ::dlerror();
    }
    return TRootObject::GetNamespaceProviderManager()->GetProvider("union");
}

boost::shared_ptr<ICIMNamespace> MemoryNamespace(const std::string& providerName)
{
    // Creation goes through the provider interface, so the result is typed as the general
    // namespace, and helpers that need the in-memory class have to cast it back.
    const boost::shared_ptr<INamespaceProvider> provider(new TMemoryNamespaceProvider(providerName));
    return provider->AllocateNamespace(TContextMap(), false, std::string());
}

void AddProvider(const boost::shared_ptr<ICIMNamespace>& cimNamespace, const std::string& name)
{
    // The cast is unchecked: the namespace must have come from MemoryNamespace. The union
    // namespace must not be passed here.
    boost::static_pointer_cast<TMemoryNamespace>(cimNamespace)
        ->AddProvider(boost::shared_ptr<IProvider>(new TMemoryProvider(name)));
}

std::vector<std::string> Names(const TClassList& classes)
{
    std::vector<std::string> names;
    for (const boost::shared_ptr<ICIMClass>& cls : classes) {
        // An empty pointer becomes a visible entry instead of being dereferenced, so a wrong list
        // shows up as a readable difference.
        names.push_back(cls ? cls->GetName(TContextMap()) : std::string("(empty)"));
    }
    return names;
}

// Collects what an enumeration reports.
template <typename T> class TCollector {
public:
    // The callback holds a pointer to this collector and appends to it, so the collector has to
    // stay in place for as long as the callback may run. Every element is answered with true.
    boost::function<bool(boost::shared_ptr<T>)> Callback()
    {
        return [this](boost::shared_ptr<T> element) {
            fElements.push_back(element);
            return true;
        };
    }
    std::vector<boost::shared_ptr<T>> fElements;
};

// Each name once, in the order of first report, over the sources given.
std::vector<std::string> DistinctNames(const std::vector<TClassList>& sources)
{
    std::vector<std::string> names;
    for (const TClassList& source : sources) {
        for (const std::string& name : Names(source)) {
            // The search runs over the names kept so far, so a repeat is dropped and the first
            // position wins: sources A, B and B, C give A, B, C.
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                names.push_back(name);
            }
        }
    }
    return names;
}

// A host: the repository, the "plugin" and "inventory" namespaces loaded
// from the fixtures, and a union namespace over them, attached in that order.
class EndToEndTest : public testing::Test {
public:
    // Initialisation follows the declaration order of the members, so the old root path is read
    // before the body changes it. fUnion stays empty until the body allocates it, after the list
    // and the root path are in place.
    EndToEndTest()
        : fOldRoot(TOSSpecific::GetKSVRootPath()), fRepository(MemoryNamespace("repository")), fPlugin(Load("plugin")),
          fInventory(Load("inventory"))
    {
        // Entries in the list carry the subdirectory, as in "plugin-tests/classes.xml". The list
        // is read below the temporary root, whereas the files it names are looked up below the
        // plug-in's directory.
        const std::string prefix = std::string(kSchemaSubdirectory) + "/";
        fRoot.Write("data/schema/schema.xml", "<schema version=\"1\">\n<file name=\"" + prefix +
                                                  "qualifiers.xml\"/>\n<file name=\"" + prefix +
                                                  "classes.xml\"/>\n</schema>\n");
        TOSSpecific::SetKSVRootPath(fRoot.Path());
        // Drops whatever loading the fixtures logged, so the lines a test sees begin with the
        // allocation.
        fLogger->Clear();
        fUnion = Allocate();
        // The order matters to the tests: with "plugin" attached first, its instance answers when
        // both namespaces hold the same path.
        fUnion->AddUnderlyingNamespace(fPlugin, TContextMap());
        fUnion->AddUnderlyingNamespace(fInventory, TContextMap());
    }
    // The root path is process-wide. It is put back before the members go, so it no longer names
    // the temporary directory when fRoot is destroyed.
    ~EndToEndTest() override { TOSSpecific::SetKSVRootPath(fOldRoot); }

    // Static, so the constructor's initialiser list can call it while later members are not yet
    // built. Classes are loaded before the instances that belong to them.
    static boost::shared_ptr<ICIMNamespace> Load(const std::string& name)
    {
        const boost::shared_ptr<ICIMNamespace> loaded = MemoryNamespace(name);
        TNamespacePopulator::PopulateFromXMLFile(loaded, kFixtures + "/" + name + "/classes.xml");
        TNamespacePopulator::PopulateFromXMLFile(loaded, kFixtures + "/" + name + "/instances.xml");
        return loaded;
    }

    boost::shared_ptr<ICIMNamespace> Allocate()
    {
        const boost::shared_ptr<INamespaceProvider> provider = UnionProvider();
        if (!provider) {
            // An exception rather than a fatal assertion, since those cannot be used in a function
            // that returns a value or is called from a constructor.
            throw std::runtime_error("no provider \"union\" registered");
        }
        TContextMap context;
        // The entry carries the address of the shared pointer itself, not of the namespace it
        // points to, as an unsigned integer. It therefore has to be the address of a pointer that
        // is still alive during the allocation, which the member is.
        context["repository"] =
            TCIMValue(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&fRepository)));
        return provider->AllocateNamespace(context, false, std::string());
    }

    // The union class of that name; the host sees union classes only
    // through the plug-in's own declarations.
    boost::shared_ptr<TUnionClass> UnionClass(const std::string& name) const
    {
        // An unchecked downcast that relies on fUnion having come from the union provider.
        const TUnionNamespace& unionNamespace = static_cast<const TUnionNamespace&>(*fUnion);
        const TUnionNamespace::TUnionClassMap::const_iterator entry = unionNamespace.GetUnionClassMap().find(name);
        return entry == unionNamespace.GetUnionClassMap().end() ? boost::shared_ptr<TUnionClass>() : entry->second;
    }

    boost::shared_ptr<ICIMInstance> Instance(const boost::shared_ptr<ICIMNamespace>& cimNamespace,
                                             const std::string& path) const
    {
        return cimNamespace->GetInstance(TCIMReference::Parse(path), TContextMap());
    }

    // Members are destroyed in reverse order: the union namespace goes first, then the namespaces
    // it was built over, and the temporary directory last. Keep fUnion below the others.
    TTemporaryDirectory fRoot;
    std::string fOldRoot;
    ScopedRecordingLogger fLogger;
    boost::shared_ptr<ICIMNamespace> fRepository;
    boost::shared_ptr<ICIMNamespace> fPlugin;
    boost::shared_ptr<ICIMNamespace> fInventory;
    boost::shared_ptr<ICIMNamespace> fUnion;
};

TEST_F(EndToEndTest, AllocationPopulatesTheRepositoryFromTheList)
{
    ASSERT_TRUE(fUnion);
    // The log shows the name as written in the list, so the first expected line ends in
    // "plugin-tests/qualifiers.xml" with no directory in front.
    const std::string prefix = std::string(kParsing) + kSchemaSubdirectory + "/";
    EXPECT_EQ(fLogger->LinesAt(ILogger::kInfo),
              std::vector<std::string>({prefix + "qualifiers.xml", prefix + "classes.xml"}));
    EXPECT_THAT(fLogger->LinesAt(ILogger::kError), IsEmpty());
    const TMemoryNamespace& repository = static_cast<const TMemoryNamespace&>(*fRepository);
    // These totals come from the two schema files and have to be changed along with them.
    EXPECT_EQ(repository.GetClassCount(), 6u);
    EXPECT_EQ(repository.GetQualifierDeclCount(), 3u);

    // A second union namespace over the same repository loads the same files
    // again and leaves the repository as it was.
    fLogger->Clear();
    EXPECT_TRUE(Allocate());
    EXPECT_THAT(fLogger->LinesAt(ILogger::kError), IsEmpty());
    EXPECT_EQ(repository.GetClassCount(), 6u);
    EXPECT_EQ(repository.GetQualifierDeclCount(), 3u);
}

TEST_F(EndToEndTest, ClassLookupAnswersFromTheRepositoryOrTheNamedProvider)
{
    struct TCase {
        const char* name;
        const char* nspID; // nullptr: no entry
        // Pointer to the fixture member whose class is expected, resolved against the running test
        // further down; a null value means that the lookup must come back empty.
        boost::shared_ptr<ICIMNamespace> EndToEndTest::*source;
    };
    // An unknown provider name falls back to the repository, as "nobody" shows. TE_PluginOnly is
    // not in the repository, so without an entry, or with "inventory", nothing is found.
    const TCase cases[] = {
        {"TE_Computer", nullptr, &EndToEndTest::fRepository},
        {"TE_Computer", "inventory", &EndToEndTest::fInventory},
        // Repository classes are not collected here, so "plugin" goes below.
        {"TE_Computer", "plugin", &EndToEndTest::fPlugin},
        {"TE_Computer", "nobody", &EndToEndTest::fRepository},
        {"TE_PluginOnly", nullptr, nullptr},
        {"TE_PluginOnly", "plugin", &EndToEndTest::fPlugin},
        {"TE_PluginOnly", "inventory", nullptr},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(std::string(row.name) + " with nspID " + (row.nspID != nullptr ? row.nspID : "(none)"));
        TContextMap context;
        if (row.nspID != nullptr) {
            context["nspID"] = TCIMValue(row.nspID);
        }
        const boost::shared_ptr<ICIMClass> expected = row.source != nullptr
                                                          ? (this->*row.source)->GetClass(row.name, TContextMap())
                                                          : boost::shared_ptr<ICIMClass>();
        if (row.source != nullptr) {
            // Without this check, a class missing from the fixture would make both sides empty and
            // the comparison below would pass for the wrong reason.
            ASSERT_TRUE(expected);
        }
        // Compares pointers: the union must hand out the source's own object, not a copy of it.
        EXPECT_EQ(fUnion->GetClass(row.name, context), expected);
    }
}

TEST_F(EndToEndTest, RootClassesAreTheRepositorysOwn)
{
    TCollector<ICIMClass> expected;
    fRepository->EnumerateRootClasses(expected.Callback(), TContextMap());
    TCollector<ICIMClass> received;
    fUnion->EnumerateRootClasses(received.Callback(), TContextMap());
    // Naming the two classes also rules out that the comparison of the lists succeeds because both
    // are empty.
    EXPECT_THAT(Names(received.fElements), ElementsAre("TE_Element", "TE_Hosts"));
    EXPECT_EQ(received.fElements, expected.fElements);
}

TEST_F(EndToEndTest, UnionClassesGatherBothNamespacesAndAnswerWithRepositoryClasses)
{
    const boost::shared_ptr<TUnionClass> element = UnionClass("TE_Element");
    ASSERT_TRUE(element);
    const TClassList underlying = element->GetUnderlyingClasses();
    ASSERT_EQ(underlying.size(), 2u);
    // Underlying classes are kept in attachment order, "plugin" before "inventory".
    EXPECT_EQ(underlying[0], fPlugin->GetClass("TE_Element", TContextMap()));
    EXPECT_EQ(underlying[1], fInventory->GetClass("TE_Element", TContextMap()));
    // The map is keyed by exact spelling, so a name that differs only in case finds no entry.
    EXPECT_FALSE(UnionClass("te_element"));

    // The expectation is computed from the underlying classes: each one is enumerated separately,
    // and the union must report every name once, in the order of first appearance, for direct and
    // deep enumeration alike.
    for (const bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "deep" : "direct");
        std::vector<TClassList> sources;
        for (const boost::shared_ptr<ICIMClass>& cls : underlying) {
            TCollector<ICIMClass> reported;
            cls->EnumerateSubClasses(reported.Callback(), deep, TContextMap());
            sources.push_back(reported.fElements);
        }
        TCollector<ICIMClass> received;
        element->EnumerateSubClasses(received.Callback(), deep, TContextMap());
        EXPECT_EQ(Names(received.fElements), DistinctNames(sources));
        for (const boost::shared_ptr<ICIMClass>& cls : received.fElements) {
            // The names come from the underlying namespaces, but the objects handed out are the
            // repository's classes of those names.
            EXPECT_EQ(cls, fRepository->GetClass(cls->GetName(TContextMap()), TContextMap()));
        }
    }
    EXPECT_EQ(UnionClass("TE_Computer")->GetSuperClass(TContextMap()),
              fRepository->GetClass("TE_System", TContextMap()));
}

TEST_F(EndToEndTest, AssociationsOfAUnionClass)
{
    const boost::shared_ptr<TUnionClass> computer = UnionClass("TE_Computer");
    ASSERT_TRUE(computer);
    TCollector<ICIMClass> associated;
    computer->EnumerateAssociatedClasses(associated.Callback(), "", "", "", "", TContextMap());
    // The list must hold exactly one element, so a class reported once per underlying namespace
    // would fail here, as would an underlying namespace's own object.
    EXPECT_EQ(associated.fElements, TClassList({fRepository->GetClass("TE_Service", TContextMap())}));
    TCollector<ICIMClass> associations;
    computer->EnumerateAssociationClasses(associations.Callback(), "", "", TContextMap());
    EXPECT_EQ(associations.fElements, TClassList({fRepository->GetClass("TE_Hosts", TContextMap())}));
}

TEST_F(EndToEndTest, InstancesByPathInAttachmentOrder)
{
    struct TCase {
        const char* path;
        boost::shared_ptr<ICIMNamespace> EndToEndTest::*source; // nullptr: empty
    };
    // "alpha" exists in both namespaces and is answered by "plugin", attached first; "gamma" is
    // only in "inventory", so the lookup goes on to the second.
    const TCase cases[] = {
        {"TE_Computer.Name=\"alpha\"", &EndToEndTest::fPlugin},
        {"TE_Computer.Name=\"beta\"", &EndToEndTest::fPlugin},
        {"TE_Computer.Name=\"gamma\"", &EndToEndTest::fInventory},
        {"TE_Asset.Tag=\"a1\"", &EndToEndTest::fInventory},
        {"TE_Computer.Name=\"nobody\"", nullptr},
        // The union class map compares class names exactly.
        {"te_computer.Name=\"alpha\"", nullptr},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.path);
        const boost::shared_ptr<ICIMInstance> expected =
            row.source != nullptr ? Instance(this->*row.source, row.path) : boost::shared_ptr<ICIMInstance>();
        if (row.source != nullptr) {
            ASSERT_TRUE(expected);
        }
        EXPECT_EQ(Instance(fUnion, row.path), expected);
    }

    TCollector<ICIMInstance> instances;
    // Unlike the lookup by path, enumeration does not merge equal paths: "alpha" is reported
    // twice, once per namespace, which makes four instances in all.
    UnionClass("TE_Computer")->EnumerateInstances(instances.Callback(), false, TContextMap());
    std::vector<std::string> paths;
    for (const boost::shared_ptr<ICIMInstance>& instance : instances.fElements) {
        // Collected only for the failure message, because the compared pointers say little when
        // printed.
        paths.push_back(instance->GetPath().ToString());
    }
    EXPECT_EQ(instances.fElements,
              std::vector<boost::shared_ptr<ICIMInstance>>({Instance(fPlugin, "TE_Computer.Name=\"alpha\""),
                                                            Instance(fPlugin, "TE_Computer.Name=\"beta\""),
                                                            Instance(fInventory, "TE_Computer.Name=\"alpha\""),
                                                            Instance(fInventory, "TE_Computer.Name=\"gamma\"")}))
        << testing::PrintToString(paths);

    // After clearing, even a path that was found before is empty. Attaching "inventory" again
    // brings back its instances alone, so "alpha" now comes from there and no longer from
    // "plugin".
    fUnion->ClearInstances();
    EXPECT_FALSE(Instance(fUnion, "TE_Computer.Name=\"alpha\""));
    fUnion->AddUnderlyingNamespace(fInventory, TContextMap());
    EXPECT_EQ(Instance(fUnion, "TE_Computer.Name=\"alpha\""), Instance(fInventory, "TE_Computer.Name=\"alpha\""));
}

TEST_F(EndToEndTest, ProvidersOfTheUnderlyingNamespacesOnly)
{
    // Providers are added after the namespaces were attached, so the union has to ask them when
    // enumerating. The repository's provider must not appear, and a name present in both
    // namespaces is reported twice.
    AddProvider(fRepository, "RepositoryProvider");
    AddProvider(fPlugin, "ComputerProvider");
    AddProvider(fPlugin, "ServiceProvider");
    AddProvider(fInventory, "ComputerProvider");
    std::vector<std::string> names;
    fUnion->EnumerateProviders(
        [&names](boost::shared_ptr<IProvider> provider) {
            names.push_back(provider->GetName());
            return true;
        },
        TContextMap());
    EXPECT_THAT(names, ElementsAre("ComputerProvider", "ServiceProvider", "ComputerProvider"));
}

TEST_F(EndToEndTest, QualifierDeclarationsOfTheRepositoryOnly)
{
    EXPECT_EQ(fUnion->GetQualifierDecl("Key", TContextMap()), fRepository->GetQualifierDecl("Key", TContextMap()));
    // Shows that the declaration does exist in "plugin", so the empty answer from the union below
    // means it was not consulted.
    EXPECT_TRUE(fPlugin->GetQualifierDecl("PluginOnly", TContextMap()));
    EXPECT_FALSE(fUnion->GetQualifierDecl("PluginOnly", TContextMap()));

    TCollector<ICIMQualifierDecl> expected;
    fRepository->EnumerateQualifierDecls(expected.Callback(), TContextMap());
    TCollector<ICIMQualifierDecl> received;
    fUnion->EnumerateQualifierDecls(received.Callback(), TContextMap());
    EXPECT_EQ(received.fElements, expected.fElements);

    const boost::shared_ptr<ICIMQualifierDecl> allocated =
        fUnion->AllocateQualifierDecl("Added", TCIMValue(std::string("x")), ICIMQualifierDecl::kScopeClass,
                                      ICIMQualifierDecl::kFlavorDefault, TContextMap());
    // A declaration allocated through the union lands in the repository as the same object, and
    // the underlying namespaces do not receive it.
    EXPECT_EQ(fRepository->GetQualifierDecl("Added", TContextMap()), allocated);
    EXPECT_FALSE(fPlugin->GetQualifierDecl("Added", TContextMap()));
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
