#pragma once

#include <cstdint>
#include <string>

namespace NQOVKSV20 {

// CIM names (properties, qualifiers, keys) compare without case; class names
// in a namespace do not. ASCII folding is enough for CIM identifiers.
class TNoCase {
public:
    typedef std::string first_argument_type;
    typedef std::string second_argument_type;
    typedef bool result_type;

    static std::string Lower(const std::string& text);
    // Names of different lengths or last letters, the usual case in a list
    // search ("Property1", "Property2"), are told apart inline.
    static bool Equal(const std::string& left, const std::string& right)
    {
        return left.size() == right.size() && (left.empty() || Fold(left.back()) == Fold(right.back())) &&
               EqualChars(left, right);
    }
    // Ordering for maps keyed by a name.
    bool operator()(const std::string& left, const std::string& right) const;

    // A hash of the name that ignores case (FNV-1a over the folded letters).
    struct THash {
        std::uint32_t operator()(const std::string& name) const
        {
            std::uint32_t hash = 2166136261u;
            for (const char c : name) {
                hash = (hash ^ static_cast<unsigned char>(Fold(c))) * 16777619u;
            }
            return hash;
        }
    };

private:
    // ASCII only, whatever the locale: names are compared on every lookup.
    static char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
    // Same-sized names.
    static bool EqualChars(const std::string& left, const std::string& right);
};

} // namespace NQOVKSV20
