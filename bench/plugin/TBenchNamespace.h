#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/ICIMNamespace.h"
#include "host/INamespaceProvider.h"

// An in-memory namespace of a given provider with a class tree of a given
// size and shape: fRoots root classes, each further class below an earlier
// one so that every class has at most fFanOut direct subclasses. Class names
// are the prefix and the class's number.
class TBenchNamespace {
public:
    struct TShape {
        int fClasses;
        int fRoots;
        int fFanOut;
    };

    TBenchNamespace(const std::string& providerName, const std::string& prefix, const TShape& shape);

    const boost::shared_ptr<NQOVKSV20::ICIMNamespace>& GetNamespace() const { return fNamespace; }
    const std::vector<std::string>& GetClassNames() const { return fClassNames; }
    // Adds a keyless class below parent (empty for a root class) with its
    // one instance, whose path is the class name alone.
    void AddClassWithInstance(const std::string& name, const std::string& parent = std::string());
    // Adds a class below parent (empty for a root class).
    void AddClass(const std::string& name, const std::string& parent = std::string());

private:
    boost::shared_ptr<NQOVKSV20::INamespaceProvider> fProvider;
    boost::shared_ptr<NQOVKSV20::ICIMNamespace> fNamespace;
    std::vector<std::string> fClassNames;
};
