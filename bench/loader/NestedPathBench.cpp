// Loading an instance whose key nests references N levels deep, against an
// instance of the same file size whose key holds N plain bindings, measured
// in the same run: the time, the heap the repository holds afterwards and
// the length of the instance's path as text. Past the nesting limit the
// load is refused, which must cost less than the flat load, not more. The
// heap counters miss small blocks that malloc's per-thread cache hands out
// again; GLIBC_TUNABLES=glibc.malloc.tcache_count=0 counts them too.
#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include <malloc.h>

#include <benchmark/benchmark.h>
#include <boost/shared_ptr.hpp>

#include "bench/TPairedTiming.h"
#include "host/ICIMInstance.h"
#include "host/ILogger.h"
#include "host/TNamespacePopulator.h"
#include "host/TRootObject.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"

namespace {

using namespace NQOVKSV20;

// The flat load may take at most this share of the nested one's time.
const double kTarget = 2.0;

class TSilentLogger : public ILogger {
public:
    void Log(EKSVLogSeverity, std::string) override {}
};

const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.4\">"
                     "<DECLARATION><DECLGROUP.WITHNAME>";
const char kTail[] = "</DECLGROUP.WITHNAME></DECLARATION></CIM>\n";

const char kClasses[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.4\"><DECLARATION><DECLGROUP>"
    "<VALUE.OBJECT><CLASS NAME=\"NP_Link\">"
    "<PROPERTY.REFERENCE NAME=\"Target\" REFERENCECLASS=\"NP_Link\">"
    "<QUALIFIER NAME=\"Key\" TYPE=\"boolean\"><VALUE>true</VALUE></QUALIFIER></PROPERTY.REFERENCE>"
    "</CLASS></VALUE.OBJECT></DECLGROUP></DECLARATION></CIM>\n";

// A leaf with the characters that an object path escapes.
const char kLeaf[] = "<INSTANCENAME CLASSNAME=\"NP_Leaf\"><KEYBINDING NAME=\"Name\">"
                     "<KEYVALUE>a \"quoted\" \\ leaf</KEYVALUE></KEYBINDING></INSTANCENAME>";

std::string Instance(const std::string& name)
{
    return std::string(kHead) + "<VALUE.NAMEDOBJECT>" + name + "<INSTANCE CLASSNAME=\"NP_Link\"/>" +
           "</VALUE.NAMEDOBJECT>" + kTail;
}

// NP_Link.Target -> NP_Link.Target -> ... -> NP_Leaf: levels references, one in another.
std::string NestedFile(std::size_t levels)
{
    std::string name = kLeaf;
    for (std::size_t i = 0; i < levels; ++i) {
        name = "<INSTANCENAME CLASSNAME=\"NP_Link\"><KEYBINDING NAME=\"Target\"><VALUE.REFERENCE>" + name +
               "</VALUE.REFERENCE></KEYBINDING></INSTANCENAME>";
    }
    return Instance(name);
}

// One reference of levels bindings beside each other, padded to the nested file's size.
std::string FlatFile(std::size_t levels, std::size_t size)
{
    std::string bindings;
    for (std::size_t i = 0; i < levels; ++i) {
        bindings +=
            "<KEYBINDING NAME=\"K" + std::to_string(i) + "\"><KEYVALUE>a \"quoted\" \\ leaf</KEYVALUE></KEYBINDING>";
    }
    std::string file = Instance("<INSTANCENAME CLASSNAME=\"NP_Link\"><KEYBINDING NAME=\"Target\"><VALUE.REFERENCE>"
                                "<INSTANCENAME CLASSNAME=\"NP_Leaf\">" +
                                bindings + "</INSTANCENAME></VALUE.REFERENCE></KEYBINDING></INSTANCENAME>");
    if (file.size() < size) {
        file.insert(file.find("<CIM"), std::string(size - file.size(), ' '));
    }
    return file;
}

std::size_t HeapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

boost::shared_ptr<TMemoryNamespace> Repository()
{
    static const boost::shared_ptr<TMemoryNamespaceProvider> provider(new TMemoryNamespaceProvider("repository"));
    const boost::shared_ptr<TMemoryNamespace> repository = TMemoryNamespace::Create(provider);
    TNamespacePopulator::PopulateFromXMLText(repository, kClasses, "classes.xml");
    return repository;
}

struct TLoadResult {
    double fSeconds = 0;
    std::size_t fHeld = 0;
    std::size_t fPathBytes = 0;
    bool fLoaded = false;
};

TLoadResult Load(const std::string& file)
{
    const boost::shared_ptr<TMemoryNamespace> repository = Repository();
    TLoadResult result;
    const std::size_t before = HeapInUse();
    TNamespacePopulator::TElementList loaded;
    result.fSeconds = TPairedTiming::Seconds([&]() {
        try {
            loaded = TNamespacePopulator::PopulateFromXMLText(repository, file, "instances.xml");
            result.fLoaded = true;
        } catch (const std::exception&) {
            // Refused, or (without the limit) out of memory.
        }
    });
    result.fHeld = HeapInUse() - before;
    if (result.fLoaded) {
        const boost::shared_ptr<ICIMInstance> instance = boost::dynamic_pointer_cast<ICIMInstance>(loaded.back());
        result.fPathBytes = instance->GetPath().ToString().size();
    }
    return result;
}

void BM_NestedReference(benchmark::State& state)
{
    const boost::shared_ptr<ILogger> logger = TRootObject::SetCoreLogger(boost::shared_ptr<ILogger>(new TSilentLogger));
    const std::size_t levels = static_cast<std::size_t>(state.range(0));
    const std::string nested = NestedFile(levels);
    const std::string flat = FlatFile(levels, nested.size());
    std::vector<double> ratios;
    TLoadResult last;
    TLoadResult reference;
    for (auto _ : state) {
        state.PauseTiming();
        reference = Load(flat);
        state.ResumeTiming();
        last = Load(nested);
        ratios.push_back(last.fSeconds / reference.fSeconds);
    }
    TRootObject::SetCoreLogger(logger);
    state.counters["file_bytes"] = static_cast<double>(nested.size());
    state.counters["loaded"] = last.fLoaded ? 1 : 0;
    state.counters["held_bytes"] = static_cast<double>(last.fHeld);
    state.counters["flat_held_bytes"] = static_cast<double>(reference.fHeld);
    state.counters["path_bytes"] = static_cast<double>(last.fPathBytes);
    state.counters["flat_path_bytes"] = static_cast<double>(reference.fPathBytes);
    state.counters["ratio"] = TPairedTiming::Median(ratios);
    state.counters["target"] = kTarget;
}

BENCHMARK(BM_NestedReference)
    ->Arg(10)
    ->Arg(20)
    ->Arg(32)
    ->Arg(33)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

} // namespace

BENCHMARK_MAIN();
