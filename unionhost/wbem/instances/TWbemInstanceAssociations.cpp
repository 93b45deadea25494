/*
 * Answers two questions about one source instance: which association instances refer to it, and
 * which paths stand at their other ends. Both scan the scope's association instances afresh on
 * each call, read an association's references through ReferencesOf and test them with PlaysRole
 * and ClassMatches, where an empty filter lets everything through. Nothing is cached here, and the
 * scope is held by reference, so it must outlive the object.
 */
#include "unionhost/wbem/instances/TWbemInstanceAssociations.h"

#include <set>

#include "host/ICIMProperty.h"
#include "host/TKSVException.h"
#include "host/memory/TNoCase.h"

namespace NQOVKSV20 {

namespace {

struct TReference {
    std::string fRole;
    TCIMReference fPath;
};

// The single reference values of an instance, with the property that holds each.
std::vector<TReference> ReferencesOf(const ICIMInstance& instance)
{
    std::vector<TReference> references;
    instance.EnumerateProperties([&references](boost::shared_ptr<ICIMProperty> property) {
        const TCIMValue& value = property->GetValue();
        // front() below needs an element, so a null value has to be turned away first. Arrays are
        // passed over, since reading one element would lose the rest.
        if (value.GetType() == TCIMValue::TCIMType::kReference && !value.IsArray() && !value.IsNull()) {
            try {
                references.push_back(
                    TReference{property->GetName(), TCIMReference::Parse(std::string(value.GetElements().front()))});
            } catch (const TKSVException&) {
                // A value that is no path refers to no instance.
            }
        }
        return true;
    });
    return references;
}

bool PlaysRole(const TReference& reference, const std::string& role)
{
    return role.empty() || TNoCase::Equal(reference.fRole, role);
}

bool ClassMatches(TWbemInstanceScope& scope, const std::string& className, const std::string& filter)
{
    if (filter.empty()) {
        return true;
    }
    const boost::shared_ptr<ICIMClass> cls = scope.GetClass(className);
    // A class the scope does not define offers no superclasses to walk, so its name alone is
    // compared with the filter.
    return cls ? TWbemInstanceScope::IsSameOrSubclass(*cls, filter) : TNoCase::Equal(className, filter);
}

} // namespace

TWbemInstanceAssociations::TWbemInstanceAssociations(TWbemInstanceScope& scope, const TCIMReference& source)
    : fScope(scope), fSource(source)
{
}

TWbemInstanceScope::TInstances TWbemInstanceAssociations::References(const TFilters& filters)
{
    TWbemInstanceScope::TInstances found;
    for (const boost::shared_ptr<ICIMInstance>& association : fScope.AssociationInstances()) {
        if (ClassMatches(fScope, association->GetClassName(), filters.fResultClass) &&
            RefersToSource(*association, filters.fRole)) {
            found.push_back(association);
        }
    }
    return found;
}

std::vector<TCIMReference> TWbemInstanceAssociations::AssociatorPaths(const TFilters& filters)
{
    std::vector<TCIMReference> found;
    std::set<TCIMReference> seen;
    for (const boost::shared_ptr<ICIMInstance>& association : fScope.AssociationInstances()) {
        if (!ClassMatches(fScope, association->GetClassName(), filters.fAssocClass)) {
            continue;
        }
        const std::vector<TReference> references = ReferencesOf(*association);
        for (const TReference& near : references) {
            // With Antecedent A and Dependent B and the source A, near is Antecedent and far is
            // Dependent, so B is added. From source B the same association yields A.
            if (near.fPath != fSource || !PlaysRole(near, filters.fRole)) {
                continue;
            }
            for (const TReference& far : references) {
                // The near end is told apart by its address, not its path, so an association that
                // links the source to itself still yields the source. The insert into seen stands
                // last: a path refused for its role in one association must not be marked, or a
                // later association offering it in the right role would lose it.
                if (&far != &near && PlaysRole(far, filters.fResultRole) &&
                    IsOfClass(far.fPath, filters.fResultClass) && seen.insert(far.fPath).second) {
                    found.push_back(far.fPath);
                }
            }
        }
    }
    return found;
}

bool TWbemInstanceAssociations::RefersToSource(const ICIMInstance& association, const std::string& role) const
{
    for (const TReference& reference : ReferencesOf(association)) {
        // Path and role must match on the same property: an association that names the source as
        // Dependent is no match for the role Antecedent, even though it has a property of that
        // name.
        if (reference.fPath == fSource && PlaysRole(reference, role)) {
            return true;
        }
    }
    return false;
}

bool TWbemInstanceAssociations::IsOfClass(const TCIMReference& path, const std::string& className)
{
    return ClassMatches(fScope, path.GetClassName(), className);
}

} // namespace NQOVKSV20
