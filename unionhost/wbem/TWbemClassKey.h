#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace NQOVKSV20 {

// What a class's CIM-XML depends on besides the class: where it was asked
// for and the flags of GetClass and EnumerateClasses. The key under which
// the server keeps a class written.
struct TWbemClassKey {
    std::string fClassName;
    // The provider named by the namespace path; empty for the union namespace.
    std::string fProvider;
    bool fLocalOnly = true;
    bool fIncludeQualifiers = true;
    bool fIncludeClassOrigin = false;
    // Absent: every property.
    std::optional<std::vector<std::string>> fPropertyList;

    bool operator<(const TWbemClassKey& other) const
    {
        return std::tie(fClassName, fProvider, fLocalOnly, fIncludeQualifiers, fIncludeClassOrigin, fPropertyList) <
               std::tie(other.fClassName, other.fProvider, other.fLocalOnly, other.fIncludeQualifiers,
                        other.fIncludeClassOrigin, other.fPropertyList);
    }
};

} // namespace NQOVKSV20
