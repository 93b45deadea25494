#pragma once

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
    // Names of different lengths, the usual case in a list search, are told apart inline.
    static bool Equal(const std::string& left, const std::string& right)
    {
        return left.size() == right.size() && EqualChars(left, right);
    }
    // Ordering for maps keyed by a name.
    bool operator()(const std::string& left, const std::string& right) const;

private:
    // Same-sized names.
    static bool EqualChars(const std::string& left, const std::string& right);
};

} // namespace NQOVKSV20
