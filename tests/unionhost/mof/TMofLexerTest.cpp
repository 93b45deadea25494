/*
 * Checks how the MOF lexer cuts text into tokens, by writing each token as one string of kind,
 * text and position and comparing whole lists. A table gives one text per row with the tokens
 * expected of it, run through a lexer of its own, so a new case needs only a new row. The last
 * test calls the lexer directly, to go on past the end.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "unionhost/mof/TMofLexer.h"

namespace NQOVKSV20 {
namespace {

typedef TMofToken T;

// kind:text@line:column of every token up to the end, the end included.
std::vector<std::string> Tokens(const std::string& text)
{
    // Indexed by a token's fKind, so the order here has to follow the values of that enumeration.
    // A kind added or moved there needs the same change here.
    const char* names[] = {"end", "id",  "string", "char16", "dec",   "bin",
                           "oct", "hex", "real",   "alias",  "punct", "invalid"};
    TMofLexer lexer(text);
    std::vector<std::string> tokens;
    for (;;) {
        const TMofToken token = lexer.Next();
        tokens.push_back(std::string(names[token.fKind]) + ":" + std::string(token.fText) + "@" +
                         std::to_string(token.fLine) + ":" + std::to_string(token.fColumn));
        // The error is asked for right after its token, before Next() moves on, so each message
        // stands with the text it is about.
        if (token.fKind == T::kInvalid) {
            tokens.back() += " " + lexer.GetError();
        }
        // Tested after the push, so the end token is in the list too. This is the only way out of
        // the loop.
        if (token.fKind == T::kEnd) {
            return tokens;
        }
    }
}

struct TCase {
    const char* fWhat;
    const char* fText;
    std::vector<std::string> fTokens;
};

// Columns count bytes from 1, not characters: the five bytes of the name with \xC3\xA9 fill
// columns 1 to 5, so the word after the space starts at 7. A literal's position is that of its
// opening quote, and an alias's that of its $, though neither sign is in the token's text.
const TCase kCases[] = {
    {"words, punctuation and positions across lines",
     "class A_B:C {\n  REF;\n}",
     {"id:class@1:1", "id:A_B@1:7", "punct::@1:10", "id:C@1:11", "punct:{@1:13", "id:REF@2:3", "punct:;@2:6",
      "punct:}@3:1", "end:@3:2"}},
    {"comments of both kinds are skipped", "a // line } \n/* block\n } */ b", {"id:a@1:1", "id:b@3:7", "end:@3:8"}},
    {"strings keep their escapes as written; quotes inside",
     R"("a\"b" 'c' '\n')",
     {"string:a\\\"b@1:1", "char16:c@1:8", "char16:\\n@1:12", "end:@1:16"}},
    {"every number form; a sign is its own token",
     "12 0 017 0x1F 101b 1.5 .5 2e3 -7 +1.5E-2",
     {"dec:12@1:1", "dec:0@1:4", "oct:017@1:6", "hex:0x1F@1:10", "bin:101b@1:15", "real:1.5@1:20", "real:.5@1:24",
      "real:2e3@1:27", "punct:-@1:31", "dec:7@1:32", "punct:+@1:34", "real:1.5E-2@1:35", "end:@1:41"}},
    {"aliases", "as $Alias_1;", {"id:as@1:1", "alias:Alias_1@1:4", "punct:;@1:12", "end:@1:13"}},
    {"names beyond ASCII are words, if they are UTF-8",
     "caf\xC3\xA9 b\xE9t",
     {"id:caf\xC3\xA9@1:1", "invalid:b\xE9t@1:7 a name that is not UTF-8", "end:@1:10"}},
    {"an overlong form or a surrogate is no UTF-8",
     "x\xE0\x9A\x87 y\xED\xA0\x80",
     {"invalid:x\xE0\x9A\x87@1:1 a name that is not UTF-8", "invalid:y\xED\xA0\x80@1:6 a name that is not UTF-8",
      "end:@1:10"}},
    {"a control character is shown by its code", "\x01", {"invalid:\x01@1:1 unexpected character '\\x01'", "end:@1:2"}},
    {"bad text is reported and passed",
     "a ~ 0x 12b3 101 2b $ \"x",
     {"id:a@1:1", "invalid:~@1:3 unexpected character '~'", "invalid:0x@1:5 hexadecimal number without digits",
      "invalid:12b3@1:8 malformed number", "dec:101@1:13",
      "invalid:2b@1:17 binary number with a digit other than 0 and 1", "invalid:$@1:20 $ not followed by an alias name",
      "invalid:\"x@1:22 string literal not closed on its line", "end:@1:24"}},
};

TEST(TMofLexerTest, SplitsTextIntoTokensWithTheirPositions)
{
    for (const TCase& test : kCases) {
        SCOPED_TRACE(test.fWhat);
        EXPECT_EQ(Tokens(test.fText), test.fTokens);
    }
}

TEST(TMofLexerTest, GivesTheEndAgainAfterTheEnd)
{
    // The first call takes the only token; the two after it must both give the end.
    TMofLexer lexer("x");
    lexer.Next();
    EXPECT_EQ(lexer.Next().fKind, T::kEnd);
    EXPECT_EQ(lexer.Next().fKind, T::kEnd);
}

} // namespace
} // namespace NQOVKSV20
