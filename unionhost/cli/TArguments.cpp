#include "unionhost/cli/TArguments.h"

#include <cctype>

#include "host/TKSVException.h"

namespace NQOVKSV20 {

namespace {

[[noreturn]] void Refuse(const std::string& text)
{
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), text);
}

bool IsOption(const std::string& word)
{
    return word.size() > 2 && word.compare(0, 2, "--") == 0;
}

} // namespace

TArguments::TArguments(const std::vector<std::string>& words) : fWords(words) {}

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

bool TArguments::TakeFlag(const std::string& name)
{
    bool found = false;
    for (auto word = fWords.begin(); word != fWords.end();) {
        if (*word == name) {
            word = fWords.erase(word);
            found = true;
        } else {
            ++word;
        }
    }
    return found;
}

std::string TArguments::TakeOption(const std::string& name, const std::string& fallback)
{
    const std::string prefix = name + "=";
    for (auto word = fWords.begin(); word != fWords.end(); ++word) {
        if (word->compare(0, prefix.size(), prefix) == 0) {
            const std::string value = word->substr(prefix.size());
            fWords.erase(word);
            return value;
        }
        if (*word == name) {
            if (word + 1 == fWords.end() || IsOption(*(word + 1))) {
                Refuse(name + " needs a value");
            }
            const std::string value = *(word + 1);
            fWords.erase(word, word + 2);
            return value;
        }
    }
    return fallback;
}

std::string TArguments::TakePositional(const std::string& meaning)
{
    for (const std::string& word : fWords) {
        if (!IsOption(word)) {
            return TakeOptionalPositional();
        }
    }
    Refuse("missing " + meaning);
}

std::string TArguments::TakeOptionalPositional(const std::string& fallback)
{
    for (auto word = fWords.begin(); word != fWords.end(); ++word) {
        if (!IsOption(*word)) {
            const std::string value = *word;
            fWords.erase(word);
            return value;
        }
    }
    return fallback;
}

void TArguments::Finish() const
{
    for (const std::string& word : fWords) {
        if (IsOption(word)) {
            Refuse("unknown option " + word);
        }
    }
    if (!fWords.empty()) {
        Refuse("unexpected argument " + fWords.front());
    }
}

} // namespace NQOVKSV20
