#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>

namespace NQOVKSV20 {

// MOF names (classes, qualifiers, members) compare without case, ASCII
// only: hashed and compared here without making lower-cased copies.
class TMofNoCaseName {
public:
    struct THash {
        std::size_t operator()(std::string_view name) const;
    };
    struct TEqual {
        bool operator()(std::string_view one, std::string_view other) const;
    };
    // Each name's index by its spelling without case. Keys are views where
    // the names stay where they are while it is used, strings where not.
    template <class TKey> using TIndex = std::unordered_map<TKey, std::size_t, THash, TEqual>;

    // A name with its hash taken once, where its bytes were at hand: an
    // index of these reads the names only when the hashes agree.
    struct THashed {
        std::string_view fName;
        std::size_t fHash;
    };
    struct THashedHash {
        std::size_t operator()(const THashed& name) const noexcept { return name.fHash; }
    };
    struct THashedEqual {
        bool operator()(const THashed& one, const THashed& other) const
        {
            return one.fHash == other.fHash && TEqual()(one.fName, other.fName);
        }
    };
    typedef std::unordered_map<THashed, std::size_t, THashedHash, THashedEqual> THashedIndex;

    // Names of other lengths or last letters, most in a search, are told apart inline.
    static bool Equal(std::string_view one, std::string_view other)
    {
        return one.size() == other.size() && (one.empty() || Fold(one.back()) == Fold(other.back())) &&
               TEqual()(one, other);
    }
    // ASCII only, whatever the locale: names are compared on every lookup.
    static char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
};

} // namespace NQOVKSV20
