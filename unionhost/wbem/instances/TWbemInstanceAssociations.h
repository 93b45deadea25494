#pragma once

#include <string>
#include <vector>

#include "host/TCIMReference.h"
#include "unionhost/wbem/instances/TWbemInstanceScope.h"

namespace NQOVKSV20 {

// The associations of one instance over the association instances a path
// holds. Filters are empty for none; class filters take subclasses too, role
// names compare without case.
class TWbemInstanceAssociations {
public:
    struct TFilters {
        std::string fAssocClass;
        std::string fResultClass;
        std::string fRole;
        std::string fResultRole;
    };

    TWbemInstanceAssociations(TWbemInstanceScope& scope, const TCIMReference& source);

    // The association instances that refer to the source (in fRole), of
    // class fResultClass.
    TWbemInstanceScope::TInstances References(const TFilters& filters);
    // The paths at the other ends (fResultRole) of the association instances
    // of class fAssocClass that refer to the source (fRole), whose instances
    // are of class fResultClass; each once.
    std::vector<TCIMReference> AssociatorPaths(const TFilters& filters);

private:
    bool RefersToSource(const ICIMInstance& association, const std::string& role) const;
    bool IsOfClass(const TCIMReference& path, const std::string& className);

    TWbemInstanceScope& fScope;
    TCIMReference fSource;
};

} // namespace NQOVKSV20
