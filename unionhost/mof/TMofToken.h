#pragma once

#include <string_view>

namespace NQOVKSV20 {

// One token of MOF text. The text is a view into the source, which outlives
// the token; strings and char16 literals are given between their quotes with
// their escapes as written.
struct TMofToken {
    enum EKind {
        kEnd,
        kIdentifier,
        kString,
        kChar16,
        kDecimal,
        kBinary,
        kOctal,
        kHex,
        kReal,
        kAlias, // $Name, the text without the $
        kPunctuation,
        kInvalid, // the lexer's error text says why
    };

    EKind fKind = kEnd;
    std::string_view fText;
    unsigned int fLine = 0;
    unsigned int fColumn = 0;

    bool Is(char punctuation) const { return fKind == kPunctuation && fText.size() == 1 && fText[0] == punctuation; }
};

} // namespace NQOVKSV20
