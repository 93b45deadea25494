// Loading schemas through their schema list into a fresh in-memory
// repository, against a bare expat parse of the same files with empty
// callbacks, measured in the same run: a synthetic schema of the full DMTF
// schema's size and shape, and the real sample where it is present.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <benchmark/benchmark.h>
#include <boost/shared_ptr.hpp>
#include <expat.h>

#include "bench/TPairedTiming.h"
#include "bench/loader/TSyntheticSchema.h"
#include "host/TNamespacePopulator.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "schema/TSchemaParser.h"

namespace {

using namespace NQOVKSV20;

const double kTarget = 1.5;
// The full-size schema into a new repository: on reused memory, and on
// memory fresh from the system, which also pays for first touching each page.
const double kFullSchemaTarget = 1.25;
const double kFreshMemoryTarget = 1.35;

std::string ReadFile(const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[1 << 16];
        std::size_t count;
        while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
            text.append(buffer, count);
        }
        std::fclose(file);
    }
    return text;
}

// The schema list as the union namespace reads it.
std::vector<std::string> ReadList(const std::string& path)
{
    std::string text = ReadFile(path);
    TSchemaParser parser;
    parser.Parse(&text[0]);
    return parser.GetRequestedData();
}

void NoStart(void*, const XML_Char*, const XML_Char**) {}
void NoEnd(void*, const XML_Char*) {}
void NoText(void*, const XML_Char*, int) {}

void BareParse(const std::string& text)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, NoStart, NoEnd);
    XML_SetCharacterDataHandler(parser, NoText);
    if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) != XML_STATUS_OK) {
        std::fprintf(stderr, "bare parse failed: %s\n", XML_ErrorString(XML_GetErrorCode(parser)));
        std::abort();
    }
    XML_ParserFree(parser);
}

std::size_t HeapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A folder of CIM-XML files and the schema list that orders them.
struct TSchemaFiles {
    std::string fFolder;
    std::vector<std::string> fFiles;
    std::size_t fBytes = 0;

    std::string ListPath() const { return fFolder + "/schema.xml"; }
};

TSchemaFiles FilesOf(const std::string& folder)
{
    TSchemaFiles files;
    files.fFolder = folder;
    files.fFiles = ReadList(files.ListPath());
    for (const std::string& file : files.fFiles) {
        struct stat status;
        if (::stat((folder + "/" + file).c_str(), &status) == 0) {
            files.fBytes += static_cast<std::size_t>(status.st_size);
        }
    }
    return files;
}

void SetSizeCounters(benchmark::State& state, const TSchemaFiles& files)
{
    state.counters["files"] = static_cast<double>(files.fFiles.size());
    state.counters["MB"] = static_cast<double>(files.fBytes) / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.fBytes));
}

// The list and the files read from disk and parsed by expat with empty callbacks.
void ParseAll(const TSchemaFiles& files)
{
    BareParse(ReadFile(files.ListPath()));
    for (const std::string& file : files.fFiles) {
        BareParse(ReadFile(files.fFolder + "/" + file));
    }
}

void RunReference(benchmark::State& state, const TSchemaFiles& files)
{
    for (auto _ : state) {
        ParseAll(files);
    }
    SetSizeCounters(state, files);
}

long MinorFaults()
{
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Both halves of a pair, timed by hand.
double ParseSeconds(const TSchemaFiles& files)
{
    return TPairedTiming::Seconds([&files]() { ParseAll(files); });
}

double LoadSeconds(const boost::shared_ptr<TMemoryNamespace>& repository, const TSchemaFiles& files)
{
    return TPairedTiming::Seconds([&]() {
        for (const std::string& file : ReadList(files.ListPath())) {
            TNamespacePopulator::PopulateFromXMLFile(repository, files.fFolder + "/" + file);
        }
    });
}

// Where the memory of a load comes from.
enum class EHeap {
    // Whatever the allocator kept of the last load's freed repository, as
    // in a host that has loaded before.
    kReused,
    // Pages fresh from the system, as in a process's first load: the heap is
    // given back before each load.
    kFresh,
};

// The list read by the list reader and each listed file loaded by the
// populator into a fresh repository, as a new union namespace does it.
// Each load is paired with a bare parse just before it, untimed by the
// library: the ratio is the median of the pairs, so that a change of the
// machine's load between the two benchmarks does not show as a ratio.
void RunLoad(benchmark::State& state, const TSchemaFiles& files, std::size_t classes, EHeap heap, double target)
{
    const boost::shared_ptr<TMemoryNamespaceProvider> provider(new TMemoryNamespaceProvider("repository"));
    std::vector<double> ratios;
    std::size_t held = 0;
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double reference = ParseSeconds(files);
        boost::shared_ptr<TMemoryNamespace> repository = TMemoryNamespace::Create(provider);
        const std::size_t before = HeapInUse();
        const long faultsBefore = MinorFaults();
        state.ResumeTiming();

        const double load = LoadSeconds(repository, files);

        state.PauseTiming();
        faults = MinorFaults() - faultsBefore;
        held = HeapInUse() - before;
        ratios.push_back(load / reference);
        repository.reset();
        if (heap == EHeap::kFresh) {
            ::malloc_trim(0);
        }
        // The allocator sorts the freed repository's small chunks on the
        // next large request: done here, untimed, so that neither half of
        // the next pair pays for the last load's release.
        BareParse(ReadFile(files.fFolder + "/" + files.fFiles.front()));
        state.ResumeTiming();
    }
    SetSizeCounters(state, files);
    state.counters["bytes_per_class"] = static_cast<double>(held) / static_cast<double>(classes);
    state.counters["page_faults"] = static_cast<double>(faults);
    state.counters["ratio"] = TPairedTiming::Median(ratios);
    state.counters["target"] = target;
}

// The same files loaded again into a repository that holds them already:
// what every further union namespace over one repository does.
void RunReload(benchmark::State& state, const TSchemaFiles& files)
{
    const boost::shared_ptr<TMemoryNamespaceProvider> provider(new TMemoryNamespaceProvider("repository"));
    const boost::shared_ptr<TMemoryNamespace> repository = TMemoryNamespace::Create(provider);
    LoadSeconds(repository, files);
    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        const double reference = ParseSeconds(files);
        state.ResumeTiming();
        ratios.push_back(LoadSeconds(repository, files) / reference);
    }
    SetSizeCounters(state, files);
    state.counters["ratio"] = TPairedTiming::Median(ratios);
    state.counters["target"] = kTarget;
}

const TSyntheticSchema& Synthetic()
{
    static const TSyntheticSchema schema(TSyntheticSchema::FullSchema());
    return schema;
}

TSchemaFiles& SyntheticFiles()
{
    static TSchemaFiles files = FilesOf(Synthetic().GetFolder());
    return files;
}

void SetShapeCounters(benchmark::State& state)
{
    state.counters["elements"] = static_cast<double>(Synthetic().GetElements());
    state.counters["qualifiers"] = static_cast<double>(Synthetic().GetQualifiers());
}

void BM_Load_FullSchema_Reference(benchmark::State& state)
{
    RunReference(state, SyntheticFiles());
    SetShapeCounters(state);
}

void BM_Load_FullSchema(benchmark::State& state)
{
    RunLoad(state, SyntheticFiles(), SyntheticFiles().fFiles.size(), EHeap::kReused, kFullSchemaTarget);
    SetShapeCounters(state);
}

void BM_Load_FullSchema_FreshMemory(benchmark::State& state)
{
    RunLoad(state, SyntheticFiles(), SyntheticFiles().fFiles.size(), EHeap::kFresh, kFreshMemoryTarget);
    SetShapeCounters(state);
}

void BM_Load_FullSchema_Again(benchmark::State& state)
{
    RunReload(state, SyntheticFiles());
    SetShapeCounters(state);
}

// A report pairs each load with its reference by name; the load's own
// ratio counter, from pairs measured back to back, is the steadier one.
BENCHMARK(BM_Load_FullSchema_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_FullSchema)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Load_FullSchema_FreshMemory)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Load_FullSchema_Again)->Unit(benchmark::kMillisecond)->MinTime(3);

// The DMTF sample: one class a file, and one instance file.
const std::string kSampleFolder = UNION_SOURCE_DIR "/../shared/cim-schema-sample";

void RegisterSample()
{
    struct stat status;
    if (::stat((kSampleFolder + "/schema.xml").c_str(), &status) != 0) {
        return;
    }
    static TSchemaFiles files = FilesOf(kSampleFolder);
    benchmark::RegisterBenchmark("BM_Load_Sample_Reference", [](benchmark::State& state) {
        RunReference(state, files);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Load_Sample", [](benchmark::State& state) {
        RunLoad(state, files, files.fFiles.size() - 1, EHeap::kReused, kTarget);
    })->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    RegisterSample();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
