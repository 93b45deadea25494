/*
 * Builds a class tree through a memory provider and records the class names in the order they were
 * added. Both the constructor and AddClassWithInstance go through AddClass, which finds the parent
 * by name, so a parent must be added before its subclasses.
 */
#include "bench/plugin/TBenchNamespace.h"

#include "host/ICIMClass.h"
#include "host/ICIMInstance.h"
#include "host/memory/TMemoryNamespaceProvider.h"

using namespace NQOVKSV20;

TBenchNamespace::TBenchNamespace(const std::string& providerName, const std::string& prefix, const TShape& shape)
    : fProvider(new TMemoryNamespaceProvider(providerName)),
      fNamespace(fProvider->AllocateNamespace(TContextMap(), false, ""))
{
    // With 2 roots and a fan-out of 3, classes 2 to 4 go below class 0, and class 8 below class (8
    // - 2) / 3 = 2.
    for (int i = 0; i < shape.fClasses; ++i) {
        // Breadth first: class i hangs below class (i - roots) / fanOut.
        const std::string parent = i < shape.fRoots ? std::string() : fClassNames[(i - shape.fRoots) / shape.fFanOut];
        AddClass(prefix + std::to_string(i), parent);
    }
}

void TBenchNamespace::AddClass(const std::string& name, const std::string& parent)
{
    const boost::shared_ptr<ICIMClass> superClass =
        parent.empty() ? boost::shared_ptr<ICIMClass>() : fNamespace->GetClass(parent, TContextMap());
    fNamespace->AllocateClass(name, superClass, TContextMap())->AddToNamespace(TContextMap());
    // The constructor picks parents by index from this list, so names must stay in the order of
    // the class numbers.
    fClassNames.push_back(name);
}

void TBenchNamespace::AddClassWithInstance(const std::string& name, const std::string& parent)
{
    AddClass(name, parent);
    const boost::shared_ptr<ICIMClass> cls = fNamespace->GetClass(name, TContextMap());
    cls->AddInstance(cls->AllocateInstance(TContextMap()));
}
