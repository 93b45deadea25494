/*
 * Presents several repository namespaces as one served path. Enumerate and AssociationInstances
 * walk fNamespaces in order and gather through TUniqueInstances, so where two namespaces hold the
 * same path, the instance of the earlier one is kept. Get asks fLookup alone, while GetClass
 * starts there and falls back to the namespaces.
 */
#include "unionhost/wbem/instances/TWbemNamespaceScope.h"

#include <set>

#include "host/ICIMClass.h"
#include "unionhost/wbem/TWbemNameResolver.h"

namespace NQOVKSV20 {

namespace {

// Appends each instance whose path is not in the list yet.
class TUniqueInstances {
public:
    explicit TUniqueInstances(TWbemInstanceScope::TInstances& instances) : fInstances(instances) {}

    bool Add(const boost::shared_ptr<ICIMInstance>& instance)
    {
        // The set's insert reports whether the path is new, so one call both tests and records it.
        // An empty instance is dropped before its path is asked for.
        if (instance && fSeen.insert(instance->GetPath()).second) {
            fInstances.push_back(instance);
        }
        // True for a dropped duplicate as well, so the callbacks below give EnumerateInstances the
        // same answer whether or not the instance was added.
        return true;
    }

private:
    TWbemInstanceScope::TInstances& fInstances;
    std::set<TCIMReference> fSeen;
};

std::vector<boost::shared_ptr<ICIMClass>> AssociationClasses(ICIMNamespace& cimNamespace)
{
    std::vector<boost::shared_ptr<ICIMClass>> associations;
    for (const boost::shared_ptr<ICIMClass>& cls : TWbemNameResolver::AllClasses(cimNamespace)) {
        if (cls->IsAssociation(TContextMap())) {
            associations.push_back(cls);
        }
    }
    return associations;
}

} // namespace

TWbemNamespaceScope::TWbemNamespaceScope(const std::string& path, boost::shared_ptr<ICIMNamespace> lookup,
                                         const std::vector<boost::shared_ptr<ICIMNamespace>>& namespaces)
    : fPath(path), fLookup(lookup), fNamespaces(namespaces)
{
}

boost::shared_ptr<ICIMClass> TWbemNamespaceScope::GetClass(const std::string& name)
{
    // The first definition found wins, and the loop stops as soon as cls is set. fLookup is used
    // without a test here and in Get, so it must not be null.
    boost::shared_ptr<ICIMClass> cls = fLookup->GetClass(name, TContextMap());
    for (std::size_t i = 0; !cls && i < fNamespaces.size(); ++i) {
        cls = fNamespaces[i]->GetClass(name, TContextMap());
    }
    return cls;
}

TWbemInstanceScope::TInstances TWbemNamespaceScope::Enumerate(const std::string& className)
{
    TInstances instances;
    TUniqueInstances unique(instances);
    for (const boost::shared_ptr<ICIMNamespace>& cimNamespace : fNamespaces) {
        const boost::shared_ptr<ICIMClass> cls = cimNamespace->GetClass(className, TContextMap());
        // A namespace without the class adds nothing, and the others still do.
        if (cls) {
            // The true asks for the instances of subclasses too, as the scope promises for
            // Enumerate.
            cls->EnumerateInstances(
                [&unique](boost::shared_ptr<ICIMInstance> instance) { return unique.Add(instance); }, true,
                TContextMap());
        }
    }
    return instances;
}

boost::shared_ptr<ICIMInstance> TWbemNamespaceScope::Get(const TCIMReference& path)
{
    return fLookup->GetInstance(path, TContextMap());
}

TWbemInstanceScope::TInstances TWbemNamespaceScope::AssociationInstances()
{
    TInstances instances;
    TUniqueInstances unique(instances);
    for (const boost::shared_ptr<ICIMNamespace>& cimNamespace : fNamespaces) {
        for (const boost::shared_ptr<ICIMClass>& association : AssociationClasses(*cimNamespace)) {
            // False here, unlike in Enumerate: AssociationClasses already lists the association
            // classes one by one, so going into subclasses would bring the same instances again.
            association->EnumerateInstances(
                [&unique](boost::shared_ptr<ICIMInstance> instance) { return unique.Add(instance); }, false,
                TContextMap());
        }
    }
    return instances;
}

} // namespace NQOVKSV20
