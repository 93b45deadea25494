// Compiling a MOF of the full DMTF schema's size and shape into its CIM-XML
// documents, against a bare tokenizing pass over the same bytes; and MOF to a
// loaded repository (compile, then load every document), against a budget of
// half a second.
#include <stdexcept>
#include <string>
#include <vector>

#include <malloc.h>

#include <benchmark/benchmark.h>
#include <boost/shared_ptr.hpp>

#include "bench/TPairedTiming.h"
#include "bench/mof/TSyntheticMof.h"
#include "host/TNamespacePopulator.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "unionhost/mof/TMofCompiler.h"
#include "unionhost/mof/TMofLexer.h"

namespace {

using namespace NQOVKSV20;

const double kCompileTarget = 3.0;
const double kRepositoryBudgetSeconds = 0.5;
// At ten pairs the median moved by up to a third between runs of one binary.
const int kPairs = 30;

const TSyntheticMof& Schema()
{
    static const TSyntheticMof schema;
    return schema;
}

// glibc hands the free top of the heap back to the system past a threshold
// that it moves by the sizes of the large blocks freed before. A compile
// frees some 50 MB of model and documents at its end, so whether the next
// one finds that memory or faults it in again page by page hung on which
// transient buffers the last one happened to free: a few KB of change in
// one swung the compile by half. Fixed thresholds make every compile find
// the memory as the last left it; BM_Compile_FreshMemory shows the other
// case, the one a single compile in a new process has.
void FixHeapThresholds()
{
    static const bool fixed = mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1 && mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1;
    if (!fixed) {
        throw std::runtime_error("mallopt refused the heap thresholds");
    }
}

std::size_t Tokenize(const std::string& text)
{
    TMofLexer lexer(text);
    std::size_t tokens = 0;
    while (lexer.Next().fKind != TMofToken::kEnd) {
        ++tokens;
    }
    return tokens;
}

std::vector<TMofCompiler::TFile> Compile(const std::string& text)
{
    TMofCompiler compiler;
    compiler.AddText("cim_schema.mof", text);
    if (!compiler.Resolve()) {
        throw std::runtime_error(compiler.GetDiagnostics().GetMessages().front());
    }
    return compiler.Write();
}

void SetSize(benchmark::State& state, std::size_t outputBytes)
{
    // Sizes, not memory: the report takes counters named bytes for memory.
    state.counters["mof_MiB"] = static_cast<double>(Schema().GetText().size()) / (1 << 20);
    state.counters["cimxml_MiB"] = static_cast<double>(outputBytes) / (1 << 20);
    state.counters["classes"] = static_cast<double>(Schema().GetClasses());
}

std::size_t Bytes(const std::vector<TMofCompiler::TFile>& files)
{
    std::size_t bytes = 0;
    for (const auto& file : files) {
        bytes += file.fDocument.GetSize();
    }
    return bytes;
}

// Parsed and resolved: all of a compile but the qualifier and instance
// files, as each class's document is written while it is resolved.
std::size_t CompileToModel(const std::string& text)
{
    TMofCompiler compiler;
    compiler.AddText("cim_schema.mof", text);
    if (!compiler.Resolve()) {
        throw std::runtime_error(compiler.GetDiagnostics().GetMessages().front());
    }
    return compiler.GetSchema().fOrder.size();
}

// Each compile is paired with a tokenizing pass just before it.
template <class TWork> void RunPaired(benchmark::State& state, TWork work, bool freshMemory = false)
{
    FixHeapThresholds();
    const std::string& text = Schema().GetText();
    std::vector<double> ratios;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (freshMemory) {
            ::malloc_trim(0);
        }
        const double reference = TPairedTiming::Seconds([&text]() { benchmark::DoNotOptimize(Tokenize(text)); });
        state.ResumeTiming();
        ratios.push_back(TPairedTiming::Seconds([&]() { bytes = work(text); }) / reference);
    }
    SetSize(state, bytes);
    state.counters["ratio"] = TPairedTiming::Median(ratios);
    state.counters["target"] = kCompileTarget;
}

// MOF to its CIM-XML documents in memory.
void BM_Compile(benchmark::State& state)
{
    RunPaired(state, [](const std::string& text) { return Bytes(Compile(text)); });
}
BENCHMARK(BM_Compile)->Unit(benchmark::kMillisecond)->Iterations(kPairs);

// For information: each compile on memory given back to the system first.
void BM_Compile_FreshMemory(benchmark::State& state)
{
    RunPaired(
        state, [](const std::string& text) { return Bytes(Compile(text)); }, true);
    state.counters.erase("target");
}
BENCHMARK(BM_Compile_FreshMemory)->Unit(benchmark::kMillisecond)->Iterations(kPairs);

// For information: how much of it is parsing and resolving.
void BM_CompileToModel(benchmark::State& state)
{
    RunPaired(state, [](const std::string& text) { return CompileToModel(text); });
    state.counters.erase("target");
    state.counters.erase("cimxml_MiB");
}
BENCHMARK(BM_CompileToModel)->Unit(benchmark::kMillisecond)->Iterations(kPairs);

void BM_Compile_Reference(benchmark::State& state)
{
    const std::string& text = Schema().GetText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Tokenize(text));
    }
}
BENCHMARK(BM_Compile_Reference)->Unit(benchmark::kMillisecond)->Iterations(kPairs);

// Compile, then load every document in list order into a new repository, as
// a union namespace is filled; the ratio is the time over the budget.
void BM_MofToRepository(benchmark::State& state)
{
    FixHeapThresholds();
    const std::string& text = Schema().GetText();
    const boost::shared_ptr<TMemoryNamespaceProvider> provider(new TMemoryNamespaceProvider("repository"));
    std::vector<double> seconds;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const double elapsed = TPairedTiming::Seconds([&]() {
            const std::vector<TMofCompiler::TFile> files = Compile(text);
            const boost::shared_ptr<TMemoryNamespace> repository = TMemoryNamespace::Create(provider);
            for (const auto& file : files) {
                TNamespacePopulator::PopulateFromXMLText(repository, file.fDocument.ToString(), file.fName);
            }
            bytes = Bytes(files);
            if (repository->GetClassCount() != Schema().GetClasses()) {
                throw std::runtime_error("not every class loaded");
            }
            state.PauseTiming(); // the repository goes away untimed
        });
        state.ResumeTiming();
        seconds.push_back(elapsed / kRepositoryBudgetSeconds);
    }
    SetSize(state, bytes);
    state.counters["ratio"] = TPairedTiming::Median(seconds);
    state.counters["target"] = 1.0;
}
BENCHMARK(BM_MofToRepository)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
