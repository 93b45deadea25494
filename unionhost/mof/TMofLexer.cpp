#include "unionhost/mof/TMofLexer.h"

#include "unionhost/format/TUtf8.h"

namespace NQOVKSV20 {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Identifiers may hold any non-ASCII UTF-8 byte, as DSP0221 allows letters beyond ASCII.
bool IsIdentifierStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsIdentifierPart(char c)
{
    return IsIdentifierStart(c) || IsDigit(c);
}

// Well-formed UTF-8: a name that is not would change on its way into XML.
bool IsUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = TUtf8::SequenceLength(text.data(), text.size(), i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

bool IsPunctuation(char c)
{
    switch (c) {
    case '{':
    case '}':
    case '(':
    case ')':
    case '[':
    case ']':
    case ';':
    case ',':
    case ':':
    case '=':
    case '#':
    case '+':
    case '-':
    case '.':
        return true;
    default:
        return false;
    }
}

} // namespace

TMofLexer::TMofLexer(std::string_view text) : fText(text) {}

void TMofLexer::Make(TMofToken& token, TMofToken::EKind kind, std::size_t start, unsigned int line,
                     unsigned int column) const
{
    token.fKind = kind;
    token.fText = fText.substr(start, fOffset - start);
    token.fLine = line;
    token.fColumn = column;
}

void TMofLexer::Invalid(TMofToken& token, const std::string& why, std::size_t start, unsigned int line,
                        unsigned int column)
{
    fError = why;
    Make(token, TMofToken::kInvalid, start, line, column);
}

// False with an invalid token when a block comment does not end.
bool TMofLexer::SkipSpaceAndComments(TMofToken& token)
{
    while (!AtEnd()) {
        const char c = Peek();
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            Advance();
        } else if (c == '/' && Peek(1) == '/') {
            while (!AtEnd() && Peek() != '\n') {
                Advance();
            }
        } else if (c == '/' && Peek(1) == '*') {
            const std::size_t start = fOffset;
            const unsigned int line = fLine;
            const unsigned int column = fColumn;
            Advance();
            Advance();
            while (!AtEnd() && !(Peek() == '*' && Peek(1) == '/')) {
                Advance();
            }
            if (AtEnd()) {
                Invalid(token, "comment not closed by */", start, line, column);
                return false;
            }
            Advance();
            Advance();
        } else {
            return true;
        }
    }
    return true;
}

void TMofLexer::Quoted(TMofToken& token, char quote, TMofToken::EKind kind)
{
    const unsigned int line = fLine;
    const unsigned int column = fColumn;
    Advance();
    const std::size_t start = fOffset;
    while (!AtEnd() && Peek() != quote && Peek() != '\n') {
        if (Peek() == '\\' && fOffset + 1 < fText.size() && Peek(1) != '\n') {
            Advance();
        }
        Advance();
    }
    if (AtEnd() || Peek() == '\n') {
        Invalid(token,
                std::string(kind == TMofToken::kString ? "string" : "char16") + " literal not closed on its line",
                start - 1, line, column);
        return;
    }
    Make(token, kind, start, line, column);
    Advance();
}

// Decimal, binary (101b), octal (017), hexadecimal (0x1F) and real (1.5e3,
// .5); a sign is a token of its own.
void TMofLexer::Number(TMofToken& token)
{
    const std::size_t start = fOffset;
    const unsigned int line = fLine;
    const unsigned int column = fColumn;
    TMofToken::EKind kind = TMofToken::kDecimal;
    if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
        Advance();
        Advance();
        if (!IsHexDigit(Peek())) {
            return Invalid(token, "hexadecimal number without digits", start, line, column);
        }
        while (IsHexDigit(Peek())) {
            Advance();
        }
        kind = TMofToken::kHex;
    } else {
        bool binaryDigitsOnly = true;
        while (IsDigit(Peek())) {
            binaryDigitsOnly = binaryDigitsOnly && (Peek() == '0' || Peek() == '1');
            Advance();
        }
        if (Peek() == '.' && IsDigit(Peek(1))) {
            kind = TMofToken::kReal;
            Advance();
            while (IsDigit(Peek())) {
                Advance();
            }
        }
        if ((Peek() == 'e' || Peek() == 'E') &&
            (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
            kind = TMofToken::kReal;
            Advance();
            Advance();
            while (IsDigit(Peek())) {
                Advance();
            }
        } else if (kind == TMofToken::kDecimal && (Peek() == 'b' || Peek() == 'B') && !IsIdentifierPart(Peek(1))) {
            if (!binaryDigitsOnly) {
                Advance();
                return Invalid(token, "binary number with a digit other than 0 and 1", start, line, column);
            }
            kind = TMofToken::kBinary;
            Advance();
        } else if (kind == TMofToken::kDecimal && fText[start] == '0' && fOffset - start > 1) {
            kind = TMofToken::kOctal;
            for (std::size_t i = start; i < fOffset; ++i) {
                if (fText[i] > '7') {
                    return Invalid(token, "octal number with the digit " + std::string(1, fText[i]), start, line,
                                   column);
                }
            }
        }
    }
    if (IsIdentifierPart(Peek())) {
        while (IsIdentifierPart(Peek())) {
            Advance();
        }
        return Invalid(token, "malformed number", start, line, column);
    }
    return Make(token, kind, start, line, column);
}

void TMofLexer::Word(TMofToken& token, TMofToken::EKind kind, std::size_t skip)
{
    const unsigned int line = fLine;
    const unsigned int column = fColumn;
    for (std::size_t i = 0; i < skip; ++i) {
        Advance();
    }
    const std::size_t start = fOffset;
    bool ascii = true;
    while (IsIdentifierPart(Peek())) {
        ascii = ascii && static_cast<unsigned char>(Peek()) < 0x80;
        Advance();
    }
    if (!ascii && !IsUtf8(fText.substr(start, fOffset - start))) {
        return Invalid(token, "a name that is not UTF-8", start - skip, line, column);
    }
    return Make(token, kind, start, line, column);
}

void TMofLexer::Next(TMofToken& token)
{
    if (!SkipSpaceAndComments(token)) {
        return;
    }
    if (AtEnd()) {
        return Make(token, TMofToken::kEnd, fOffset, fLine, fColumn);
    }
    const char c = Peek();
    if (IsIdentifierStart(c)) {
        return Word(token, TMofToken::kIdentifier, 0);
    }
    if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) {
        return Number(token);
    }
    if (c == '"') {
        return Quoted(token, '"', TMofToken::kString);
    }
    if (c == '\'') {
        return Quoted(token, '\'', TMofToken::kChar16);
    }
    const std::size_t start = fOffset;
    const unsigned int line = fLine;
    const unsigned int column = fColumn;
    if (c == '$') {
        if (!IsIdentifierStart(Peek(1))) {
            Advance();
            return Invalid(token, "$ not followed by an alias name", start, line, column);
        }
        return Word(token, TMofToken::kAlias, 1);
    }
    Advance();
    if (IsPunctuation(c)) {
        return Make(token, TMofToken::kPunctuation, start, line, column);
    }
    // Bytes beyond ASCII start names above; a control character is shown by its code.
    static const char kHex[] = "0123456789ABCDEF";
    const std::string shown = static_cast<unsigned char>(c) < 0x20 || c == 0x7F
                                  ? std::string("\\x") + kHex[(c >> 4) & 0xF] + kHex[c & 0xF]
                                  : std::string(1, c);
    return Invalid(token, "unexpected character '" + shown + "'", start, line, column);
}

} // namespace NQOVKSV20
