// The union namespace's own cost over in-memory namespaces, each against a
// reference doing the same host work directly, measured in the same run:
// attachment, class lookup, subclass enumeration and instance lookup; the
// memory of a union class entry; and how attachment and lookups grow from 1
// to 64 underlying namespaces.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>

#include <benchmark/benchmark.h>
#include <boost/shared_ptr.hpp>

#include "bench/plugin/TBenchNamespace.h"
#include "class/TUnionClass.h"
#include "host/ICIMClass.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "namespace/TUnionNamespace.h"

namespace {

using namespace NQOVKSV20;

const TBenchNamespace::TShape kTree = {1000, 20, 4};
const TBenchNamespace::TShape kScalingTree = {256, 8, 4};
const int kMaxNamespaces = 64;

boost::shared_ptr<ICIMNamespace> NewRepository()
{
    const boost::shared_ptr<INamespaceProvider> provider(new TMemoryNamespaceProvider("repository"));
    return provider->AllocateNamespace(TContextMap(), false, "");
}

// A union namespace as the provider makes it, over a repository already filled.
boost::shared_ptr<TUnionNamespace> NewUnion(const boost::shared_ptr<ICIMNamespace>& repository)
{
    TContextMap context;
    context["repository"] = TCIMValue(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&repository)));
    return boost::shared_ptr<TUnionNamespace>(new TUnionNamespace(context));
}

// Visits every class as attachment does (the name, then the direct
// subclasses), recording nothing.
struct TBareWalk {
    bool operator()(boost::shared_ptr<ICIMClass> cls) const
    {
        const std::string name = cls->GetName(TContextMap());
        benchmark::DoNotOptimize(name.data());
        cls->EnumerateSubClasses(ICIMClass::TClassCallback(TBareWalk()), false, TContextMap());
        return true;
    }
};

bool TakeName(boost::shared_ptr<ICIMClass> cls)
{
    benchmark::DoNotOptimize(cls.get());
    return true;
}

const TBenchNamespace& AttachTree()
{
    static const TBenchNamespace tree("plugin", "Bench_", kTree);
    return tree;
}

void BM_Attach(benchmark::State& state)
{
    const boost::shared_ptr<ICIMNamespace> repository = NewRepository();
    for (auto _ : state) {
        state.PauseTiming();
        boost::shared_ptr<TUnionNamespace> unionNamespace = NewUnion(repository);
        state.ResumeTiming();
        unionNamespace->AddUnderlyingNamespace(AttachTree().GetNamespace(), TContextMap());
        state.PauseTiming();
        unionNamespace.reset();
        state.ResumeTiming();
    }
    state.counters["classes"] = kTree.fClasses;
    state.counters["target"] = 1.5;
}

void BM_Attach_Reference(benchmark::State& state)
{
    for (auto _ : state) {
        // The same pauses as BM_Attach, so that their cost cancels out.
        state.PauseTiming();
        state.ResumeTiming();
        AttachTree().GetNamespace()->EnumerateRootClasses(ICIMClass::TClassCallback(TBareWalk()), TContextMap());
        state.PauseTiming();
        state.ResumeTiming();
    }
    state.counters["classes"] = kTree.fClasses;
}

// A repository holding the tree's classes, and a union namespace over it.
struct TLookupSetUp {
    TLookupSetUp() : fTree("repository", "Bench_", kTree), fUnion(NewUnion(fTree.GetNamespace())) {}

    TBenchNamespace fTree;
    boost::shared_ptr<ICIMNamespace> fUnion;
};

const TLookupSetUp& Lookup()
{
    static const TLookupSetUp setUp;
    return setUp;
}

void RunGetClass(benchmark::State& state, const boost::shared_ptr<ICIMNamespace>& asked)
{
    const std::vector<std::string>& names = Lookup().fTree.GetClassNames();
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(asked->GetClass(names[next], TContextMap()));
        next = next + 1 == names.size() ? 0 : next + 1;
    }
}

void BM_GetClass(benchmark::State& state)
{
    RunGetClass(state, Lookup().fUnion);
    state.counters["target"] = 1.25;
}

void BM_GetClass_Reference(benchmark::State& state)
{
    RunGetClass(state, Lookup().fTree.GetNamespace());
}

// A class "Bench_Parent" in two namespaces with 16 subclasses each, 8 of
// them named alike, so the union class reports 24 names out of 32 reports;
// the repository knows all 24.
struct TSubclassSetUp {
    TSubclassSetUp() : fRepository("repository", "", {0, 0, 1}), fA("alpha", "", {0, 0, 1}), fB("beta", "", {0, 0, 1})
    {
        for (TBenchNamespace* tree : {&fRepository, &fA, &fB}) {
            tree->AddClass("Bench_Parent");
        }
        for (int i = 0; i < 24; ++i) {
            const std::string name = "Bench_Sub" + std::to_string(i);
            fRepository.AddClass(name, "Bench_Parent");
            (i < 16 ? fA : fB).AddClass(name, "Bench_Parent");
            if (i >= 8 && i < 16) {
                fB.AddClass(name, "Bench_Parent");
            }
            fNames.push_back(name);
        }
        fUnion = NewUnion(fRepository.GetNamespace());
        fUnion->AddUnderlyingNamespace(fA.GetNamespace(), TContextMap());
        fUnion->AddUnderlyingNamespace(fB.GetNamespace(), TContextMap());
        fUnionParent = fUnion->GetUnionClassMap().at("Bench_Parent");
    }

    TBenchNamespace fRepository;
    TBenchNamespace fA;
    TBenchNamespace fB;
    std::vector<std::string> fNames;
    boost::shared_ptr<TUnionNamespace> fUnion;
    boost::shared_ptr<TUnionClass> fUnionParent;
};

const TSubclassSetUp& Subclasses()
{
    static const TSubclassSetUp setUp;
    return setUp;
}

void BM_EnumerateSubClasses(benchmark::State& state)
{
    const TSubclassSetUp& setUp = Subclasses();
    for (auto _ : state) {
        setUp.fUnionParent->EnumerateSubClasses(ICIMClass::TClassCallback(TakeName), false, TContextMap());
    }
    state.counters["names"] = static_cast<double>(setUp.fNames.size());
    state.counters["target"] = 2.0;
}

// The direct reports of both underlying classes, then one repository lookup per name.
void BM_EnumerateSubClasses_Reference(benchmark::State& state)
{
    const TSubclassSetUp& setUp = Subclasses();
    const std::vector<boost::shared_ptr<ICIMClass>>& underlying = setUp.fUnionParent->GetUnderlyingClasses();
    const boost::shared_ptr<ICIMNamespace>& repository = setUp.fRepository.GetNamespace();
    for (auto _ : state) {
        for (const boost::shared_ptr<ICIMClass>& cls : underlying) {
            cls->EnumerateSubClasses(ICIMClass::TClassCallback(TakeName), false, TContextMap());
        }
        for (const std::string& name : setUp.fNames) {
            benchmark::DoNotOptimize(repository->GetClass(name, TContextMap()));
        }
    }
    state.counters["names"] = static_cast<double>(setUp.fNames.size());
}

// A class of that name in two namespaces, its instance in the first.
struct TInstanceSetUp {
    TInstanceSetUp()
        : fRepository(NewRepository()), fA("alpha", "", {0, 0, 1}), fB("beta", "", {0, 0, 1}), fPath("Bench_Item")
    {
        fA.AddClassWithInstance("Bench_Item");
        fB.AddClass("Bench_Item");
        fUnion = NewUnion(fRepository);
        fUnion->AddUnderlyingNamespace(fA.GetNamespace(), TContextMap());
        fUnion->AddUnderlyingNamespace(fB.GetNamespace(), TContextMap());
    }

    boost::shared_ptr<ICIMNamespace> fRepository;
    TBenchNamespace fA;
    TBenchNamespace fB;
    TCIMReference fPath;
    boost::shared_ptr<ICIMNamespace> fUnion;
};

const TInstanceSetUp& Instances()
{
    static const TInstanceSetUp setUp;
    return setUp;
}

void RunGetInstance(benchmark::State& state, const boost::shared_ptr<ICIMNamespace>& asked)
{
    const TCIMReference& path = Instances().fPath;
    if (!asked->GetInstance(path, TContextMap())) {
        state.SkipWithError("the instance is not found");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(asked->GetInstance(path, TContextMap()));
    }
}

void BM_GetInstance(benchmark::State& state)
{
    RunGetInstance(state, Instances().fUnion);
    state.counters["target"] = 1.3;
}

void BM_GetInstance_Reference(benchmark::State& state)
{
    RunGetInstance(state, Instances().fA.GetNamespace());
}

std::size_t HeapInUse()
{
    return ::mallinfo2().uordblks;
}

// Heap bytes that attaching the tree adds to a new union namespace, per class.
void BM_UnionClassEntryBytes(benchmark::State& state)
{
    const boost::shared_ptr<ICIMNamespace> repository = NewRepository();
    AttachTree();
    double bytes = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        boost::shared_ptr<TUnionNamespace> unionNamespace = NewUnion(repository);
        unionNamespace->AddUnderlyingNamespace(AttachTree().GetNamespace(), TContextMap());
        bytes = static_cast<double>(HeapInUse() - before) / static_cast<double>(kTree.fClasses);
        state.PauseTiming();
        unionNamespace.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_entry"] = bytes;
}

// Namespaces of one class tree and a provider of their own ("p0", "p1"...).
const std::vector<std::unique_ptr<TBenchNamespace>>& ScalingNamespaces()
{
    static std::vector<std::unique_ptr<TBenchNamespace>> namespaces;
    if (namespaces.empty()) {
        for (int i = 0; i < kMaxNamespaces; ++i) {
            namespaces.emplace_back(new TBenchNamespace("p" + std::to_string(i), "Bench_", kScalingTree));
        }
    }
    return namespaces;
}

boost::shared_ptr<TUnionNamespace> UnionOver(const boost::shared_ptr<ICIMNamespace>& repository, int count)
{
    const boost::shared_ptr<TUnionNamespace> unionNamespace = NewUnion(repository);
    for (int i = 0; i < count; ++i) {
        unionNamespace->AddUnderlyingNamespace(ScalingNamespaces()[i]->GetNamespace(), TContextMap());
    }
    return unionNamespace;
}

void BM_AttachScaling(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const boost::shared_ptr<ICIMNamespace> repository = NewRepository();
    ScalingNamespaces();
    for (auto _ : state) {
        boost::shared_ptr<TUnionNamespace> unionNamespace = UnionOver(repository, count);
        state.PauseTiming();
        unionNamespace.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}

// Class lookup by the provider of the last namespace: every namespace is
// asked for its provider's name.
void BM_GetClassScaling(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const boost::shared_ptr<ICIMNamespace> repository = NewRepository();
    const boost::shared_ptr<TUnionNamespace> unionNamespace = UnionOver(repository, count);
    TContextMap context;
    context["nspID"] = TCIMValue("p" + std::to_string(count - 1));
    if (!unionNamespace->GetClass("Bench_1", context)) {
        state.SkipWithError("the class is not found");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(unionNamespace->GetClass("Bench_1", context));
    }
    state.SetComplexityN(count);
}

// Instance lookup of a path that no namespace knows: every namespace is asked.
void BM_GetInstanceScaling(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const boost::shared_ptr<ICIMNamespace> repository = NewRepository();
    const boost::shared_ptr<TUnionNamespace> unionNamespace = UnionOver(repository, count);
    const TCIMReference path("Bench_1");
    for (auto _ : state) {
        benchmark::DoNotOptimize(unionNamespace->GetInstance(path, TContextMap()));
    }
    state.SetComplexityN(count);
}

BENCHMARK(BM_Attach_Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Attach)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetClass_Reference);
BENCHMARK(BM_GetClass);
BENCHMARK(BM_EnumerateSubClasses_Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnumerateSubClasses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetInstance_Reference);
BENCHMARK(BM_GetInstance);
BENCHMARK(BM_UnionClassEntryBytes)->Iterations(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AttachScaling)
    ->RangeMultiplier(2)
    ->Range(1, kMaxNamespaces)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetClassScaling)->RangeMultiplier(2)->Range(1, kMaxNamespaces)->Complexity(benchmark::oN);
BENCHMARK(BM_GetInstanceScaling)->RangeMultiplier(2)->Range(1, kMaxNamespaces)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
