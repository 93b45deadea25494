/*
 * Compares names by folding ASCII letters alone. EqualChars relies on Equal having matched the
 * sizes first, as it runs over the left name's length only.
 */
#include "host/memory/TNoCase.h"

#include <algorithm>
#include <cstring>

namespace NQOVKSV20 {

std::string TNoCase::Lower(const std::string& text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), Fold);
    return lower;
}

bool TNoCase::EqualChars(const std::string& left, const std::string& right)
{
    // A name is mostly written the same way wherever it stands.
    return std::memcmp(left.data(), right.data(), left.size()) == 0 ||
           std::equal(left.begin(), left.end(), right.begin(), [](char l, char r) { return Fold(l) == Fold(r); });
}

bool TNoCase::operator()(const std::string& left, const std::string& right) const
{
    // Agrees with Equal: neither of "Key" and "KEY" is less, so a map ordered by this holds one
    // entry for both.
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                        [](char l, char r) { return Fold(l) < Fold(r); });
}

} // namespace NQOVKSV20
