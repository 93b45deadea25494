#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/ICIMNamespace.h"

// A deterministic class tree of a given size and shape, with names in the
// DMTF style ("CIM_" and a few words), put into in-memory namespaces as the
// host program keeps them.
class TSchemaTree {
public:
    struct TShape {
        int fClasses;
        int fRoots;
        int fLevels; // roots are level 1
    };
    // 1,438 classes, 102 roots, 9 levels.
    static TShape FullSchema();

    explicit TSchemaTree(const TShape& shape);

    // A new in-memory namespace of a provider of that name holding the tree.
    boost::shared_ptr<NQOVKSV20::ICIMNamespace> NewNamespace(const std::string& providerName) const;
    // Adds the tree's classes, superclasses first.
    void AddTo(NQOVKSV20::ICIMNamespace& cimNamespace) const;

    // Class names, superclasses before their subclasses.
    const std::vector<std::string>& GetClassNames() const { return fNames; }
    int GetLevels() const;

private:
    std::vector<std::string> fNames;
    std::vector<int> fParents; // -1 for a root
    std::vector<int> fLevels;
};
