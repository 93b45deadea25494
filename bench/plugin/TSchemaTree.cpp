/*
 * Makes up a class tree as three parallel lists (name, parent index, level) and replays it into
 * namespaces. The constructor fixes the whole tree, so each namespace filled from one object gets
 * the same classes. A parent's index is lower than its subclass's, which lets AddTo create the
 * classes in one forward pass.
 */
#include "bench/plugin/TSchemaTree.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "host/ICIMClass.h"
#include "host/INamespaceProvider.h"
#include "host/memory/TMemoryNamespaceProvider.h"

using namespace NQOVKSV20;

namespace {

const char* const kWords[] = {"Managed",    "System",     "Element",    "Logical",      "Device",   "Service",
                              "Storage",    "Network",    "Setting",    "Capabilities", "Port",     "Computer",
                              "Account",    "Identity",   "Policy",     "Protocol",     "Endpoint", "Job",
                              "Profile",    "Physical",   "Memory",     "Processor",    "Record",   "Log",
                              "Statistics", "Collection", "Redundancy", "Set"};

} // namespace

TSchemaTree::TShape TSchemaTree::FullSchema()
{
    return TShape{1438, 102, 9};
}

// Roots first; then one chain from the first root down to the last level,
// so the tree has that many levels; every other class hangs below a random
// earlier class above the last level.
TSchemaTree::TSchemaTree(const TShape& shape)
{
    // Besides the roots, the chain needs one class for each level below the first, hence fLevels -
    // 1 more classes.
    if (shape.fRoots < 1 || shape.fClasses < shape.fRoots + shape.fLevels - 1) {
        throw std::invalid_argument("a tree of that shape can not be made");
    }
    // The seed is fixed and the raw output is reduced with %, because the standard defines the
    // numbers of mt19937 but not those of its distributions. An added or moved draw changes all
    // later names and parents.
    std::mt19937 random(1438);
    const int words = static_cast<int>(sizeof(kWords) / sizeof(kWords[0]));
    for (int i = 0; i < shape.fClasses; ++i) {
        int parent = -1;
        // For FullSchema() this is 102 + 9 - 1 = 110: classes 102 to 109 form the chain on levels
        // 2 to 9, and parents are drawn at random from class 110 on.
        if (i >= shape.fRoots + shape.fLevels - 1) {
            do {
                parent = static_cast<int>(random() % static_cast<unsigned>(i));
            } while (fLevels[parent] >= shape.fLevels);
        } else if (i >= shape.fRoots) {
            parent = i == shape.fRoots ? 0 : i - 1;
        }
        std::string name = "CIM_";
        for (int w = 1 + static_cast<int>(random() % 3); w > 0; --w) {
            name += kWords[random() % static_cast<unsigned>(words)];
        }
        // The words may repeat between classes; the number at the end keeps each name unique.
        name += std::to_string(i);
        fNames.push_back(name);
        fParents.push_back(parent);
        fLevels.push_back(parent < 0 ? 1 : fLevels[parent] + 1);
    }
}

boost::shared_ptr<ICIMNamespace> TSchemaTree::NewNamespace(const std::string& providerName) const
{
    const boost::shared_ptr<INamespaceProvider> provider(new TMemoryNamespaceProvider(providerName));
    const boost::shared_ptr<ICIMNamespace> cimNamespace = provider->AllocateNamespace(TContextMap(), false, "");
    AddTo(*cimNamespace);
    return cimNamespace;
}

void TSchemaTree::AddTo(ICIMNamespace& cimNamespace) const
{
    for (std::size_t i = 0; i < fNames.size(); ++i) {
        const boost::shared_ptr<ICIMClass> superClass = fParents[i] < 0
                                                            ? boost::shared_ptr<ICIMClass>()
                                                            : cimNamespace.GetClass(fNames[fParents[i]], TContextMap());
        cimNamespace.AllocateClass(fNames[i], superClass, TContextMap())->AddToNamespace(TContextMap());
    }
}

int TSchemaTree::GetLevels() const
{
    return *std::max_element(fLevels.begin(), fLevels.end());
}
