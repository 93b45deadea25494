#pragma once

#include <string>
#include <tuple>

#include "unionhost/format/TClassFlags.h"

namespace NQOVKSV20 {

// What a class's CIM-XML depends on besides the class: where it was asked
// for and the flags the writer applies. The key under which the server
// keeps a class written.
struct TWbemClassKey {
    // As the namespaces spell it.
    std::string fClassName;
    // The provider named by the namespace path; empty for the union namespace.
    std::string fProvider;
    TClassFlags fFlags;

    bool operator<(const TWbemClassKey& other) const
    {
        return std::tie(fClassName, fProvider) < std::tie(other.fClassName, other.fProvider) ||
               (std::tie(fClassName, fProvider) == std::tie(other.fClassName, other.fProvider) &&
                fFlags < other.fFlags);
    }
};

} // namespace NQOVKSV20
