#pragma once

#include <string>
#include <vector>

namespace NQOVKSV20 {

// The words of one command line after the command's name. A handler takes
// its options and flags first, then its positional words, then calls
// Finish; every fault is a TKSVException kInvalidParameter whose text says
// what is wrong, and the interpreter adds the command's usage.
//
// Words are split at blanks outside double quotes; quotes stay in the word,
// so an object path such as Class.Key="a b" stays whole and unchanged.
class TArguments {
public:
    explicit TArguments(const std::vector<std::string>& words);
    // Throws kInvalidParameter for a quote that is not closed.
    static std::vector<std::string> Split(const std::string& line);

    // True when --name stands among the words (taken out).
    bool TakeFlag(const std::string& name);
    // The value of "--name VALUE" or "--name=VALUE"; fallback when absent.
    std::string TakeOption(const std::string& name, const std::string& fallback = std::string());
    // The next positional word; meaning names it in the error when it is missing.
    std::string TakePositional(const std::string& meaning);
    // The next positional word, or fallback when none is left.
    std::string TakeOptionalPositional(const std::string& fallback = std::string());
    // Refuses what no Take call took: an unknown option or a word too many.
    void Finish() const;

private:
    std::vector<std::string> fWords;
};

} // namespace NQOVKSV20
