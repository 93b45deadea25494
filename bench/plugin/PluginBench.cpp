// The union namespace's own cost over the host's in-memory namespaces, each
// against a reference doing the same host work directly, measured in the
// same run: attachment, class lookup, subclass enumeration and instance
// lookup; the memory of a union class entry; and how attachment and lookups
// grow from 1 to 64 underlying namespaces.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>

#include <benchmark/benchmark.h>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "bench/TPairedTiming.h"
#include "bench/plugin/TSchemaTree.h"
#include "class/TUnionClass.h"
#include "host/ICIMClass.h"
#include "host/ICIMInstance.h"
#include "host/ICIMPropertyDecl.h"
#include "host/ICIMQualifierDecl.h"
#include "host/TCIMReference.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "namespace/TUnionNamespace.h"

namespace {

using namespace NQOVKSV20;

const TSchemaTree::TShape kScalingShape = {256, 8, 4};
const int kMaxNamespaces = 64;
// Union classes over this many underlying classes in the subclass and instance benchmarks.
const int kUnderlying = 8;
const int kSubclasses = 100;

boost::shared_ptr<ICIMNamespace> NewEmptyNamespace(const std::string& providerName)
{
    const boost::shared_ptr<INamespaceProvider> provider(new TMemoryNamespaceProvider(providerName));
    return provider->AllocateNamespace(TContextMap(), false, "");
}

// A union namespace as the provider makes it, over a repository already filled.
boost::shared_ptr<TUnionNamespace> NewUnion(const boost::shared_ptr<ICIMNamespace>& repository)
{
    TContextMap context;
    context["repository"] = TCIMValue(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&repository)));
    return boost::shared_ptr<TUnionNamespace>(new TUnionNamespace(context));
}

// The least a walk of the tree does: each class's direct subclasses, nothing recorded.
struct TBareWalk {
    bool operator()(boost::shared_ptr<ICIMClass> cls) const
    {
        benchmark::DoNotOptimize(cls.get());
        cls->EnumerateSubClasses(ICIMClass::TClassCallback(TBareWalk()), false, TContextMap());
        return true;
    }
};

bool TakeClass(boost::shared_ptr<ICIMClass> cls)
{
    benchmark::DoNotOptimize(cls.get());
    return true;
}

double Repeat(int count, const boost::function<void()>& once)
{
    return TPairedTiming::Seconds([count, &once]() {
        for (int i = 0; i < count; ++i) {
            once();
        }
    });
}

// Runs a batch and answers the seconds of what it measures.
typedef boost::function<double()> TTimedBatch;

// Rounds of a measured batch right after a batch of its reference: the
// median of their ratios, which a change of the machine's speed between two
// separate benchmarks does not sway. The report prefers it to time / reference.
// The reference is timed warm, as in its own benchmark's loop: a first run
// of each round brings back into the caches what the measured batch pushed out.
void SetPairedRatio(benchmark::State& state, const TTimedBatch& measured, const TTimedBatch& reference)
{
    const int kRounds = 31;
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
        reference();
        const double referenceSeconds = reference();
        ratios.push_back(measured() / referenceSeconds);
    }
    state.counters["ratio"] = TPairedTiming::Median(ratios);
}

const TSchemaTree& FullTree()
{
    static const TSchemaTree tree(TSchemaTree::FullSchema());
    return tree;
}

void CountTree(benchmark::State& state)
{
    state.counters["classes"] = static_cast<double>(FullTree().GetClassNames().size());
    state.counters["levels"] = FullTree().GetLevels();
}

const boost::shared_ptr<ICIMNamespace>& AttachedNamespace()
{
    static const boost::shared_ptr<ICIMNamespace> attached = FullTree().NewNamespace("plugin");
    return attached;
}

void WalkAttached()
{
    AttachedNamespace()->EnumerateRootClasses(ICIMClass::TClassCallback(TBareWalk()), TContextMap());
}

void BM_Attach(benchmark::State& state)
{
    const boost::shared_ptr<ICIMNamespace> repository = NewEmptyNamespace("repository");
    const boost::shared_ptr<ICIMNamespace>& attached = AttachedNamespace();
    for (auto _ : state) {
        state.PauseTiming();
        boost::shared_ptr<TUnionNamespace> unionNamespace = NewUnion(repository);
        state.ResumeTiming();
        unionNamespace->AddUnderlyingNamespace(attached, TContextMap());
        state.PauseTiming();
        unionNamespace.reset();
        state.ResumeTiming();
    }
    SetPairedRatio(
        state,
        [&]() {
            const boost::shared_ptr<TUnionNamespace> unionNamespace = NewUnion(repository);
            return TPairedTiming::Seconds([&]() { unionNamespace->AddUnderlyingNamespace(attached, TContextMap()); });
        },
        []() { return TPairedTiming::Seconds(WalkAttached); });
    CountTree(state);
    state.counters["target"] = 1.5;
}

void BM_Attach_Reference(benchmark::State& state)
{
    for (auto _ : state) {
        // The same pauses as BM_Attach, so that their cost cancels out.
        state.PauseTiming();
        state.ResumeTiming();
        WalkAttached();
        state.PauseTiming();
        state.ResumeTiming();
    }
    CountTree(state);
}

// A repository holding the full tree, and a union namespace over it with
// one namespace of the same tree attached.
struct TLookupSetUp {
    TLookupSetUp() : fRepository(FullTree().NewNamespace("repository")), fUnion(NewUnion(fRepository))
    {
        fUnion->AddUnderlyingNamespace(AttachedNamespace(), TContextMap());
    }

    boost::shared_ptr<ICIMNamespace> fRepository;
    boost::shared_ptr<TUnionNamespace> fUnion;
};

const TLookupSetUp& Lookup()
{
    static const TLookupSetUp setUp;
    return setUp;
}

// Each class of the tree in turn.
void AskNextClass(ICIMNamespace& asked, std::size_t& next)
{
    const std::vector<std::string>& names = FullTree().GetClassNames();
    benchmark::DoNotOptimize(asked.GetClass(names[next], TContextMap()));
    next = next + 1 == names.size() ? 0 : next + 1;
}

void RunGetClass(benchmark::State& state, ICIMNamespace& asked)
{
    std::size_t next = 0;
    for (auto _ : state) {
        AskNextClass(asked, next);
    }
}

TTimedBatch EveryClassOf(ICIMNamespace& asked)
{
    return [&asked]() {
        std::size_t next = 0;
        return Repeat(static_cast<int>(FullTree().GetClassNames().size()), [&]() { AskNextClass(asked, next); });
    };
}

void BM_GetClass(benchmark::State& state)
{
    RunGetClass(state, *Lookup().fUnion);
    SetPairedRatio(state, EveryClassOf(*Lookup().fUnion), EveryClassOf(*Lookup().fRepository));
    state.counters["target"] = 1.25;
}

void BM_GetClass_Reference(benchmark::State& state)
{
    RunGetClass(state, *Lookup().fRepository);
}

// One class with 100 direct subclasses in the repository and in 8 underlying
// namespaces, so its union class has 8 underlying classes that all report
// the same 100 names.
struct TSubclassSetUp {
    TSubclassSetUp() : fTree(TSchemaTree::TShape{kSubclasses + 1, 1, 2}), fRepository(fTree.NewNamespace("repository"))
    {
        fUnion = NewUnion(fRepository);
        for (int i = 0; i < kUnderlying; ++i) {
            fUnion->AddUnderlyingNamespace(fTree.NewNamespace("p" + std::to_string(i)), TContextMap());
        }
        fUnionParent = fUnion->GetUnionClassMap().at(fTree.GetClassNames().front());
        fSubclassNames.assign(fTree.GetClassNames().begin() + 1, fTree.GetClassNames().end());
    }

    TSchemaTree fTree;
    boost::shared_ptr<ICIMNamespace> fRepository;
    boost::shared_ptr<TUnionNamespace> fUnion;
    boost::shared_ptr<TUnionClass> fUnionParent;
    std::vector<std::string> fSubclassNames;
};

const TSubclassSetUp& Subclasses()
{
    static const TSubclassSetUp setUp;
    return setUp;
}

void CountSubclasses(benchmark::State& state)
{
    state.counters["names"] = kSubclasses;
    state.counters["underlying"] = static_cast<double>(Subclasses().fUnionParent->GetUnderlyingClasses().size());
}

void EnumerateUnionSubclasses()
{
    Subclasses().fUnionParent->EnumerateSubClasses(ICIMClass::TClassCallback(TakeClass), false, TContextMap());
}

// What the union class replaces: the direct reports of its 8 underlying
// classes, then one repository lookup per distinct name.
void EnumerateSubclassesDirectly()
{
    const TSubclassSetUp& setUp = Subclasses();
    for (const boost::shared_ptr<ICIMClass>& cls : setUp.fUnionParent->GetUnderlyingClasses()) {
        cls->EnumerateSubClasses(ICIMClass::TClassCallback(TakeClass), false, TContextMap());
    }
    for (const std::string& name : setUp.fSubclassNames) {
        benchmark::DoNotOptimize(setUp.fRepository->GetClass(name, TContextMap()));
    }
}

void BM_EnumerateSubClasses(benchmark::State& state)
{
    for (auto _ : state) {
        EnumerateUnionSubclasses();
    }
    SetPairedRatio(
        state, []() { return Repeat(10, EnumerateUnionSubclasses); },
        []() { return Repeat(10, EnumerateSubclassesDirectly); });
    CountSubclasses(state);
    state.counters["target"] = 2.0;
}

void BM_EnumerateSubClasses_Reference(benchmark::State& state)
{
    for (auto _ : state) {
        EnumerateSubclassesDirectly();
    }
    CountSubclasses(state);
}

// 8 underlying namespaces of the full tree. One class has its instance in
// the first namespace only, another in the last only. Keyed, both classes
// carry the two string keys most managed elements have and the paths name
// them; keyless, the paths are the class names alone, which makes the direct
// lookup as cheap as it gets.
struct TInstanceSetUp {
    explicit TInstanceSetUp(bool keyed)
        : fRepository(FullTree().NewNamespace("repository")),
          fFirstPath(PathOf(FullTree().GetClassNames()[FullTree().GetClassNames().size() / 2], keyed)),
          fLastPath(PathOf(FullTree().GetClassNames()[FullTree().GetClassNames().size() / 2 + 1], keyed))
    {
        fUnion = NewUnion(fRepository);
        for (int i = 0; i < kUnderlying; ++i) {
            fUnderlying.push_back(FullTree().NewNamespace("p" + std::to_string(i)));
            if (keyed) {
                AddKeys(*fUnderlying.back(), fFirstPath.GetClassName());
                AddKeys(*fUnderlying.back(), fLastPath.GetClassName());
            }
            fUnion->AddUnderlyingNamespace(fUnderlying.back(), TContextMap());
        }
        AddInstance(*fUnderlying.front(), fFirstPath);
        AddInstance(*fUnderlying.back(), fLastPath);
    }

    static TCIMReference PathOf(const std::string& className, bool keyed)
    {
        if (!keyed) {
            return TCIMReference(className);
        }
        return TCIMReference::Parse(className + ".CreationClassName=\"" + className + "\",Name=\"host1\"");
    }

    static void AddKeys(ICIMNamespace& cimNamespace, const std::string& className)
    {
        const boost::shared_ptr<ICIMQualifierDecl> key = cimNamespace.AllocateQualifierDecl(
            "Key", TCIMValue(false), ICIMQualifierDecl::kScopeAny, ICIMQualifierDecl::kFlavorToSubclass, TContextMap());
        const boost::shared_ptr<ICIMClass> cls = cimNamespace.GetClass(className, TContextMap());
        for (const char* name : {"CreationClassName", "Name"}) {
            const boost::shared_ptr<ICIMPropertyDecl> decl =
                cls->AllocatePropertyDecl(name, TCIMValue::Null(TCIMValue::TCIMType::kString), TContextMap());
            decl->AddQualifier(decl->AllocateQualifier(key, TCIMValue(true), TContextMap()), TContextMap());
        }
    }

    static void AddInstance(ICIMNamespace& cimNamespace, const TCIMReference& path)
    {
        const boost::shared_ptr<ICIMClass> cls = cimNamespace.GetClass(path.GetClassName(), TContextMap());
        const boost::shared_ptr<ICIMInstance> instance = cls->AllocateInstance(TContextMap());
        for (const auto& binding : path.GetKeyBindings()) {
            instance->SetPropertyValue(binding.first, binding.second);
        }
        cls->AddInstance(instance);
    }

    boost::shared_ptr<ICIMNamespace> fRepository;
    std::vector<boost::shared_ptr<ICIMNamespace>> fUnderlying;
    TCIMReference fFirstPath;
    TCIMReference fLastPath;
    boost::shared_ptr<TUnionNamespace> fUnion;
};

const TInstanceSetUp& Instances(bool keyed = true)
{
    static const TInstanceSetUp keyedSetUp(true);
    static const TInstanceSetUp keylessSetUp(false);
    return keyed ? keyedSetUp : keylessSetUp;
}

bool Found(benchmark::State& state, const boost::shared_ptr<ICIMInstance>& instance)
{
    if (!instance) {
        state.SkipWithError("the instance is not found");
    }
    return static_cast<bool>(instance);
}

const int kInstanceBatch = 1000;

// The union namespace asked for the path, against the direct lookup given.
void RunUnionGetInstance(benchmark::State& state, const TInstanceSetUp& setUp, const TCIMReference& path,
                         const boost::function<void()>& direct)
{
    const ICIMNamespace& unionNamespace = *setUp.fUnion;
    if (!Found(state, unionNamespace.GetInstance(path, TContextMap()))) {
        return;
    }
    const boost::function<void()> once = [&]() {
        benchmark::DoNotOptimize(unionNamespace.GetInstance(path, TContextMap()));
    };
    for (auto _ : state) {
        once();
    }
    SetPairedRatio(
        state, [&]() { return Repeat(kInstanceBatch, once); }, [&]() { return Repeat(kInstanceBatch, direct); });
    state.counters["underlying"] = kUnderlying;
}

// The namespace that holds the instance, asked directly.
boost::function<void()> AskFirst(const TInstanceSetUp& setUp)
{
    return [&setUp]() {
        benchmark::DoNotOptimize(setUp.fUnderlying.front()->GetInstance(setUp.fFirstPath, TContextMap()));
    };
}

// The same 8 questions the union namespace asks for the last namespace's instance.
void AskEachForTheLast()
{
    const TInstanceSetUp& setUp = Instances();
    boost::shared_ptr<ICIMInstance> instance;
    for (auto it = setUp.fUnderlying.begin(); !instance && it != setUp.fUnderlying.end(); ++it) {
        instance = (*it)->GetInstance(setUp.fLastPath, TContextMap());
    }
    benchmark::DoNotOptimize(instance);
}

void RunFirstGetInstance(benchmark::State& state, const TInstanceSetUp& setUp)
{
    if (!Found(state, setUp.fUnderlying.front()->GetInstance(setUp.fFirstPath, TContextMap()))) {
        return;
    }
    const boost::function<void()> once = AskFirst(setUp);
    for (auto _ : state) {
        once();
    }
}

void BM_GetInstance(benchmark::State& state)
{
    RunUnionGetInstance(state, Instances(), Instances().fFirstPath, AskFirst(Instances()));
    state.counters["target"] = 1.3;
}

void BM_GetInstance_Reference(benchmark::State& state)
{
    RunFirstGetInstance(state, Instances());
}

void BM_GetInstanceKeyless(benchmark::State& state)
{
    RunUnionGetInstance(state, Instances(false), Instances(false).fFirstPath, AskFirst(Instances(false)));
    state.counters["target"] = 1.3;
}

void BM_GetInstanceKeyless_Reference(benchmark::State& state)
{
    RunFirstGetInstance(state, Instances(false));
}

// The instance of the last namespace: all 8 are asked.
void BM_GetInstanceLast(benchmark::State& state)
{
    RunUnionGetInstance(state, Instances(), Instances().fLastPath, AskEachForTheLast);
}

void BM_GetInstanceLast_Reference(benchmark::State& state)
{
    for (auto _ : state) {
        AskEachForTheLast();
    }
}

std::size_t HeapInUse()
{
    return ::mallinfo2().uordblks;
}

// Heap bytes that attaching the full tree adds to a new union namespace, per class.
void BM_UnionClassEntryBytes(benchmark::State& state)
{
    const boost::shared_ptr<ICIMNamespace> repository = NewEmptyNamespace("repository");
    const boost::shared_ptr<ICIMNamespace>& attached = AttachedNamespace();
    double bytes = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        boost::shared_ptr<TUnionNamespace> unionNamespace = NewUnion(repository);
        unionNamespace->AddUnderlyingNamespace(attached, TContextMap());
        bytes = static_cast<double>(HeapInUse() - before) / static_cast<double>(FullTree().GetClassNames().size());
        state.PauseTiming();
        unionNamespace.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_entry"] = bytes;
}

const TSchemaTree& ScalingTree()
{
    static const TSchemaTree tree(kScalingShape);
    return tree;
}

// Namespaces of one class tree and a provider of their own ("p0", "p1"...).
const std::vector<boost::shared_ptr<ICIMNamespace>>& ScalingNamespaces()
{
    static std::vector<boost::shared_ptr<ICIMNamespace>> namespaces;
    if (namespaces.empty()) {
        for (int i = 0; i < kMaxNamespaces; ++i) {
            namespaces.push_back(ScalingTree().NewNamespace("p" + std::to_string(i)));
        }
    }
    return namespaces;
}

boost::shared_ptr<TUnionNamespace> UnionOver(const boost::shared_ptr<ICIMNamespace>& repository, int count)
{
    const boost::shared_ptr<TUnionNamespace> unionNamespace = NewUnion(repository);
    for (int i = 0; i < count; ++i) {
        unionNamespace->AddUnderlyingNamespace(ScalingNamespaces()[i], TContextMap());
    }
    return unionNamespace;
}

void BM_AttachScaling(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const boost::shared_ptr<ICIMNamespace> repository = NewEmptyNamespace("repository");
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
    const boost::shared_ptr<ICIMNamespace> repository = NewEmptyNamespace("repository");
    const boost::shared_ptr<TUnionNamespace> unionNamespace = UnionOver(repository, count);
    const std::string& name = ScalingTree().GetClassNames()[1];
    TContextMap context;
    context["nspID"] = TCIMValue("p" + std::to_string(count - 1));
    if (!unionNamespace->GetClass(name, context)) {
        state.SkipWithError("the class is not found");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(unionNamespace->GetClass(name, context));
    }
    state.SetComplexityN(count);
}

// Instance lookup of a path that no namespace knows: every namespace is asked.
void BM_GetInstanceScaling(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const boost::shared_ptr<ICIMNamespace> repository = NewEmptyNamespace("repository");
    const boost::shared_ptr<TUnionNamespace> unionNamespace = UnionOver(repository, count);
    const TCIMReference path(ScalingTree().GetClassNames()[1]);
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
BENCHMARK(BM_GetInstanceKeyless_Reference);
BENCHMARK(BM_GetInstanceKeyless);
BENCHMARK(BM_GetInstanceLast_Reference);
BENCHMARK(BM_GetInstanceLast);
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
