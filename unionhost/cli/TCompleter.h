#pragma once

#include <functional>
#include <string>
#include <vector>

namespace NQOVKSV20 {

class TCommandInterpreter;

// What the shell's Tab offers for the word before the cursor: command
// names first, then the command's options, and for an argument what its
// definition's type name asks for (CLASS, PROVIDER, COMMAND), which values
// gives. Names match without case, as CIM names do.
class TCompleter {
public:
    // The names of one kind: "CLASS", "PROVIDER" ("COMMAND" is answered here).
    typedef std::function<std::vector<std::string>(const std::string& kind)> TValues;

    struct TCompletion {
        std::string fWord;                    // the part of the word typed so far
        std::vector<std::string> fCandidates; // sorted, each a whole word
    };

    TCompleter(const TCommandInterpreter& interpreter, TValues values) : fInterpreter(interpreter), fValues(values) {}

    // text: the line up to the cursor.
    TCompletion Complete(const std::string& text) const;
    // The longest start that every candidate shares (without case; in the
    // first candidate's case).
    static std::string CommonStart(const std::vector<std::string>& candidates);

private:
    // The kind of value the last word is: a type name, "OPTION", or "".
    std::string KindOf(const std::vector<std::string>& words, bool atOption) const;

    const TCommandInterpreter& fInterpreter;
    TValues fValues;
};

} // namespace NQOVKSV20
