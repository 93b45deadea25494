#include "unionhost/mof/TMofNoCaseName.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace NQOVKSV20 {

// Eight bytes a step: a name is hashed on every lookup. Setting bit 5 of
// every byte folds ASCII letters and keeps names that compare alike on one
// hash; other bytes that it makes alike only share a bucket.
std::size_t TMofNoCaseName::THash::operator()(std::string_view name) const
{
    const std::uint64_t kFold = 0x2020202020202020ULL;
    const std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    std::uint64_t hash = name.size() * kMultiplier;
    std::size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, name.data() + i, sizeof word);
        hash = (hash ^ (word | kFold)) * kMultiplier;
        hash ^= hash >> 29;
    }
    if (i < name.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, name.data() + i, name.size() - i);
        hash = (hash ^ (word | kFold)) * kMultiplier;
        hash ^= hash >> 29;
    }
    return static_cast<std::size_t>(hash);
}

bool TMofNoCaseName::TEqual::operator()(std::string_view one, std::string_view other) const
{
    return one.size() == other.size() &&
           std::equal(one.begin(), one.end(), other.begin(), [](char l, char r) { return Fold(l) == Fold(r); });
}

} // namespace NQOVKSV20
