#pragma once

#include <string>
#include <vector>

namespace NQOVKSV20 {

// The words of a command line that the shell or a command file gives, as
// the program's own command line has them: split at blanks outside double
// quotes; quotes stay in the word, so an object path such as
// Class.Key="a b" stays whole and unchanged.
class TArguments {
public:
    // Throws kInvalidParameter for a quote that is not closed.
    static std::vector<std::string> Split(const std::string& line);
};

} // namespace NQOVKSV20
