// Hosts may allocate union namespaces from several threads at once, each over
// a repository of its own: the provider object, its function-local statics
// and the host services are all that the threads share.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/ICIMClass.h"
#include "host/INamespaceProvider.h"
#include "host/TNamespacePopulator.h"
#include "host/TOSSpecific.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "provider/TUnionNamespaceProvider.h"
#include "tests/support/RecordingLogger.h"

namespace NQOVKSV20 {
namespace test {
namespace {

// Eight threads each allocate four union namespaces through the shared provider, reading a small
// schema that SetUp writes to a temporary directory. SetUp also points two process-wide paths at
// that directory, and TearDown puts them back. The threads wait for a common flag, then count in a
// TThreadResult of their own how many checks held. The main thread reads the counts only after
// joining, then looks at the shared log for missing or mixed lines.
const char kSchemaList[] = "<schema version=\"1\"><file name=\"base.xml\"/><file name=\"derived.xml\"/></schema>";
const char kBaseSchema[] = "<?xml version=\"1.0\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.4\"><DECLARATION><DECLGROUP>"
                           "<VALUE.OBJECT><CLASS NAME=\"TST_Base\"><PROPERTY NAME=\"Name\" TYPE=\"string\"/></CLASS>"
                           "</VALUE.OBJECT></DECLGROUP></DECLARATION></CIM>";
// Its superclass is in base.xml, which the schema list therefore names first.
const char kDerivedSchema[] =
    "<?xml version=\"1.0\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.4\"><DECLARATION><DECLGROUP>"
    "<VALUE.OBJECT><CLASS NAME=\"TST_Derived\" SUPERCLASS=\"TST_Base\"></CLASS>"
    "</VALUE.OBJECT></DECLGROUP></DECLARATION></CIM>";

const int kThreads = 8;
const int kRounds = 4;

// What one thread saw; checked on the main thread.
struct TThreadResult {
    // Each of these gains at most one per round, so a full run gives 4; answeredByProvider gains
    // up to two and ends at 8.
    int allocated = 0;
    int populated = 0;
    int attached = 0;
    int answeredByProvider = 0;
    std::string failure;
};

class ConcurrentAllocationTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        fDirectory = std::filesystem::temp_directory_path() / ("union-concurrency-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fDirectory / "data" / "schema");
        // The temporary stream is closed at the end of the statement, so the text is on file
        // before a namespace reads it.
        std::ofstream(fDirectory / "data" / "schema" / "schema.xml") << kSchemaList;
        std::ofstream(fDirectory / "data" / "schema" / "base.xml") << kBaseSchema;
        std::ofstream(fDirectory / "data" / "schema" / "derived.xml") << kDerivedSchema;
        // Saved before the overwrite below, since the paths are shared by the whole process and
        // other tests would otherwise inherit a deleted directory.
        fOldRoot = TOSSpecific::GetKSVRootPath();
        fOldModule = TUnionNamespaceProvider::GetfgModulePathName();
        TOSSpecific::SetKSVRootPath(fDirectory.string());
        TUnionNamespaceProvider::GetfgModulePathName() = fDirectory.string();
    }

    void TearDown() override
    {
        TOSSpecific::SetKSVRootPath(fOldRoot);
        TUnionNamespaceProvider::GetfgModulePathName() = fOldModule;
        std::filesystem::remove_all(fDirectory);
    }

    std::filesystem::path fDirectory;
    std::string fOldRoot;
    std::string fOldModule;
};

// One host thread: allocates, attaches its own underlying namespace and asks
// the questions that reach the repository, the underlying namespace and the
// provider's statics.
void RunHost(const std::atomic<bool>& go, TThreadResult& result)
{
    // Holds early threads back until all have been started; otherwise the first could finish
    // before the last begins and little would overlap.
    while (!go.load()) {
        std::this_thread::yield();
    }
    // An exception that left a thread function would end the whole process, so its text is kept
    // for the main thread.
    try {
        const boost::shared_ptr<INamespaceProvider> repositories(new TMemoryNamespaceProvider("repository"));
        const boost::shared_ptr<INamespaceProvider> plugins(new TMemoryNamespaceProvider("plugin"));
        for (int round = 0; round < kRounds; ++round) {
            // New in each round and declared before the union namespace, so it is destroyed after
            // it. The context carries this variable's address.
            const boost::shared_ptr<ICIMNamespace> repository =
                repositories->AllocateNamespace(TContextMap(), false, "");
            TContextMap context;
            context["repository"] =
                TCIMValue(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&repository)));
            const boost::shared_ptr<INamespaceProvider> provider = TUnionNamespaceProvider::GetInstance();
            const boost::shared_ptr<ICIMNamespace> unionNamespace = provider->AllocateNamespace(context, false, "");
            // A check that holds adds 1 and one that fails adds 0; the pointer is tested first.
            result.allocated += unionNamespace && unionNamespace->GetNamespaceProvider(TContextMap()) == provider;

            const boost::shared_ptr<ICIMClass> derived = unionNamespace->GetClass("TST_Derived", TContextMap());
            // The repository began empty, so finding the class there shows that this allocation
            // loaded the schema into its own repository.
            result.populated += derived && derived == repository->GetClass("TST_Derived", TContextMap());

            const boost::shared_ptr<ICIMNamespace> underlying = plugins->AllocateNamespace(TContextMap(), false, "");
            TNamespacePopulator::PopulateFromXMLText(underlying, kBaseSchema, "base.xml");
            unionNamespace->AddUnderlyingNamespace(underlying, TContextMap());
            result.attached +=
                boost::static_pointer_cast<TMemoryNamespace>(underlying)->GetUpcallNamespace() == unionNamespace;

            TContextMap byProvider;
            // Selects the namespace by its provider's name. TST_Base is in the repository too, so
            // comparing pointers shows which of them answered.
            byProvider["nspID"] = TCIMValue("plugin");
            result.answeredByProvider +=
                unionNamespace->GetClass("TST_Base", byProvider) == underlying->GetClass("TST_Base", TContextMap());
            result.answeredByProvider += provider->GetName(TContextMap()) == "union";
        }
    } catch (const std::exception& error) {
        result.failure = error.what();
    }
}

TEST_F(ConcurrentAllocationTest, ThreadsAllocatingAtOnceEachGetAPopulatedNamespaceOfTheirOwn)
{
    // Installed before the threads start and kept until after they are joined, so it receives the
    // lines of every thread.
    ScopedRecordingLogger logger;
    std::atomic<bool> go(false);
    std::vector<TThreadResult> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // std::thread copies its arguments unless they are wrapped in a reference. The vector
        // already has its full size, so the references stay valid.
        threads.emplace_back(RunHost, std::cref(go), std::ref(results[i]));
    }
    go.store(true);
    for (std::thread& thread : threads) {
        // Joining makes each thread's writes visible here, so the results need no lock.
        thread.join();
    }

    for (int i = 0; i < kThreads; ++i) {
        SCOPED_TRACE("thread " + std::to_string(i));
        EXPECT_EQ(results[i].failure, "");
        EXPECT_EQ(results[i].allocated, kRounds);
        EXPECT_EQ(results[i].populated, kRounds);
        EXPECT_EQ(results[i].attached, kRounds);
        EXPECT_EQ(results[i].answeredByProvider, 2 * kRounds);
    }
    // Two progress lines per allocation, none lost or torn.
    const std::vector<std::string> lines = logger->LinesAt(ILogger::kInfo);
    // Two schema files for each of 8 times 4 allocations make 64 lines.
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(2 * kThreads * kRounds));
    // Threads may interleave, so no order is expected, only that each line is whole.
    for (const std::string& line : lines) {
        EXPECT_TRUE(line == "TUnionNamespace::Initialize - Parsing: base.xml" ||
                    line == "TUnionNamespace::Initialize - Parsing: derived.xml")
            << line;
    }
    EXPECT_TRUE(logger->LinesAt(ILogger::kError).empty());
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
