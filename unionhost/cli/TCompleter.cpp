/*
 * Works out what may stand at the cursor and offers the names that fit. Complete splits the line
 * into words, KindOf walks them against the command's CLI11 definition to name the kind expected,
 * and the names of that kind come from the interpreter, the definition or the fValues callback.
 * They are then filtered by the typed part. Nothing is kept between calls: the definition is built
 * anew each time.
 */
#include "unionhost/cli/TCompleter.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "unionhost/cli/TCommandInterpreter.h"
#include "unionhost/cli/TCommonOptions.h"

namespace NQOVKSV20 {

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& start)
{
    // The size test must come first: this form of std::equal reads as many characters of text as
    // start has. The casts keep tolower defined for bytes above 127.
    return text.size() >= start.size() && std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

bool TakesValue(const CLI::Option* option)
{
    // A CLI11 flag has an empty type name, so --xml takes no value while --nsp, named PROVIDER,
    // does.
    return option->nonpositional() && !option->get_type_name().empty();
}

const CLI::Option* FindOption(const CLI::App& command, const std::string& word)
{
    for (const CLI::Option* option : command.get_options()) {
        if (option->nonpositional() && option->check_name(word)) {
            return option;
        }
    }
    return nullptr;
}

} // namespace

std::string TCompleter::KindOf(const std::vector<std::string>& words, bool atOption) const
{
    // Expects at least one word, the last being the one under completion, possibly empty; Complete
    // sees to that.
    if (words.size() == 1) {
        return "COMMAND";
    }
    if (!fInterpreter.IsCommand(words.front())) {
        return std::string();
    }
    const std::unique_ptr<CLI::App> command = fInterpreter.Define(words.front());
    if (atOption) {
        return "OPTION";
    }
    // The words between the command and the one being completed: options,
    // their values, and positionals in order.
    std::size_t positional = 0;
    for (std::size_t index = 1; index + 1 < words.size(); ++index) {
        // "--nsp=X" is looked up as "--nsp", since the definition knows the bare name.
        const CLI::Option* option = FindOption(*command, words[index].substr(0, words[index].find('=')));
        if (option == nullptr) {
            // An unknown word counts as a positional unless it starts with a dash, so a mistyped
            // option does not shift the positions.
            positional += words[index][0] == '-' ? 0 : 1;
        } else if (TakesValue(option) && words[index].find('=') == std::string::npos) {
            // The option's value is the word being completed: for "instances --nsp x" the index is
            // 1 of 3 words, 1 + 2 == 3, and the answer is PROVIDER.
            if (index + 2 == words.size()) {
                return option->get_type_name();
            }
            // Steps over the finished value, which would otherwise be counted as a positional.
            ++index;
        }
    }
    std::vector<const CLI::Option*> positionals;
    for (const CLI::Option* option : command->get_options()) {
        if (option->get_positional()) {
            positionals.push_back(option);
        }
    }
    if (positionals.empty()) {
        return std::string();
    }
    if (positional < positionals.size()) {
        return positionals[positional]->get_type_name();
    }
    // A positional that takes many words goes on taking them.
    return positionals.back()->get_items_expected_max() > 1 ? positionals.back()->get_type_name() : std::string();
}

TCompleter::TCompletion TCompleter::Complete(const std::string& text) const
{
    TCompletion completion;
    std::vector<std::string> words;
    std::istringstream split(text);
    for (std::string word; split >> word;) {
        words.push_back(word);
    }
    // A blank before the cursor starts a new, empty word: "instances " gives "instances" and "",
    // so a class is asked for. An empty line gives one empty word, which keeps words.back() valid
    // and offers the commands.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.back()))) {
        words.push_back(std::string());
    }
    completion.fWord = words.back();
    const bool atOption = completion.fWord.size() > 0 && completion.fWord[0] == '-';
    const std::string kind = KindOf(words, atOption);
    std::vector<std::string> names;
    if (kind == "COMMAND") {
        names = fInterpreter.GetCommandNames();
    } else if (kind == "OPTION") {
        // The temporary definition lives to the end of this statement, and LongNames returns
        // copies, so no name points into it afterwards.
        names = TCommonOptions::LongNames(*fInterpreter.Define(words.front()));
    } else if (!kind.empty() && fValues) {
        names = fValues(kind);
    }
    // The set sorts the names and drops duplicates.
    std::set<std::string> candidates;
    for (const std::string& name : names) {
        if (StartsWithNoCase(name, completion.fWord)) {
            candidates.insert(name);
        }
    }
    completion.fCandidates.assign(candidates.begin(), candidates.end());
    return completion;
}

std::string TCompleter::CommonStart(const std::vector<std::string>& candidates)
{
    if (candidates.empty()) {
        return std::string();
    }
    std::string common = candidates.front();
    // The common part can only shrink: "EX_Disk" and "ex_Drive" agree without case on four
    // characters, which leaves "EX_D".
    for (const std::string& candidate : candidates) {
        std::size_t length = 0;
        while (length < common.size() && length < candidate.size() &&
               std::tolower(static_cast<unsigned char>(common[length])) ==
                   std::tolower(static_cast<unsigned char>(candidate[length]))) {
            ++length;
        }
        common.resize(length);
    }
    return common;
}

} // namespace NQOVKSV20
