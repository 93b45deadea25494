#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "unionhost/mof/TMofToken.h"

namespace NQOVKSV20 {

// Splits MOF text into tokens, skipping white space and comments. Lines and
// columns count from 1, columns in bytes. After kEnd every call gives kEnd
// again; after kInvalid the lexer goes on behind the bad text.
class TMofLexer {
public:
    explicit TMofLexer(std::string_view text);

    // Into the token given, which saves a copy of each on the parser's way.
    void Next(TMofToken& token);
    TMofToken Next()
    {
        TMofToken token;
        Next(token);
        return token;
    }
    // Why the last kInvalid token is bad.
    const std::string& GetError() const { return fError; }

private:
    // In the class, so that they inline even in position-independent code: they run once a byte.
    bool AtEnd() const { return fOffset >= fText.size(); }
    char Peek(std::size_t ahead = 0) const { return fOffset + ahead < fText.size() ? fText[fOffset + ahead] : '\0'; }
    void Advance()
    {
        if (fText[fOffset] == '\n') {
            ++fLine;
            fColumn = 1;
        } else {
            ++fColumn;
        }
        ++fOffset;
    }
    bool SkipSpaceAndComments(TMofToken& token);
    void Make(TMofToken& token, TMofToken::EKind kind, std::size_t start, unsigned int line, unsigned int column) const;
    void Invalid(TMofToken& token, const std::string& why, std::size_t start, unsigned int line, unsigned int column);
    void Quoted(TMofToken& token, char quote, TMofToken::EKind kind);
    void Number(TMofToken& token);
    void Word(TMofToken& token, TMofToken::EKind kind, std::size_t skip);

    std::string_view fText;
    std::size_t fOffset = 0;
    unsigned int fLine = 1;
    unsigned int fColumn = 1;
    std::string fError;
};

} // namespace NQOVKSV20
