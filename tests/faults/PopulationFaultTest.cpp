// Faults while a new union namespace populates its repository: the
// allocation passes them on and returns nothing, the files before the fault
// stay loaded, and the next allocation works as if nothing had happened.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "host/TNamespacePopulator.h"
#include "host/TOSSpecific.h"
#include "provider/TUnionNamespaceProvider.h"
#include "tests/faults/FaultFixture.h"

namespace NQOVKSV20 {
namespace test {
namespace {

// One row per fault, aimed at one of the three files that SetUp lists.
struct PopulationFault {
    const char* point;
    // The file whose loading fails, and how; a logger fault fails the
    // progress line of that file instead.
    std::string file;
    // Null in the logger row, where HookPopulator then installs a hook that only takes notes.
    std::function<void()> fault;
    bool inLogger;
    std::string outcome;
    // The files in the order the populator got them. The hook notes a file before failing on it,
    // so the failing file is included. In the logger row b.xml is missing, because its progress
    // line comes before its loading.
    std::vector<std::string> attempted;
};

std::ostream& operator<<(std::ostream& out, const PopulationFault& fault)
{
    return out << fault.point;
}

const PopulationFault kPopulationFaults[] = {
    {"the populator throws the host's exception on the second file",
     "b.xml",
     [] { throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError), "injected"); },
     false,
     "TKSVException 9",
     {"a.xml", "b.xml"}},
    {"the populator throws a standard exception on the first file",
     "a.xml",
     [] { throw InjectedStdError(); },
     false,
     kInjectedStdOutcome,
     {"a.xml"}},
    {"the populator throws from outside the standard family on the last file",
     "c.xml",
     [] { throw kInjectedInt; },
     false,
     kInjectedIntOutcome,
     {"a.xml", "b.xml", "c.xml"}},
    {"the core logger throws at the progress line of the second file",
     "b.xml",
     nullptr,
     true,
     kInjectedStdOutcome,
     {"a.xml"}},
};

// Works on settings shared by the whole process: the root path, the module path and the populate
// function. SetUp saves the two paths and TearDown puts them back. SetUp installs no hook, so a
// test calls HookPopulator() before it allocates.
class PopulationFaultTest : public testing::TestWithParam<PopulationFault> {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/union-faults-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        fDirectory = pattern;
        ::mkdir((fDirectory + "/data").c_str(), 0700);
        ::mkdir((fDirectory + "/data/schema").c_str(), 0700);
        // The temporary stream closes at the end of the statement, so the list is complete on disk
        // before anything reads it. The three files it names are not created; the hook works on
        // their paths alone.
        std::ofstream(ListPath()) << "<schema version=\"1\"><file name=\"a.xml\"/><file name=\"b.xml\"/>"
                                     "<file name=\"c.xml\"/></schema>";
        fOldRoot = TOSSpecific::GetKSVRootPath();
        fOldModule = TUnionNamespaceProvider::GetfgModulePathName();
        TOSSpecific::SetKSVRootPath(fDirectory);
        // The getter returns a reference, so assigning to it changes the stored path. The old
        // value was copied above first.
        TUnionNamespaceProvider::GetfgModulePathName() = fDirectory;
    }

    void TearDown() override
    {
        // The hook holds raw pointers into this fixture, so it must be gone before the fixture is
        // destroyed.
        TNamespacePopulator::SetPopulateFunction(TNamespacePopulator::TPopulateFunction());
        TOSSpecific::SetKSVRootPath(fOldRoot);
        TUnionNamespaceProvider::GetfgModulePathName() = fOldModule;
        // rmdir removes only empty directories, so the list goes first and then the directories
        // from the inside out.
        std::remove(ListPath().c_str());
        ::rmdir((fDirectory + "/data/schema").c_str());
        ::rmdir((fDirectory + "/data").c_str());
        ::rmdir(fDirectory.c_str());
    }

    // Notes each file handed to the populator (and whether it came with the
    // repository), then fails on `failing` as `fault` says.
    void HookPopulator(const std::string& failing = std::string(),
                       const std::function<void()>& fault = std::function<void()>())
    {
        // The lambda outlives this call and copies what it captures; through these pointers its
        // notes still land in the fixture's own vectors.
        std::vector<std::string>* attempted = &fAttempted;
        std::vector<bool>* withRepository = &fWithRepository;
        // A raw pointer, so that the installed hook adds no owner to the repository; the test's
        // check for a use count of 1 depends on it.
        const ICIMNamespace* repository = fRepository.get();
        const std::string prefix = fDirectory + "/data/schema/";
        TNamespacePopulator::SetPopulateFunction([=](boost::shared_ptr<ICIMNamespace> target, std::string path) {
            // "<directory>/data/schema/b.xml" becomes "b.xml". A path outside the directory is
            // kept whole, so it fails the comparison and shows up in the report.
            const std::string file = path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
            attempted->push_back(file);
            withRepository->push_back(target.get() == repository && repository != nullptr);
            // With the default arguments the fault is empty and this never fires; calling an empty
            // std::function would itself throw.
            if (file == failing && fault) {
                fault();
            }
            return TNamespacePopulator::TElementList();
        });
    }

    boost::shared_ptr<ICIMNamespace> Allocate()
    {
        return TUnionNamespaceProvider::GetInstance()->AllocateNamespace(RepositoryContext(fRepository), false, "");
    }

    std::string ListPath() const { return fDirectory + "/data/schema/schema.xml"; }

    boost::shared_ptr<ICIMNamespace> fRepository{new TNiceNamespace()};
    std::vector<std::string> fAttempted;
    std::vector<bool> fWithRepository;
    std::string fDirectory;
    std::string fOldRoot;
    std::string fOldModule;
};

TEST_P(PopulationFaultTest, PassesThroughTheAllocationAndTheNextAllocationWorks)
{
    const PopulationFault& fault = GetParam();
    // In a logger row the populator must succeed, so that the exception can come only from the
    // logger.
    HookPopulator(fault.inLogger ? std::string() : fault.file, fault.fault);
    boost::shared_ptr<ICIMNamespace> allocated;
    {
        // The cast is needed because the two logger types have no common pointer type for the
        // conditional. For b.xml the throwing logger is given "Parsing: b.xml".
        const boost::shared_ptr<ILogger> logger(
            fault.inLogger ? static_cast<ILogger*>(new ThrowingLogger("Parsing: " + fault.file))
                           : new RecordingLogger());
        const boost::shared_ptr<ILogger> old = TRootObject::SetCoreLogger(logger);
        EXPECT_EQ(Outcome([&] { allocated = Allocate(); }), fault.outcome);
        // Always reached after a fault, since Outcome() turns the exception into text.
        TRootObject::SetCoreLogger(old);
    }
    EXPECT_FALSE(allocated);
    EXPECT_EQ(fAttempted, fault.attempted);
    // Only the fixture still owns the repository: the failed allocation kept no reference to it.
    EXPECT_EQ(fRepository.use_count(), 1);

    // The notes pile up across allocations, so they are emptied before the second one.
    fAttempted.clear();
    HookPopulator();
    ScopedRecordingLogger quiet;
    allocated = Allocate();
    ASSERT_TRUE(allocated);
    // All three again, including those loaded before the fault: the next allocation starts from
    // the beginning of the list.
    EXPECT_EQ(fAttempted, (std::vector<std::string>{"a.xml", "b.xml", "c.xml"}));
    EXPECT_FALSE(allocated->GetClass("Missing", TContextMap()));
}

INSTANTIATE_TEST_SUITE_P(EachFile, PopulationFaultTest, testing::ValuesIn(kPopulationFaults));

// A plain TEST_F on a parameterized fixture has no parameter, so GetParam() must not be called
// here.
TEST_F(PopulationFaultTest, ARepositoryAlreadyGoneIsHandedToThePopulatorAsAnEmptyPointer)
{
    HookPopulator();
    boost::shared_ptr<ICIMNamespace> gone;
    ScopedRecordingLogger quiet;

    // Allocate() would pass fRepository, so the provider is called directly with the empty
    // pointer.
    const boost::shared_ptr<ICIMNamespace> allocated =
        TUnionNamespaceProvider::GetInstance()->AllocateNamespace(RepositoryContext(gone), false, "");

    ASSERT_TRUE(allocated);
    EXPECT_EQ(fAttempted, (std::vector<std::string>{"a.xml", "b.xml", "c.xml"}));
    // Exactly three calls, none of which was given fRepository.
    EXPECT_EQ(fWithRepository, std::vector<bool>(3, false));
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
