#pragma once

#include <string>
#include <vector>

namespace NQOVKSV20 {

// What of a class or an instance a response carries, as the request's
// LocalOnly, IncludeQualifiers, IncludeClassOrigin and PropertyList say. The
// writer applies it and nothing else does, so an answer is fixed by the
// object and this value alone (a cache of written classes keys on it).
// Default: everything, as a declaration file holds it.
struct TClassFlags {
    // Only the members and qualifiers the class defines or overrides itself.
    bool fLocalOnly = false;
    bool fIncludeQualifiers = true;
    bool fIncludeClassOrigin = true;
    // False: every property. True: only those named in fPropertyList
    // (without case; an empty list names none, unknown names are ignored).
    bool fHasPropertyList = false;
    std::vector<std::string> fPropertyList;

    // Instances carry neither qualifiers nor class origins unless asked.
    static TClassFlags ForInstances();

    bool IncludesProperty(const std::string& name) const;
    // Keeps only the names that other includes as well; other's list applies
    // when this one has none.
    void RestrictTo(const std::vector<std::string>& names);

    bool operator==(const TClassFlags& other) const;
    bool operator!=(const TClassFlags& other) const { return !(*this == other); }
    bool operator<(const TClassFlags& other) const;
};

} // namespace NQOVKSV20
