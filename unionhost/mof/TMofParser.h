#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "unionhost/mof/TMofDiagnostics.h"
#include "unionhost/mof/TMofLexer.h"
#include "unionhost/mof/TMofNoCaseName.h"
#include "unionhost/mof/TMofSchema.h"
#include "unionhost/mof/TMofValueConverter.h"

namespace NQOVKSV20 {

// Recursive descent over the tokens of one MOF file (DSP0221), one function
// per production, adding what it declares to a schema. A syntax error is
// reported as "expected X, found Y" and the parse goes on after the next ';'
// of the member or declaration it was in, so one run finds many.
class TMofParser {
public:
    // Called for #pragma include with the path as written; parses that file
    // into the same schema before this one goes on.
    typedef std::function<void(const std::string& path, const TMofPosition& where)> TIncludeHandler;

    TMofParser(std::string_view text, unsigned int file, TMofSchema& schema, TMofDiagnostics& diagnostics,
               TIncludeHandler include);

    void Parse();

private:
    struct TSyntaxError {};
    typedef TMofSchema::TLiteral TLiteral;

    // Tokens. These run for nearly every token: in the class, so that they inline.
    void Advance()
    {
        Step();
        if (fToken.fKind == TMofToken::kInvalid) {
            ReportInvalid();
        }
    }
    // The same, leaving an invalid token to be reported by the caller.
    void Step()
    {
        if (fToken.fKind == TMofToken::kPunctuation) {
            fDepth += fToken.fText[0] == '{' ? 1 : fToken.fText[0] == '}' ? -1 : 0;
        }
        fLexer.Next(fToken);
    }
    bool AcceptPunctuation(char punctuation)
    {
        if (!fToken.Is(punctuation)) {
            return false;
        }
        Advance();
        return true;
    }
    void ReportInvalid();
    TMofPosition Here() const { return At(fToken); }
    TMofPosition At(const TMofToken& token) const { return TMofPosition{fFile, token.fLine, token.fColumn}; }
    bool IsKeyword(const char* word) const;
    void ExpectPunctuation(char punctuation)
    {
        if (!AcceptPunctuation(punctuation)) {
            FailPunctuation(punctuation);
        }
    }
    void ExpectKeyword(const char* word);
    // A view of the source.
    std::string_view ExpectIdentifier(const char* what)
    {
        if (fToken.fKind != TMofToken::kIdentifier) {
            FailExpected(what);
        }
        const std::string_view name = fToken.fText;
        Advance();
        return name;
    }
    TMofName ExpectName(const char* what); // kept in the schema
    // Out of line, so that the Expect functions need no frame of their own.
    [[noreturn]] void FailPunctuation(char punctuation);
    [[noreturn]] void FailExpected(const char* expected);
    [[noreturn]] void Fail(const std::string& expected);
    [[noreturn]] void Fail(const TMofPosition& where, const std::string& text);
    std::string Describe(const TMofToken& token) const;
    void SkipTo(int depth);

    // Productions
    void Declaration();
    void Pragma();
    void QualifierDeclaration();
    unsigned int ScopeList();
    unsigned int FlavorList(bool parenthesised, unsigned int& cleared);
    TMofSchema::TQualifierList QualifierList();
    void Qualifier(TMofSchema::TQualifier& qualifier);
    const TMofSchema::TQualifierDecl* FindDecl(std::string_view name, bool& spelledAlike);
    const TMofSchema::TQualifierDecl* FindDeclByIndex(std::string_view name, std::size_t& slot, bool& spelledAlike);
    void QualifierValue(TMofSchema::TQualifier& qualifier, const TMofSchema::TQualifierDecl* decl, TLiteral literal);
    unsigned int Keep(TLiteral literal); // its index in the schema's literals
    // Most properties have none.
    void Default(TMofSchema::TProperty& property)
    {
        if (fToken.Is('=')) {
            DefaultValue(property);
        } else {
            property.fValue = TMofValue::Null(property.fType, property.fArray);
        }
    }
    void DefaultValue(TMofSchema::TProperty& property);
    void StringArrayValue(TMofSchema::TQualifier& qualifier, const TMofSchema::TQualifierDecl& decl);
    void ClassDeclaration(TMofSchema::TQualifierList qualifiers, const char* kind);
    void ClassFeature();
    void Parameter();
    TMofSchema::EType DataType();
    [[noreturn]] void FailType(const TMofToken& type);
    void TypeOrReference(TMofSchema::TProperty& property);
    // Most are not arrays.
    void ArraySuffix(bool& isArray, unsigned int& size)
    {
        if (fToken.Is('[')) {
            ArrayBounds(isArray, size);
        }
    }
    void ArrayBounds(bool& isArray, unsigned int& size);
    void InstanceDeclaration(TMofSchema::TQualifierList qualifiers);
    TLiteral Initializer();
    TLiteral Scalar();
    TLiteral Number(bool negative);
    TMofName KeptStrings();
    std::string_view JoinedStrings(); // valid until the next string is read
    void AppendStrings(std::string& text);
    std::string StringText(const TMofToken& token);
    void AppendStringText(const TMofToken& token, std::string& text);
    void AppendEscapedText(const TMofToken& token, std::string& text);

    TMofLexer fLexer;
    TMofToken fToken;
    unsigned int fFile;
    int fDepth = 0;
    TMofSchema& fSchema;
    TMofDiagnostics& fDiagnostics;
    TIncludeHandler fInclude;
    // An array's elements being parsed, kept from one array to the next.
    std::vector<TLiteral> fElementList;
    std::string fStringText;
    // Qualifier values are converted as they are parsed where their
    // declaration is known, which in schemas it is: declarations come first.
    TMofValueConverter fConverter;
    // By name without case, the first of each.
    TMofNoCaseName::TIndex<std::string_view> fDecls;
    std::size_t fDeclsIndexed = 0;
    std::vector<std::size_t> fRecentDecls; // see FindDecl
    // A string array's elements decoded one after another, the end of each
    // and where it was written, kept from one array to the next.
    std::string fElementText;
    std::vector<std::size_t> fElementEnds;
    std::vector<TMofPosition> fElementWheres;
};

} // namespace NQOVKSV20
