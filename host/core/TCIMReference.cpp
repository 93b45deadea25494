/*
 * Converts object paths between text and a class name with its key bindings, and compares them.
 * Reading is a recursive descent over one string: a shared position moves forward, and a value in
 * braces starts a nested path. Writing sorts the bindings by lower-cased key name, so the order in
 * which keys were added does not show in the text. Equality and ordering both rest on written
 * values, which ties them to the writer: a change in how a value is written changes which paths
 * are equal. Class and key names ignore case throughout, while values are compared exactly.
 */
#include "host/TCIMReference.h"

#include <algorithm>
#include <cctype>

#include "host/TKSVException.h"

namespace NQOVKSV20 {

namespace {

char Fold(char c)
{
    // tolower is undefined for negative arguments, and a plain char above 0x7f may be negative,
    // hence the cast.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool SameName(const std::string& left, const std::string& right)
{
    // The size test must come first, because std::equal reads as many characters from right as
    // left has.
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(), [](char l, char r) { return Fold(l) == Fold(r); });
}

std::string Lower(const std::string& text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), Fold);
    return lower;
}

// Strings and string-like types are quoted; numbers and booleans stand bare.
bool IsQuoted(TCIMValue::ECIMType type)
{
    switch (type) {
    case TCIMValue::TCIMType::kBoolean:
    case TCIMValue::TCIMType::kUint8:
    case TCIMValue::TCIMType::kSint8:
    case TCIMValue::TCIMType::kUint16:
    case TCIMValue::TCIMType::kSint16:
    case TCIMValue::TCIMType::kUint32:
    case TCIMValue::TCIMType::kSint32:
    case TCIMValue::TCIMType::kUint64:
    case TCIMValue::TCIMType::kSint64:
    case TCIMValue::TCIMType::kReal32:
    case TCIMValue::TCIMType::kReal64:
        return false;
    case TCIMValue::TCIMType::kNull:
    case TCIMValue::TCIMType::kChar16:
    case TCIMValue::TCIMType::kString:
    case TCIMValue::TCIMType::kDatetime:
    case TCIMValue::TCIMType::kReference:
        return true;
    }
    // A type the switch does not name is quoted, the form that can hold any text.
    return true;
}

std::string Quote(const std::string& text)
{
    // ReadQuoted undoes this: a"b\c is written as "a\"b\\c", and only these two characters are
    // escaped.
    std::string quoted("\"");
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

// A key value as it stands in the path. A null or an array is no proper key;
// it is written as a quoted text so that writing never fails.
std::string WriteValue(const TCIMValue& value)
{
    // A reference's text is a path already: written as it is.
    if (value.GetType() == TCIMValue::TCIMType::kReference && !value.IsNull() && !value.IsArray()) {
        // Braces mark a nested path for ReadReference, as in Class.Key={Other.Key=1}. Nothing
        // inside is escaped, since the nested text already follows the path grammar.
        std::string text("{");
        text += value.GetElement(0);
        return text += '}';
    }
    std::string text;
    // A null has no elements and ends as "", a scalar has one, and an array is joined with commas:
    // the numbers 1 and 2 become "1,2" in quotes.
    for (const std::string_view element : value.GetElements()) {
        if (!text.empty()) {
            text += ',';
        }
        text += element;
    }
    if (value.IsNull() || value.IsArray() || IsQuoted(value.GetType())) {
        return Quote(text);
    }
    return text;
}

bool IsNameStart(char c)
{
    // Bytes from 0x80 up are accepted undecoded, so names with UTF-8 letters pass.
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_' || u >= 0x80;
}

bool IsNamePart(char c)
{
    return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c));
}

// Reads the untyped WBEM URI form: Class.Key="text",Key=42,Key=true or
// Class=@, and references to other paths in braces: Class.Key={Other.Key=1}.
class TPathReader {
public:
    // The text is held by reference and must outlive the reader.
    explicit TPathReader(const std::string& text) : fText(text), fPos(0), fDepth(0) {}

    TCIMReference Read()
    {
        // ReadPath stops at the first character it cannot use, so the end has to be checked here
        // or trailing text would be dropped silently.
        TCIMReference path = ReadPath();
        ExpectEnd();
        return path;
    }

private:
    // Up to the end of the text, or of the braces of a reference.
    TCIMReference ReadPath()
    {
        TCIMReference path(ReadName("a class name"));
        if (Accept('=')) {
            Expect('@', "'@' after '='");
            return path;
        }
        Expect('.', "'.' or \"=@\" after the class name");
        // A '.' promises at least one key, so "Class." fails in ReadName.
        do {
            const std::string::size_type start = fPos;
            const std::string name = ReadName("a key name");
            // AddKeyBinding would quietly replace the first value, so duplicates are refused
            // before it is called. Names ignore case: C.A=1,a=2 fails at character 7, where the
            // second name starts.
            if (path.GetKeyValue(name) != nullptr) {
                Fail(start, "key \"" + name + "\" given twice");
            }
            Expect('=', "'=' after the key name");
            path.AddKeyBinding(name, ReadValue());
        } while (Accept(','));
        return path;
    }

    // Checked before the nested path is read, so a deep one costs no more than its text.
    TCIMValue ReadReference()
    {
        // ReadValue has already stepped past the brace, so it stands one character back.
        const std::string::size_type open = fPos - 1;
        // ReadPath, ReadValue and this method call each other, so the limit also bounds the stack.
        // The count has a second use: while it is above zero, AtValueEnd lets '}' end a bare
        // value.
        if (++fDepth > TCIMReference::kMaxNesting) {
            Fail(open, "references nest deeper than " + std::to_string(TCIMReference::kMaxNesting) + " levels");
        }
        const TCIMReference path = ReadPath();
        if (!Accept('}')) {
            // An unclosed reference is reported at its opening brace, any other stray character
            // where it stands.
            Fail(AtEnd() ? open : fPos, AtEnd() ? "reference not closed" : "expected ',' or '}'");
        }
        // Done only after the closing brace, so that '}' loses its special meaning again outside
        // all references. A failure skips this, but it also ends the whole read.
        --fDepth;
        // Stored as ToString writes it, not as typed: {O.b=1,a=2} is kept as O.a=2,b=1.
        return TCIMValue::FromPath(path);
    }

    [[noreturn]] void Fail(std::string::size_type at, const std::string& what) const
    {
        // Long input is cut to 77 characters and three dots, 80 in all. The position is counted
        // from 1 and refers to the full text, so it may lie beyond the part shown.
        const std::string shown = fText.size() > 80 ? fText.substr(0, 77) + "..." : fText;
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter),
                            "malformed object path \"" + shown + "\" at character " + std::to_string(at + 1) + ": " +
                                what);
    }
    [[noreturn]] void Missing(const std::string& what) const
    {
        Fail(fPos, "expected " + what + (AtEnd() ? " at the end" : ""));
    }

    bool AtEnd() const { return fPos >= fText.size(); }
    bool Accept(char c)
    {
        // The position moves only on a match, so a caller can try one character after another.
        if (!AtEnd() && fText[fPos] == c) {
            ++fPos;
            return true;
        }
        return false;
    }
    void Expect(char c, const std::string& what)
    {
        if (!Accept(c)) {
            Missing(what);
        }
    }
    void ExpectEnd() const
    {
        if (!AtEnd()) {
            Fail(fPos, "expected ',' or the end");
        }
    }
    // Outside braces a '}' does not end the word; it stays in it and makes the number invalid.
    bool AtValueEnd() const { return AtEnd() || fText[fPos] == ',' || (fDepth > 0 && fText[fPos] == '}'); }

    std::string ReadName(const std::string& what)
    {
        const std::string::size_type start = fPos;
        if (AtEnd() || !IsNameStart(fText[fPos])) {
            Missing(what);
        }
        while (!AtEnd() && IsNamePart(fText[fPos])) {
            ++fPos;
        }
        return fText.substr(start, fPos - start);
    }

    TCIMValue ReadValue()
    {
        // The first character decides the kind. Quoted text stays a string even when it reads "42"
        // or "true".
        if (Accept('"')) {
            return TCIMValue(ReadQuoted());
        }
        if (Accept('{')) {
            return ReadReference();
        }
        const std::string::size_type start = fPos;
        while (!AtValueEnd()) {
            ++fPos;
        }
        const std::string word = fText.substr(start, fPos - start);
        // Catches both "C.A=" and "C.A=,B=1", and gives ReadNumber a word with at least one
        // character.
        if (word.empty()) {
            Fail(start, "expected a key value");
        }
        if (SameName(word, "true") || SameName(word, "false")) {
            return TCIMValue(Lower(word) == "true");
        }
        return ReadNumber(word, start);
    }

    std::string ReadQuoted()
    {
        // Kept for the message about an unclosed string, whose own end would say little about
        // where it began.
        const std::string::size_type open = fPos - 1;
        std::string text;
        while (!AtEnd()) {
            const char c = fText[fPos++];
            if (c == '"') {
                return text;
            }
            if (c == '\\') {
                if (AtEnd() || (fText[fPos] != '"' && fText[fPos] != '\\')) {
                    Fail(fPos - 1, "a backslash escapes only '\"' or '\\'");
                }
                text += fText[fPos++];
                continue;
            }
            text += c;
        }
        Fail(open, "string not closed");
    }

    TCIMValue ReadNumber(const std::string& word, std::string::size_type start) const
    {
        // An 'x' rules out a real because 'e' is also a hexadecimal digit: 1e3 is a real, 0x1e3 an
        // integer.
        const bool real =
            word.find_first_of(".eE") != std::string::npos && word.find_first_of("xX") == std::string::npos;
        // The comparison gives index 1 after a sign and 0 otherwise. For a lone "-" index 1 is the
        // string's terminating NUL, which is no digit.
        const bool digitFirst = std::isdigit(static_cast<unsigned char>(word[word[0] == '-' || word[0] == '+']));
        // FromText trims blanks, so "42 " would otherwise be accepted.
        if (!digitFirst || word.find_first_of(" \t\r\n") != std::string::npos) {
            Fail(start, "expected a quoted string, a number, true or false");
        }
        // 4.2 becomes a real64, -42 a sint64, 42 and +42 a uint64. The path does not record
        // narrower types.
        const TCIMValue::ECIMType type = real             ? TCIMValue::TCIMType::kReal64
                                         : word[0] == '-' ? TCIMValue::TCIMType::kSint64
                                                          : TCIMValue::TCIMType::kUint64;
        try {
            return TCIMValue::FromText(type, word);
        } catch (const TKSVException&) {
            // Replaces the conversion's error with one that gives the position in the path, for
            // example for 18446744073709551616, one above the uint64 range.
            Fail(start, "\"" + word + "\" is not a number of 64 bits");
        }
    }

    const std::string& fText;
    std::string::size_type fPos;
    // How many braces are open.
    std::size_t fDepth;
};

// The canonical text with the class and key names in lower case.
std::string Folded(const TCIMReference& path)
{
    // Only this path's own names are folded; values, nested references among them, keep their
    // case.
    TCIMReference folded(Lower(path.GetClassName()));
    for (const TCIMReference::TKeyBinding& binding : path.GetKeyBindings()) {
        folded.AddKeyBinding(Lower(binding.first), binding.second);
    }
    return folded.ToString();
}

} // namespace

TCIMReference TCIMReference::Parse(const std::string& text)
{
    return TPathReader(text).Read();
}

void TCIMReference::AddKeyBinding(const std::string& name, const TCIMValue& value)
{
    for (TKeyBinding& binding : fKeyBindings) {
        if (SameName(binding.first, name)) {
            // Replaces the name's spelling along with the value but keeps the binding's place, so
            // a path holds a key only once.
            binding = TKeyBinding(name, value);
            return;
        }
    }
    fKeyBindings.emplace_back(name, value);
}

const TCIMValue* TCIMReference::GetKeyValue(const std::string& name) const
{
    for (const TKeyBinding& binding : fKeyBindings) {
        if (SameName(binding.first, name)) {
            // Points into this path, so it must be used before the path is changed or destroyed.
            return &binding.second;
        }
    }
    return nullptr;
}

std::string TCIMReference::ToString() const
{
    if (fKeyBindings.empty()) {
        return fClassName + "=@";
    }
    // Sorted by folded name but written in the original spelling: keys B=2 and a=1 on class C give
    // C.a=1,B=2.
    std::vector<std::pair<std::string, const TKeyBinding*>> sorted;
    for (const TKeyBinding& binding : fKeyBindings) {
        sorted.emplace_back(Lower(binding.first), &binding);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    std::string text = fClassName;
    char separator = '.';
    for (const auto& entry : sorted) {
        text += separator + entry.second->first + "=" + WriteValue(entry.second->second);
        separator = ',';
    }
    return text;
}

// Values compare as they are written in the path, so a path read back from
// its text equals the one it was written from (a uint32 key reads as uint64).
bool TCIMReference::operator==(const TCIMReference& other) const
{
    // With equal counts and no key twice in a path, finding each key of one side in the other is
    // enough.
    if (!SameName(fClassName, other.fClassName) || fKeyBindings.size() != other.fKeyBindings.size()) {
        return false;
    }
    for (const TKeyBinding& binding : fKeyBindings) {
        const TCIMValue* value = other.GetKeyValue(binding.first);
        // A uint32 5 and a uint64 5 match, but the string "5" is written with quotes and does not.
        if (value == nullptr || WriteValue(*value) != WriteValue(binding.second)) {
            return false;
        }
    }
    return true;
}

bool TCIMReference::operator<(const TCIMReference& other) const
{
    // Equal paths fold to the same text, so neither sorts before the other. Both texts are built
    // anew on each comparison.
    return Folded(*this) < Folded(other);
}

} // namespace NQOVKSV20
