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
    static bool Equal(const std::string& left, const std::string& right);
    // Ordering for maps keyed by a name.
    bool operator()(const std::string& left, const std::string& right) const;
};

} // namespace NQOVKSV20
