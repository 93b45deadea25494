/*
 * Decides which properties a set of flags lets through, narrows that set, and orders flag values
 * so that they can serve as keys. Names are compared without case throughout. Equality is derived
 * from the ordering, which works on a folded, sorted copy of the list, so both treat two lists
 * that name the same properties as one value.
 */
#include "unionhost/format/TClassFlags.h"

#include <algorithm>
#include <tuple>

#include "host/memory/TNoCase.h"

namespace NQOVKSV20 {

namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::any_of(names.begin(), names.end(),
                       [&name](const std::string& listed) { return TNoCase::Equal(listed, name); });
}

// The list folded and sorted, so that two spellings of one list compare equal.
std::vector<std::string> Canonical(const std::vector<std::string>& names)
{
    std::vector<std::string> folded;
    folded.reserve(names.size());
    for (const std::string& name : names) {
        folded.push_back(TNoCase::Lower(name));
    }
    std::sort(folded.begin(), folded.end());
    // unique drops only equal neighbours, so it needs the sort before it: B, a, b folds and sorts
    // to a, b, b and ends as a, b.
    folded.erase(std::unique(folded.begin(), folded.end()), folded.end());
    return folded;
}

} // namespace

TClassFlags TClassFlags::ForInstances()
{
    TClassFlags flags;
    flags.fIncludeQualifiers = false;
    flags.fIncludeClassOrigin = false;
    return flags;
}

bool TClassFlags::IncludesProperty(const std::string& name) const
{
    return !fHasPropertyList || Contains(fPropertyList, name);
}

void TClassFlags::RestrictTo(const std::vector<std::string>& names)
{
    if (!fHasPropertyList) {
        fHasPropertyList = true;
        fPropertyList = names;
        return;
    }
    std::vector<std::string> kept;
    for (const std::string& name : fPropertyList) {
        // The spelling and order of the own list stay: Name, Id restricted to id leaves Id. With
        // nothing in common the list ends empty while the flag stays set, so no property is
        // included.
        if (Contains(names, name)) {
            kept.push_back(name);
        }
    }
    fPropertyList = kept;
}

bool TClassFlags::operator==(const TClassFlags& other) const
{
    return !(*this < other) && !(other < *this);
}

bool TClassFlags::operator<(const TClassFlags& other) const
{
    // Without the flag the list counts as empty, so names left in fPropertyList cannot make two
    // such values differ.
    const std::vector<std::string> mine = fHasPropertyList ? Canonical(fPropertyList) : std::vector<std::string>();
    const std::vector<std::string> theirs =
        other.fHasPropertyList ? Canonical(other.fPropertyList) : std::vector<std::string>();
    return std::tie(fLocalOnly, fIncludeQualifiers, fIncludeClassOrigin, fHasPropertyList, mine) <
           std::tie(other.fLocalOnly, other.fIncludeQualifiers, other.fIncludeClassOrigin, other.fHasPropertyList,
                    theirs);
}

} // namespace NQOVKSV20
