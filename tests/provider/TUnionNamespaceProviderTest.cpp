// The provider object linked into this program: its four operations, the
// singleton, registration with the manager and namespace allocation.
#include <errno.h>

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/TNamespacePopulator.h"
#include "host/TOSSpecific.h"
#include "host/TRootObject.h"
#include "namespace/TUnionNamespace.h"
#include "provider/TUnionNamespaceProvider.h"
#include "tests/namespace/TemporaryDirectory.h"
#include "tests/namespace/UnionNamespaceFixture.h"
#include "tests/provider/RecordingProviderManager.h"
#include "tests/support/ContextMatchers.h"
#include "tests/support/RecordingLogger.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Returns the shared pointer to the singleton, so comparing two results tests whether they are the
// same object.
boost::shared_ptr<TUnionNamespaceProvider> Provider()
{
    return TUnionNamespaceProvider::GetInstance();
}

// Keeps the process-wide state that a test changes and puts it back.
class ProviderTest : public testing::Test {
protected:
    // The module path accessor returns a reference that tests assign through, so the old value has
    // to be copied into a string; a kept reference would change along with it.
    ProviderTest()
        : fOldManager(TRootObject::GetNamespaceProviderManager()),
          fOldModulePath(TUnionNamespaceProvider::GetfgModulePathName()), fOldRoot(TOSSpecific::GetKSVRootPath())
    {
    }
    // Runs even when a test stops at a fatal assertion, so a changed manager or path does not
    // reach the next test.
    ~ProviderTest() override
    {
        TRootObject::SetNamespaceProviderManager(fOldManager);
        TUnionNamespaceProvider::GetfgModulePathName() = fOldModulePath;
        TOSSpecific::SetKSVRootPath(fOldRoot);
    }

    ScopedRecordingLogger fLogger;
    boost::shared_ptr<INamespaceProviderManager> fOldManager;
    std::string fOldModulePath;
    std::string fOldRoot;
};

// Loading this program ran the provider unit's initialiser: the file it names
// is this program, so its directory is the module path.
TEST_F(ProviderTest, LoadTimeEntryRegisteredTheSingletonFromTheProgramsDirectory)
{
    const std::string program = program_invocation_name;
    const std::string::size_type slash = program.rfind('/');
    EXPECT_EQ(TUnionNamespaceProvider::GetfgModulePathName(),
              slash == std::string::npos ? std::string(".") : program.substr(0, slash));
    EXPECT_EQ(TRootObject::GetNamespaceProviderManager()->GetProvider("union"),
              boost::shared_ptr<INamespaceProvider>(Provider()));
}

TEST_F(ProviderTest, NameTypeAndIndicationsWhateverTheContext)
{
    const boost::shared_ptr<ICIMNamespace> repository(new TNiceNamespace());
    const TContextMap contexts[] = {TContextMap(), MarkedContext(), RepositoryContext(repository)};
    const std::string& name = Provider()->GetName(TContextMap());
    EXPECT_EQ(name, "union");
    for (const TContextMap& context : contexts) {
        // Compares addresses, not text: the same string object is returned whatever the context
        // holds.
        EXPECT_EQ(&Provider()->GetName(context), &name);
        EXPECT_EQ(Provider()->GetType(context), 3);
        EXPECT_FALSE(Provider()->IsIndicationsSupported(context));
    }
}

TEST_F(ProviderTest, InitializeStoresThePathAndRegistersTheOneProvider)
{
    const boost::shared_ptr<TUnionNamespaceProvider> before = Provider();
    const boost::shared_ptr<RecordingProviderManager> manager(new RecordingProviderManager());
    TRootObject::SetNamespaceProviderManager(manager);
    char path[] = "/opt/x/lib";

    EXPECT_EQ(TUnionNamespaceProvider::Initialize(path), TKSVStatusCode(TKSVStatusCode::kOK));

    EXPECT_EQ(TUnionNamespaceProvider::GetfgModulePathName(), "/opt/x/lib");
    // The manager is new, so its one entry can only come from this call and not from the
    // registration at load time.
    ASSERT_EQ(manager->fRegistered.size(), 1u);
    EXPECT_EQ(manager->fRegistered[0], boost::shared_ptr<INamespaceProvider>(before));
    // Initialize registers the existing singleton and does not replace it, so pointers handed out
    // earlier stay current.
    EXPECT_EQ(Provider(), before);
    EXPECT_THAT(fLogger->Lines(), testing::IsEmpty());
}

// Initialize itself catches nothing: the load-time entry does.
TEST_F(ProviderTest, InitializeLetsManagerFaultsThrough)
{
    char path[] = "/opt/y";
    // With no manager set, the pointer check logs its own line and then throws the empty-pointer
    // status.
    TRootObject::SetNamespaceProviderManager(boost::shared_ptr<INamespaceProviderManager>());
    try {
        TUnionNamespaceProvider::Initialize(path);
        ADD_FAILURE() << "no exception";
    } catch (const TKSVException& error) {
        EXPECT_EQ(error.GetCode(), static_cast<unsigned int>(TKSVStatusCode::kEmptyPointer));
    }
    EXPECT_THAT(fLogger->LinesAt(ILogger::kError), ElementsAre(HasSubstr("px != 0")));

    TRootObject::SetNamespaceProviderManager(
        boost::shared_ptr<INamespaceProviderManager>(new RecordingProviderManager(true)));
    EXPECT_THROW(TUnionNamespaceProvider::Initialize(path), TKSVException);
    // The path is stored before the manager is used, so it keeps its new value even though both
    // calls threw.
    EXPECT_EQ(TUnionNamespaceProvider::GetfgModulePathName(), "/opt/y");
}

TEST_F(ProviderTest, EachAllocationIsANewPopulatedNamespaceOfTheOneProvider)
{
    TTemporaryDirectory root;
    root.Write("data/schema/schema.xml", "<schema version=\"1\"><file name=\"a.xml\"/></schema>");
    TOSSpecific::SetKSVRootPath(root.Path());
    // Set apart from the root path on purpose: the list is read below the root, but the files it
    // names are loaded from below the module path.
    TUnionNamespaceProvider::GetfgModulePathName() = "/m";
    std::vector<std::string> loads;
    // The replacement records paths and loads nothing. It holds a reference to the local vector,
    // so it must not stay installed after this test.
    const TNamespacePopulator::TPopulateFunction oldPopulate =
        TNamespacePopulator::SetPopulateFunction([&loads](boost::shared_ptr<ICIMNamespace>, std::string path) {
            loads.push_back(path);
            return TNamespacePopulator::TElementList();
        });
    const boost::shared_ptr<ICIMNamespace> repository(new TNiceNamespace());

    const boost::shared_ptr<ICIMNamespace> first =
        Provider()->AllocateNamespace(RepositoryContext(repository), false, std::string());
    // A different flag, name and context from the first call; the allocation still loads the same
    // file.
    const boost::shared_ptr<ICIMNamespace> second =
        Provider()->AllocateNamespace(RepositoryContext(repository, MarkedContext()), true, "root/other");
    // Restored ahead of the fatal assertions, which return early and would otherwise leave a
    // function behind that refers to a destroyed vector.
    TNamespacePopulator::SetPopulateFunction(oldPopulate);

    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    // One load per allocation: "/m", then "/data/schema/", then "a.xml" from the list.
    EXPECT_THAT(loads, ElementsAre("/m/data/schema/a.xml", "/m/data/schema/a.xml"));
    for (const boost::shared_ptr<ICIMNamespace>& allocated : {first, second}) {
        EXPECT_EQ(allocated->GetNamespaceProvider(TContextMap()), boost::shared_ptr<INamespaceProvider>(Provider()));
        // Owned by a shared pointer from the start, so attachment works.
        TFakeNamespace underlying;
        EXPECT_NO_THROW(allocated->AddUnderlyingNamespace(underlying.fNamespace, TContextMap()));
    }
    // Both union namespaces are still alive here, yet the count is one: they take no share in
    // owning the repository, so whoever allocates them must keep it alive.
    EXPECT_EQ(repository.use_count(), 1);
}

TEST_F(ProviderTest, AllocationWithoutAValidRepositoryEntryFailsWithStatus38)
{
    const TContextMap contexts[] = {TContextMap(), MarkedContext()};
    for (const TContextMap& context : contexts) {
        // Declared outside the try block so that the check after it can show that nothing was
        // assigned when the call threw.
        boost::shared_ptr<ICIMNamespace> allocated;
        try {
            allocated = Provider()->AllocateNamespace(context, false, std::string());
            ADD_FAILURE() << "no exception";
        } catch (const TKSVException& error) {
            // The same status that the test of the loaded plug-in expects for a context without a
            // repository.
            EXPECT_EQ(error.GetCode(), 38u);
        }
        EXPECT_FALSE(allocated);
    }
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
