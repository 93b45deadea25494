/*
 * Splits a command line into words at white space outside double quotes, leaving quotes and
 * backslashes in the words, and throws TKSVException with kInvalidParameter if a quote stays open.
 */
#include "unionhost/cli/TArguments.h"

#include <cctype>

#include "host/TKSVException.h"

namespace NQOVKSV20 {

namespace {

[[noreturn]] void Refuse(const std::string& text)
{
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), text);
}

} // namespace

std::vector<std::string> TArguments::Split(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::string::size_type i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
            if (inWord) {
                words.push_back(word);
                word.clear();
                inWord = false;
            }
            continue;
        }
        inWord = true;
        word += c;
        // Inside quotes a backslash takes the next character along, so an escaped quote does not
        // close the word: "a\" b" stays one.
        if (c == '\\' && quoted && i + 1 < line.size()) {
            word += line[++i];
        } else if (c == '"') {
            quoted = !quoted;
        }
    }
    if (quoted) {
        Refuse("a double quote is not closed");
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

} // namespace NQOVKSV20
