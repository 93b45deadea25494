#pragma once

#include <string>
#include <vector>

namespace NQOVKSV20 {

// The suggestion for a word that is no command or option.
class TSpelling {
public:
    // The candidate nearest to word: one it begins, or one a few edits
    // away (about one in three letters); "" when none is near.
    static std::string Nearest(const std::string& word, const std::vector<std::string>& candidates);
    // Letters inserted, removed, replaced or swapped to make one the other.
    static std::size_t Distance(const std::string& from, const std::string& to);
};

} // namespace NQOVKSV20
