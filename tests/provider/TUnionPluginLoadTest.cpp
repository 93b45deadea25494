// The built plug-in loaded with dlopen, as a host loads it. Loading runs the
// registration once per process, so each case runs in a child process of
// its own; this program's dladdr stands in for the loader's when told to.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/ICIMNamespace.h"
#include "host/INamespaceProvider.h"
#include "host/TKSVException.h"
#include "host/TNamespacePopulator.h"
#include "host/TNamespaceProviderManager.h"
#include "host/TOSSpecific.h"
#include "host/TRootObject.h"
#include "tests/namespace/TemporaryDirectory.h"
#include "tests/provider/RecordingProviderManager.h"
#include "tests/support/MockCIMNamespace.h"
#include "tests/support/RecordingLogger.h"

namespace {

enum EDladdrMode {
    kRealDladdr,
    kFailingDladdr, // answers 0
    kNoFileName,    // answers without a file name
    kBareFileName,  // answers a file name without any "/"
};

EDladdrMode gDladdrMode = kRealDladdr;

} // namespace

extern "C" int dladdr(const void* address, Dl_info* info) noexcept
{
    typedef int (*TDladdr)(const void*, Dl_info*);
    static const TDladdr real = reinterpret_cast<TDladdr>(::dlsym(RTLD_NEXT, "dladdr"));
    switch (gDladdrMode) {
    case kFailingDladdr:
        return 0;
    case kNoFileName:
        real(address, info);
        info->dli_fname = nullptr;
        return 1;
    case kBareFileName:
        real(address, info);
        info->dli_fname = "libunion.nsp.so";
        return 1;
    case kRealDladdr:
        break;
    }
    return real(address, info);
}

namespace NQOVKSV20 {
namespace test {
namespace {

const char kPluginFile[] = UNION_PLUGIN_FILE;
const char kInitFailed[] = "Union Provider NSP initialization failed";

std::string PluginDirectory()
{
    const std::string file(kPluginFile);
    return file.substr(0, file.rfind('/'));
}

// Collects the faults of a case run in the child; the child's exit code and
// its standard error carry them to the parent.
class TChildReport {
public:
    void Check(bool condition, const std::string& what)
    {
        if (!condition) {
            fFaults << what << "\n";
        }
    }
    [[noreturn]] void Exit()
    {
        const std::string faults = fFaults.str();
        std::cerr << faults << std::flush;
        std::_Exit(faults.empty() ? 0 : 1);
    }

private:
    std::ostringstream fFaults;
};

// What one load did, as the host sees it.
struct TLoad {
    bool loaded;
    std::vector<RecordingLogger::TLine> lines;
};

TLoad LoadPlugin(EDladdrMode mode, const boost::shared_ptr<INamespaceProviderManager>& manager,
                 const boost::shared_ptr<RecordingLogger>& logger)
{
    TRootObject::SetCoreLogger(logger);
    TRootObject::SetNamespaceProviderManager(manager);
    gDladdrMode = mode;
    void* handle = ::dlopen(kPluginFile, RTLD_NOW | RTLD_LOCAL);
    gDladdrMode = kRealDladdr;
    if (handle == nullptr) {
        std::cerr << ::dlerror() << "\n";
    }
    // The handle is kept: the provider's code lives in the library.
    return TLoad{handle != nullptr, logger->Lines()};
}

// The paths that allocating a union namespace loads from, with a list of one
// file below a temporary root.
std::vector<std::string> PopulationPaths(const INamespaceProvider& provider)
{
    TTemporaryDirectory root;
    root.Write("data/schema/schema.xml", "<schema version=\"1\"><file name=\"x.xml\"/></schema>");
    TOSSpecific::SetKSVRootPath(root.Path());
    std::vector<std::string> paths;
    TNamespacePopulator::SetPopulateFunction([&paths](boost::shared_ptr<ICIMNamespace>, std::string path) {
        paths.push_back(path);
        return TNamespacePopulator::TElementList();
    });
    const boost::shared_ptr<ICIMNamespace> repository(new testing::NiceMock<MockCIMNamespace>());
    TContextMap context;
    context["repository"] = TCIMValue(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&repository)));
    provider.AllocateNamespace(context, false, std::string());
    TNamespacePopulator::SetPopulateFunction(TNamespacePopulator::TPopulateFunction());
    return paths;
}

void RegistersFromDirectory(EDladdrMode mode, const std::string& directory)
{
    TChildReport report;
    const boost::shared_ptr<INamespaceProviderManager> manager(new TNamespaceProviderManager());
    const boost::shared_ptr<RecordingLogger> logger(new RecordingLogger());
    const TLoad load = LoadPlugin(mode, manager, logger);
    report.Check(load.loaded, "dlopen failed");
    report.Check(load.lines.empty(), "the load wrote a log line");
    report.Check(manager->GetProviderNames() == std::vector<std::string>({"union"}), "not exactly one provider");
    const boost::shared_ptr<INamespaceProvider> provider = manager->GetProvider("union");
    if (provider) {
        report.Check(provider->GetType(TContextMap()) == 3, "type is not 3");
        report.Check(!provider->IsIndicationsSupported(TContextMap()), "indications supported");
        const std::vector<std::string> paths = PopulationPaths(*provider);
        report.Check(paths == std::vector<std::string>({directory + "/data/schema/x.xml"}),
                     "schema files not below " + directory + (paths.empty() ? "" : ": " + paths[0]));
        try {
            provider->AllocateNamespace(TContextMap(), false, std::string());
            report.Check(false, "allocated without a repository");
        } catch (const TKSVException& error) {
            report.Check(error.GetCode() == 38, "status is not 38");
        }
    }
    report.Exit();
}

void FailsWithOneLine(EDladdrMode mode, const boost::shared_ptr<INamespaceProviderManager>& manager,
                      std::size_t expectedLines)
{
    TChildReport report;
    const boost::shared_ptr<RecordingLogger> logger(new RecordingLogger());
    const TLoad load = LoadPlugin(mode, manager, logger);
    report.Check(load.loaded, "the library did not stay loaded");
    report.Check(load.lines.size() == expectedLines, "not the expected number of log lines");
    report.Check(!load.lines.empty() && load.lines.back() == RecordingLogger::TLine(ILogger::kError, kInitFailed),
                 "no failure line at severity 0");
    int failureLines = 0;
    for (const RecordingLogger::TLine& line : load.lines) {
        failureLines += line.second == kInitFailed ? 1 : 0;
    }
    report.Check(failureLines == 1, "the failure line is not written once");
    if (manager) {
        report.Check(manager->GetProviderNames().empty(), "a provider was registered");
    }
    report.Exit();
}

TEST(UnionPluginLoad, RegistersOneUnionProviderWithTheDirectoryItWasLoadedFrom)
{
    EXPECT_EXIT(RegistersFromDirectory(kRealDladdr, PluginDirectory()), testing::ExitedWithCode(0), "");
}

TEST(UnionPluginLoad, FileNameWithoutDirectoryMeansTheCurrentDirectory)
{
    EXPECT_EXIT(RegistersFromDirectory(kBareFileName, "."), testing::ExitedWithCode(0), "");
}

TEST(UnionPluginLoad, LoaderThatCannotNameTheFileMeansOneFailureLineAndNoRegistration)
{
    const boost::shared_ptr<INamespaceProviderManager> manager(new RecordingProviderManager());
    EXPECT_EXIT(FailsWithOneLine(kFailingDladdr, manager, 1), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(FailsWithOneLine(kNoFileName, manager, 1), testing::ExitedWithCode(0), "");
}

// Faults of the registration are caught by the load-time entry.
TEST(UnionPluginLoad, RegistrationFaultIsLoggedAndTheLibraryStaysLoaded)
{
    const boost::shared_ptr<INamespaceProviderManager> refusing(new RecordingProviderManager(true));
    EXPECT_EXIT(FailsWithOneLine(kRealDladdr, refusing, 1), testing::ExitedWithCode(0), "");
    // An empty manager: the pointer check's own line, then the failure line.
    EXPECT_EXIT(FailsWithOneLine(kRealDladdr, boost::shared_ptr<INamespaceProviderManager>(), 2),
                testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
