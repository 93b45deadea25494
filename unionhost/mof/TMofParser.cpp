#include "unionhost/mof/TMofParser.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include "host/ICIMQualifierDecl.h"
#include "unionhost/mof/TMofTypeNames.h"

namespace NQOVKSV20 {

namespace {

typedef ICIMQualifierDecl Q;

// ASCII without case, as MOF keywords compare; no locale, which costs on every token.
bool SameWord(std::string_view text, std::string_view word)
{
    if (text.size() != word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + ('a' - 'A')) : text[i];
        const char w = word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] + ('a' - 'A')) : word[i];
        if (c != w) {
            return false;
        }
    }
    return true;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

void AppendUtf8(std::string& text, unsigned int code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

struct TNamedBit {
    const char* fName;
    unsigned int fBit;
};

const std::size_t kRecentDecls = 256; // a power of two: the slot is a mask, not a division
const std::size_t kNoDecl = static_cast<std::size_t>(-1);

template <class TWord> TWord WordAt(const char* at)
{
    TWord word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Two texts of the same size from 1 to 2 * sizeof(TWord) bytes alike: their
// first and last words, which overlap where they are shorter.
template <class TWord> bool SameWords(const char* one, const char* other, std::size_t size)
{
    const std::size_t last = size - sizeof(TWord);
    return WordAt<TWord>(one) == WordAt<TWord>(other) && WordAt<TWord>(one + last) == WordAt<TWord>(other + last);
}

// Texts alike byte for byte, inline: a qualifier's name is compared with
// its declaration's for every qualifier, and most are short.
bool SameText(std::string_view one, std::string_view other)
{
    const std::size_t size = one.size();
    if (size != other.size()) {
        return false;
    }
    if (size >= sizeof(std::uint64_t) && size <= 2 * sizeof(std::uint64_t)) {
        return SameWords<std::uint64_t>(one.data(), other.data(), size);
    }
    if (size >= sizeof(std::uint32_t) && size < sizeof(std::uint64_t)) {
        return SameWords<std::uint32_t>(one.data(), other.data(), size);
    }
    return one == other;
}

// By length and the first, middle and last letters: names alike in length
// and first and last letters (ModelCorrespondence and In) took each other's
// slot over and over; a hash of every byte costs more than it saves.
std::size_t RecentSlot(std::string_view name)
{
    if (name.empty()) {
        return 0;
    }
    const auto letter = [&name](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(name[at]));
    };
    return (name.size() * 31 + letter(0) * 7 + letter(name.size() / 2) * 3 + letter(name.size() - 1)) &
           (kRecentDecls - 1);
}

// Values the converter takes without a message whatever their text: those
// of other types may not fit, and their messages are the resolver's.
bool ConvertsSilently(const TMofSchema::TLiteral& literal, TMofSchema::EType type)
{
    typedef TMofSchema::TLiteral L;
    return literal.fKind == L::kNull || (literal.fKind == L::kString && type == TMofSchema::EType::kString) ||
           (literal.fKind == L::kBoolean && type == TMofSchema::EType::kBoolean);
}

const std::size_t kMostTypeName = 8; // datetime

// A name of at most eight bytes as one number, a byte each, ASCII letters in
// lower case. Bytes that fold onto a letter or digit of a type name are
// those letters and digits and their capitals only: control characters are
// not in names.
std::uint64_t TypeKey(std::string_view name)
{
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        key |= static_cast<std::uint64_t>(static_cast<unsigned char>(name[i]) | 0x20) << (8 * i);
    }
    return key;
}

// The types by their names' keys, in a table of open addresses: a type is
// read for every property and parameter.
class TTypeTable {
public:
    TTypeTable()
    {
        for (unsigned int type = TMofSchema::EType::kNull + 1; type < TMofSchema::EType::kReference; ++type) {
            const std::uint64_t key = TypeKey(TMofTypeNames::Get(static_cast<TMofSchema::EType>(type)));
            std::size_t slot = Slot(key);
            while (fKeys[slot] != 0) {
                slot = (slot + 1) % kSlots;
            }
            fKeys[slot] = key;
            fTypes[slot] = static_cast<TMofSchema::EType>(type);
        }
    }
    // kNull for none: every type but null and reference (which MOF writes as CLASS REF).
    TMofSchema::EType Find(std::string_view name) const
    {
        if (name.size() > kMostTypeName) {
            return TMofSchema::EType::kNull;
        }
        const std::uint64_t key = TypeKey(name);
        for (std::size_t slot = Slot(key); fKeys[slot] != 0; slot = (slot + 1) % kSlots) {
            if (fKeys[slot] == key) {
                return fTypes[slot];
            }
        }
        return TMofSchema::EType::kNull;
    }

private:
    static constexpr std::size_t kSlots = 32;
    static std::size_t Slot(std::uint64_t key) { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 59); }
    std::uint64_t fKeys[kSlots] = {};
    TMofSchema::EType fTypes[kSlots] = {};
};

// Made as the program starts: the type names are the host library's, which is loaded and set up by then.
const TTypeTable kTypeTable;

TMofSchema::EType TypeNamed(std::string_view name)
{
    return kTypeTable.Find(name);
}

const TNamedBit kScopes[] = {
    {"class", Q::kScopeClass},           {"association", Q::kScopeAssociation},
    {"reference", Q::kScopeReference},   {"property", Q::kScopeProperty},
    {"method", Q::kScopeMethod},         {"parameter", Q::kScopeParameter},
    {"indication", Q::kScopeIndication}, {"any", Q::kScopeAny},
};

} // namespace

TMofParser::TMofParser(std::string_view text, unsigned int file, TMofSchema& schema, TMofDiagnostics& diagnostics,
                       TIncludeHandler include)
    : fLexer(text), fFile(file), fSchema(schema), fDiagnostics(diagnostics), fInclude(std::move(include)),
      fConverter(diagnostics, schema.fNames, TMofValueConverter::TAliasLookup()), fRecentDecls(kRecentDecls, kNoDecl)
{
}

void TMofParser::ReportInvalid()
{
    fDiagnostics.Error(At(fToken), fLexer.GetError());
}

bool TMofParser::IsKeyword(const char* word) const
{
    return fToken.fKind == TMofToken::kIdentifier && SameWord(fToken.fText, word);
}

void TMofParser::FailPunctuation(char punctuation)
{
    Fail(std::string("'") + punctuation + "'");
}

void TMofParser::ExpectKeyword(const char* word)
{
    if (!IsKeyword(word)) {
        Fail(std::string("'") + word + "'");
    }
    Advance();
}

TMofName TMofParser::ExpectName(const char* what)
{
    return fSchema.fNames.Add(ExpectIdentifier(what));
}

std::string TMofParser::Describe(const TMofToken& token) const
{
    switch (token.fKind) {
    case TMofToken::kEnd:
        return "end of file";
    case TMofToken::kIdentifier:
        return "'" + std::string(token.fText) + "'";
    case TMofToken::kString:
        return "a string";
    case TMofToken::kChar16:
        return "a char16 literal";
    case TMofToken::kDecimal:
    case TMofToken::kBinary:
    case TMofToken::kOctal:
    case TMofToken::kHex:
    case TMofToken::kReal:
        return "the number " + std::string(token.fText);
    case TMofToken::kAlias:
        return "the alias $" + std::string(token.fText);
    case TMofToken::kPunctuation:
        return "'" + std::string(token.fText) + "'";
    case TMofToken::kInvalid:
        return "invalid text";
    }
    return "a token";
}

void TMofParser::FailExpected(const char* expected)
{
    Fail(std::string(expected));
}

void TMofParser::Fail(const std::string& expected)
{
    // An invalid token was reported as it was read.
    if (fToken.fKind != TMofToken::kInvalid) {
        fDiagnostics.Error(Here(), "expected " + expected + ", found " + Describe(fToken));
    }
    throw TSyntaxError();
}

void TMofParser::Fail(const TMofPosition& where, const std::string& text)
{
    fDiagnostics.Error(where, text);
    throw TSyntaxError();
}

// Skips to the end of the member or declaration at brace depth 'depth':
// past its ';', or up to the '}' that closes the enclosing body.
void TMofParser::SkipTo(int depth)
{
    while (fToken.fKind != TMofToken::kEnd) {
        if (fDepth == depth && fToken.Is(';')) {
            Advance();
            return;
        }
        if (fDepth == depth && fToken.Is('}') && depth > 0) {
            return;
        }
        Advance();
        if (fDepth < depth) {
            fDepth = depth;
        }
    }
}

void TMofParser::Parse()
{
    Advance();
    while (fToken.fKind != TMofToken::kEnd && !fDiagnostics.IsFull()) {
        fDepth = 0;
        try {
            Declaration();
        } catch (const TSyntaxError&) {
            SkipTo(0);
        }
    }
}

void TMofParser::Declaration()
{
    if (fToken.Is('#')) {
        Pragma();
        return;
    }
    if (AcceptPunctuation(';')) {
        return;
    }
    if (IsKeyword("qualifier")) {
        QualifierDeclaration();
        return;
    }
    TMofSchema::TQualifierList qualifiers;
    if (fToken.Is('[')) {
        qualifiers = QualifierList();
    }
    if (IsKeyword("class")) {
        ClassDeclaration(qualifiers, nullptr);
    } else if (IsKeyword("association")) {
        ClassDeclaration(qualifiers, "Association");
    } else if (IsKeyword("indication")) {
        ClassDeclaration(qualifiers, "Indication");
    } else if (IsKeyword("instance")) {
        InstanceDeclaration(qualifiers);
    } else {
        Fail(qualifiers.empty() ? "a class, instance or qualifier declaration or a #pragma"
                                : "a class or instance declaration");
    }
}

void TMofParser::Pragma()
{
    const TMofPosition where = Here();
    Advance();
    ExpectKeyword("pragma");
    const TMofPosition nameWhere = Here();
    const std::string name(ExpectIdentifier("a pragma name"));
    ExpectPunctuation('(');
    if (fToken.fKind != TMofToken::kString) {
        FailExpected("a string");
    }
    const TMofPosition valueWhere = Here();
    const std::string value = StringText(fToken);
    Advance();
    // #pragma namespace("a", "b") and others may carry more than one value.
    while (AcceptPunctuation(',')) {
        Scalar();
    }
    ExpectPunctuation(')');
    if (SameWord(name, "include")) {
        fInclude(value, valueWhere);
    } else if (SameWord(name, "namespace")) {
        fDiagnostics.Warning(where, "#pragma namespace is not supported: the declarations go to the one namespace "
                                    "of the output");
    } else if (!SameWord(name, "locale")) {
        fDiagnostics.Warning(nameWhere, "#pragma " + name + " is not known and is ignored");
    }
}

TMofSchema::EType TMofParser::DataType()
{
    if (fToken.fKind != TMofToken::kIdentifier) {
        FailExpected("a data type");
    }
    const TMofSchema::EType type = TypeNamed(fToken.fText);
    if (type == TMofSchema::EType::kNull) {
        FailExpected("a data type");
    }
    Advance();
    return type;
}

// At a type's word, the word after it read: that one, when invalid, is
// reported after, as it is when the parse skips over it.
void TMofParser::FailType(const TMofToken& type)
{
    fDiagnostics.Error(At(type), "expected a data type, found " + Describe(type));
    if (fToken.fKind == TMofToken::kInvalid) {
        ReportInvalid();
    }
    throw TSyntaxError();
}

// A data type, or CLASS REF. The word after the first tells which: it is
// read before the first is looked up, and a fault of either is reported
// in their order.
void TMofParser::TypeOrReference(TMofSchema::TProperty& property)
{
    property.SetTypeWhere(Here());
    if (fToken.fKind != TMofToken::kIdentifier) {
        FailExpected("a data type");
    }
    const TMofToken first = fToken;
    Step();
    if (fToken.fKind == TMofToken::kIdentifier && SameWord(fToken.fText, "ref")) {
        property.fType = TMofSchema::EType::kReference;
        property.fReferenceClass = fSchema.fNames.Add(first.fText);
        Advance();
        return;
    }
    property.fType = TypeNamed(first.fText);
    if (property.fType == TMofSchema::EType::kNull) {
        FailType(first);
    }
    if (fToken.fKind == TMofToken::kInvalid) {
        ReportInvalid();
    }
}

// After the '[' of an array suffix, which is current.
void TMofParser::ArrayBounds(bool& isArray, unsigned int& size)
{
    Advance();
    isArray = true;
    if (fToken.fKind == TMofToken::kDecimal) {
        const TMofPosition where = Here();
        const std::string digits(fToken.fText);
        Advance();
        if (digits.size() > 9 || std::stoul(digits) == 0) {
            Fail(where, "array size " + digits + " out of range 1 to 999999999");
        }
        size = static_cast<unsigned int>(std::stoul(digits));
    }
    ExpectPunctuation(']');
}

void TMofParser::QualifierDeclaration()
{
    TMofSchema::TQualifierDecl decl;
    Advance();
    decl.fWhere = Here();
    decl.fName = ExpectName("a qualifier name");
    ExpectPunctuation(':');
    decl.fType = DataType();
    ArraySuffix(decl.fArray, decl.fArraySize);
    if (AcceptPunctuation('=')) {
        decl.fDefault = Initializer();
    }
    decl.fFlavor = Q::kFlavorDefault;
    ExpectPunctuation(',');
    ExpectKeyword("scope");
    decl.fScope = ScopeList();
    if (AcceptPunctuation(',')) {
        if (!IsKeyword("flavor") && !IsKeyword("policy")) {
            FailExpected("'Flavor'");
        }
        Advance();
        unsigned int cleared = 0;
        const unsigned int set = FlavorList(true, cleared);
        decl.fFlavor = (decl.fFlavor & ~cleared) | set;
    }
    ExpectPunctuation(';');
    fSchema.fQualifierDecls.push_back(std::move(decl));
}

unsigned int TMofParser::ScopeList()
{
    ExpectPunctuation('(');
    unsigned int scope = 0;
    do {
        const TMofPosition where = Here();
        const std::string_view name = ExpectIdentifier("a scope");
        bool known = false;
        for (const TNamedBit& entry : kScopes) {
            if (SameWord(name, entry.fName)) {
                scope |= entry.fBit;
                known = true;
            }
        }
        if (!known) {
            Fail(where, "expected a scope (class, association, indication, property, reference, method, "
                        "parameter or any), found '" +
                            std::string(name) + "'");
        }
    } while (AcceptPunctuation(','));
    ExpectPunctuation(')');
    return scope;
}

// Flavors in parentheses with commas (a declaration's) or after a colon
// without (a qualifier's); gives the bits set and, in cleared, those switched off.
unsigned int TMofParser::FlavorList(bool parenthesised, unsigned int& cleared)
{
    if (parenthesised) {
        ExpectPunctuation('(');
    }
    unsigned int set = 0;
    do {
        const TMofPosition where = Here();
        const std::string_view name = ExpectIdentifier("a flavor");
        if (SameWord(name, "EnableOverride")) {
            set |= Q::kFlavorOverridable;
        } else if (SameWord(name, "DisableOverride")) {
            cleared |= Q::kFlavorOverridable;
        } else if (SameWord(name, "ToSubclass")) {
            set |= Q::kFlavorToSubclass;
        } else if (SameWord(name, "Restricted")) {
            cleared |= Q::kFlavorToSubclass;
        } else if (SameWord(name, "Translatable")) {
            set |= Q::kFlavorTranslatable;
        } else if (SameWord(name, "ToInstance")) {
            set |= Q::kFlavorToInstance;
        } else {
            Fail(where, "expected a flavor (EnableOverride, DisableOverride, ToSubclass, Restricted or "
                        "Translatable), found '" +
                            std::string(name) + "'");
        }
    } while (parenthesised ? AcceptPunctuation(',') : fToken.fKind == TMofToken::kIdentifier);
    if (parenthesised) {
        ExpectPunctuation(')');
    }
    set &= ~cleared;
    return set;
}

TMofSchema::TQualifierList TMofParser::QualifierList()
{
    ExpectPunctuation('[');
    fSchema.fQualifiers.Open();
    do {
        Qualifier(fSchema.fQualifiers.Add());
    } while (AcceptPunctuation(','));
    ExpectPunctuation(']');
    return fSchema.fQualifiers.Close();
}

// Into the qualifier given, in its list: a qualifier is too large to be moved about.
void TMofParser::Qualifier(TMofSchema::TQualifier& qualifier)
{
    qualifier.fWhere = Here();
    const std::string_view name = ExpectIdentifier("a qualifier name");
    bool spelledAlike = false;
    const TMofSchema::TQualifierDecl* decl = FindDecl(name, spelledAlike);
    if (decl != nullptr) {
        qualifier.fDecl = static_cast<unsigned int>(decl - fSchema.fQualifierDecls.data());
    }
    // Spelled as declared, as nearly all are: the declaration's name, not a copy.
    qualifier.fName = spelledAlike ? decl->fName : fSchema.fNames.Add(name);
    if (AcceptPunctuation('(')) {
        // A string for a string, the most common value by far (descriptions), goes straight in.
        if (decl != nullptr && decl->fType == TMofSchema::EType::kString && !decl->fArray &&
            fToken.fKind == TMofToken::kString) {
            // A string value as it is: nothing to check.
            qualifier.fValue = TMofValue::Scalar(TMofSchema::EType::kString, KeptStrings());
            qualifier.fConverted = true;
        } else {
            QualifierValue(qualifier, decl, Scalar());
        }
        ExpectPunctuation(')');
    } else if (!fToken.Is('{')) {
        qualifier.fTrue = true;
    } else if (decl != nullptr && decl->fType == TMofSchema::EType::kString && decl->fArray) {
        StringArrayValue(qualifier, *decl);
    } else {
        QualifierValue(qualifier, decl, Initializer());
    }
    if (AcceptPunctuation(':')) {
        unsigned int cleared = 0;
        qualifier.fFlavorSet = static_cast<unsigned char>(FlavorList(false, cleared));
        qualifier.fFlavorCleared = static_cast<unsigned char>(cleared);
    }
}

// The declaration the resolver will take for the name, if it is declared
// by now: the first of that name. Lists name the same score of qualifiers
// over and over, spelled alike: each name's declaration is remembered in a
// slot chosen by its length and a few of its letters. spelledAlike tells
// whether the name is the declaration's with its case.
const TMofSchema::TQualifierDecl* TMofParser::FindDecl(std::string_view name, bool& spelledAlike)
{
    const std::vector<TMofSchema::TQualifierDecl>& decls = fSchema.fQualifierDecls;
    std::size_t& slot = fRecentDecls[RecentSlot(name)];
    if (slot != kNoDecl && SameText(decls[slot].fName, name)) {
        spelledAlike = true;
        return &decls[slot];
    }
    return FindDeclByIndex(name, slot, spelledAlike);
}

// FindDecl's way for a name not in its slot, out of line so that the
// usual way needs no frame.
const TMofSchema::TQualifierDecl* TMofParser::FindDeclByIndex(std::string_view name, std::size_t& slot,
                                                              bool& spelledAlike)
{
    const std::vector<TMofSchema::TQualifierDecl>& decls = fSchema.fQualifierDecls;
    for (; fDeclsIndexed < decls.size(); ++fDeclsIndexed) {
        fDecls.emplace(decls[fDeclsIndexed].fName, fDeclsIndexed);
    }
    const auto found = fDecls.find(name);
    if (found == fDecls.end()) {
        return nullptr;
    }
    slot = found->second;
    spelledAlike = decls[slot].fName == name;
    return &decls[slot];
}

// Converted now where that cannot fail, else kept for the resolver.
void TMofParser::QualifierValue(TMofSchema::TQualifier& qualifier, const TMofSchema::TQualifierDecl* decl,
                                TLiteral literal)
{
    qualifier.fTrue = literal.fKind == TLiteral::kBoolean && literal.fText == "true";
    if (decl != nullptr && ConvertsSilently(literal, decl->fType)) {
        fConverter.Convert(
            literal, decl->fType, decl->fArray, decl->fArraySize, []() { return std::string(); }, qualifier.fValue);
        qualifier.fConverted = true;
        return;
    }
    qualifier.fLiteral = Keep(std::move(literal));
}

unsigned int TMofParser::Keep(TLiteral literal)
{
    fSchema.fLiterals.push_back(std::move(literal));
    return static_cast<unsigned int>(fSchema.fLiterals.size() - 1);
}

// A property's or parameter's value after its '=', which is current, as
// QualifierValue does it.
void TMofParser::DefaultValue(TMofSchema::TProperty& property)
{
    Advance();
    TLiteral literal = Initializer();
    if (ConvertsSilently(literal, property.fType)) {
        fConverter.Convert(
            literal, property.fType, property.fArray, property.fArraySize, []() { return std::string(); },
            property.fValue);
    } else {
        property.fDefault = Keep(std::move(literal));
    }
}

// An array for a string array qualifier, its elements decoded one after
// another into a buffer kept from one array to the next and packed into the
// value at once. Anything else (an element of another kind, too many) goes
// the resolver's way.
void TMofParser::StringArrayValue(TMofSchema::TQualifier& qualifier, const TMofSchema::TQualifierDecl& decl)
{
    const TMofPosition where = Here();
    ExpectPunctuation('{');
    fElementText.clear();
    fElementEnds.clear();
    fElementWheres.clear();
    bool more = !fToken.Is('}');
    while (more && fToken.fKind == TMofToken::kString) {
        fElementWheres.push_back(Here());
        AppendStrings(fElementText);
        fElementEnds.push_back(fElementText.size());
        more = AcceptPunctuation(',');
    }
    const std::size_t count = fElementEnds.size();
    if (!more && (decl.fArraySize == 0 || count <= decl.fArraySize)) {
        ExpectPunctuation('}');
        qualifier.fValue =
            TMofValue::Array(TMofSchema::EType::kString, fSchema.fNames.Packed(fElementText, fElementEnds));
        qualifier.fConverted = true;
        return;
    }
    TLiteral array;
    array.fKind = TLiteral::kArray;
    array.fWhere = where;
    array.fElements.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t start = i == 0 ? 0 : fElementEnds[i - 1];
        array.fElements[i].fKind = TLiteral::kString;
        array.fElements[i].fText = fElementText.substr(start, fElementEnds[i] - start);
        array.fElements[i].fWhere = fElementWheres[i];
    }
    if (more) {
        do {
            array.fElements.push_back(Scalar());
        } while (AcceptPunctuation(','));
    }
    ExpectPunctuation('}');
    QualifierValue(qualifier, &decl, std::move(array));
}

void TMofParser::ClassDeclaration(TMofSchema::TQualifierList qualifiers, const char* kind)
{
    TMofSchema::TClass cimClass;
    const TMofPosition keyword = Here();
    Advance();
    cimClass.fWhere = Here();
    cimClass.fName = ExpectName("a class name");
    cimClass.fNameHash = TMofNoCaseName::THash()(cimClass.fName);
    if (AcceptPunctuation(':')) {
        cimClass.fSuperWhere = Here();
        cimClass.fSuperClass = ExpectName("a superclass name");
        cimClass.fSuperHash = TMofNoCaseName::THash()(cimClass.fSuperClass);
    }
    // The keywords association and indication stand for the qualifier of that name.
    if (kind != nullptr) {
        bool given = false;
        for (const auto& qualifier : qualifiers) {
            given = given || SameWord(qualifier.fName, kind);
        }
        if (!given) {
            fSchema.fQualifiers.Open();
            TMofSchema::TQualifier& implied = fSchema.fQualifiers.Add();
            implied.fName = TMofName(kind);
            implied.fTrue = true;
            implied.fWhere = keyword;
            for (TMofSchema::TQualifier& qualifier : qualifiers) {
                fSchema.fQualifiers.Add(std::move(qualifier));
            }
            qualifiers = fSchema.fQualifiers.Close();
        }
    }
    cimClass.fQualifiers = qualifiers;
    ExpectPunctuation('{');
    const int depth = fDepth;
    fSchema.fProperties.Open();
    fSchema.fMethods.Open();
    while (!fToken.Is('}') && fToken.fKind != TMofToken::kEnd && !fDiagnostics.IsFull()) {
        try {
            ClassFeature();
        } catch (const TSyntaxError&) {
            SkipTo(depth);
        }
    }
    cimClass.fProperties = fSchema.fProperties.Close();
    cimClass.fMethods = fSchema.fMethods.Close();
    ExpectPunctuation('}');
    ExpectPunctuation(';');
    fSchema.fClasses.push_back(std::move(cimClass));
}

// Into the open lists of properties and methods.
void TMofParser::ClassFeature()
{
    TMofSchema::TProperty property;
    if (fToken.Is('[')) {
        property.fQualifiers = QualifierList();
    }
    TypeOrReference(property);
    property.fWhere = Here();
    property.fName = ExpectName("a property or method name");
    property.fNameHash = TMofNoCaseName::THash()(property.fName);
    if (fToken.Is('(')) {
        if (property.fType == TMofSchema::EType::kReference) {
            Fail(property.TypeWhere(), "a method cannot return a reference");
        }
        TMofSchema::TMethod method;
        method.fName = property.fName;
        method.fReturnType = property.fType;
        method.fQualifiers = property.fQualifiers;
        method.fWhere = property.fWhere;
        method.fNameHash = property.fNameHash;
        Advance();
        fSchema.fParameters.Open();
        if (!fToken.Is(')')) {
            do {
                Parameter();
            } while (AcceptPunctuation(','));
        }
        method.fParameters = fSchema.fParameters.Close();
        ExpectPunctuation(')');
        ExpectPunctuation(';');
        method.fIndex = static_cast<unsigned int>(fSchema.fMembers++);
        fSchema.fMethods.Add(std::move(method));
        return;
    }
    ArraySuffix(property.fArray, property.fArraySize);
    Default(property);
    ExpectPunctuation(';');
    property.fIndex = static_cast<unsigned int>(fSchema.fMembers++);
    fSchema.fProperties.Add(std::move(property));
}

// Into the open list of parameters.
void TMofParser::Parameter()
{
    TMofSchema::TProperty parameter;
    if (fToken.Is('[')) {
        parameter.fQualifiers = QualifierList();
    }
    TypeOrReference(parameter);
    parameter.fWhere = Here();
    parameter.fName = ExpectName("a parameter name");
    ArraySuffix(parameter.fArray, parameter.fArraySize);
    Default(parameter);
    fSchema.fParameters.Add(std::move(parameter));
}

void TMofParser::InstanceDeclaration(TMofSchema::TQualifierList qualifiers)
{
    TMofSchema::TInstance instance;
    instance.fQualifiers = qualifiers;
    instance.fWhere = Here();
    Advance();
    ExpectKeyword("of");
    instance.fClassName = std::string(ExpectIdentifier("a class name"));
    if (IsKeyword("as")) {
        Advance();
        if (fToken.fKind != TMofToken::kAlias) {
            FailExpected("an alias ($Name)");
        }
        instance.fAliasWhere = Here();
        instance.fAlias = std::string(fToken.fText);
        Advance();
    }
    ExpectPunctuation('{');
    const int depth = fDepth;
    while (!fToken.Is('}') && fToken.fKind != TMofToken::kEnd && !fDiagnostics.IsFull()) {
        try {
            TMofSchema::TPropertyValue value;
            if (fToken.Is('[')) {
                QualifierList(); // property qualifiers of an instance have no place in CIM-XML
            }
            value.fWhere = Here();
            value.fName = std::string(ExpectIdentifier("a property name"));
            ExpectPunctuation('=');
            value.fLiteral = Initializer();
            ExpectPunctuation(';');
            instance.fValues.push_back(std::move(value));
        } catch (const TSyntaxError&) {
            SkipTo(depth);
        }
    }
    ExpectPunctuation('}');
    ExpectPunctuation(';');
    fSchema.fInstances.push_back(std::move(instance));
}

TMofSchema::TLiteral TMofParser::Initializer()
{
    if (!fToken.Is('{')) {
        return Scalar();
    }
    TLiteral array;
    array.fKind = TLiteral::kArray;
    array.fWhere = Here();
    Advance();
    fElementList.clear();
    if (!fToken.Is('}')) {
        do {
            fElementList.push_back(Scalar());
        } while (AcceptPunctuation(','));
    }
    ExpectPunctuation('}');
    array.fElements.assign(std::make_move_iterator(fElementList.begin()), std::make_move_iterator(fElementList.end()));
    return array;
}

TMofSchema::TLiteral TMofParser::Scalar()
{
    TLiteral literal;
    literal.fWhere = Here();
    switch (fToken.fKind) {
    case TMofToken::kString:
        literal.fKind = TLiteral::kString;
        literal.fText = std::string(JoinedStrings());
        return literal;
    case TMofToken::kChar16:
        literal.fKind = TLiteral::kChar16;
        literal.fText = StringText(fToken);
        if (literal.fText.empty()) {
            Fail(literal.fWhere, "empty char16 literal");
        }
        Advance();
        return literal;
    case TMofToken::kAlias:
        literal.fKind = TLiteral::kAlias;
        literal.fText = std::string(fToken.fText);
        Advance();
        return literal;
    case TMofToken::kIdentifier:
        if (IsKeyword("true") || IsKeyword("false")) {
            literal.fKind = TLiteral::kBoolean;
            literal.fText = IsKeyword("true") ? "true" : "false";
            Advance();
            return literal;
        }
        if (IsKeyword("null")) {
            literal.fKind = TLiteral::kNull;
            Advance();
            return literal;
        }
        break;
    case TMofToken::kPunctuation:
        if (fToken.Is('-') || fToken.Is('+')) {
            const bool negative = fToken.Is('-');
            Advance();
            TLiteral number = Number(negative);
            number.fWhere = literal.fWhere;
            return number;
        }
        break;
    case TMofToken::kDecimal:
    case TMofToken::kBinary:
    case TMofToken::kOctal:
    case TMofToken::kHex:
    case TMofToken::kReal:
        return Number(false);
    case TMofToken::kEnd:
    case TMofToken::kInvalid:
        break;
    }
    FailExpected("a value");
}

// The digits of an integer in decimal (a sign kept); a real as written.
TMofSchema::TLiteral TMofParser::Number(bool negative)
{
    TLiteral literal;
    literal.fWhere = Here();
    const std::string_view text = fToken.fText;
    const std::string sign = negative ? "-" : "";
    switch (fToken.fKind) {
    case TMofToken::kReal:
        literal.fKind = TLiteral::kReal;
        literal.fText = sign + (text[0] == '.' ? "0" : "") + std::string(text);
        Advance();
        return literal;
    case TMofToken::kDecimal:
        literal.fKind = TLiteral::kInteger;
        literal.fText = sign + std::string(text);
        Advance();
        return literal;
    case TMofToken::kBinary:
    case TMofToken::kOctal:
    case TMofToken::kHex: {
        const unsigned int base = fToken.fKind == TMofToken::kBinary ? 2 : fToken.fKind == TMofToken::kOctal ? 8 : 16;
        const std::string_view digits = fToken.fKind == TMofToken::kBinary ? text.substr(0, text.size() - 1)
                                        : fToken.fKind == TMofToken::kHex  ? text.substr(2)
                                                                           : text.substr(1);
        unsigned long long value = 0;
        for (const char c : digits) {
            const unsigned long long digit = static_cast<unsigned long long>(HexValue(c));
            if (value > (~0ULL - digit) / base) {
                Fail(literal.fWhere, "the number " + std::string(text) + " does not fit in 64 bits");
            }
            value = value * base + digit;
        }
        literal.fKind = TLiteral::kInteger;
        literal.fText = sign + std::to_string(value);
        Advance();
        return literal;
    }
    default:
        FailExpected("a number");
    }
}

// Adjacent strings as one text in the schema's store, where a value keeps it.
TMofName TMofParser::KeptStrings()
{
    return fSchema.fNames.Add(JoinedStrings());
}

// Adjacent strings are one, joined in a buffer kept between calls.
std::string_view TMofParser::JoinedStrings()
{
    // Most are one string without escapes: the source's text as it is.
    const std::string_view raw = fToken.fText;
    if (raw.find('\\') == std::string_view::npos) {
        Advance();
        if (fToken.fKind != TMofToken::kString) {
            return raw;
        }
        fStringText.assign(raw);
    } else {
        fStringText.clear();
    }
    AppendStrings(fStringText);
    return fStringText;
}

// Adjacent strings decoded, added to text.
void TMofParser::AppendStrings(std::string& text)
{
    while (fToken.fKind == TMofToken::kString) {
        AppendStringText(fToken, text);
        Advance();
    }
}

std::string TMofParser::StringText(const TMofToken& token)
{
    std::string text;
    AppendStringText(token, text);
    return text;
}

// The text between the quotes with its escapes decoded into UTF-8, added to
// text. Most have none: they go in whole, without the frame the decoding needs.
void TMofParser::AppendStringText(const TMofToken& token, std::string& text)
{
    if (token.fText.find('\\') == std::string_view::npos) {
        text.append(token.fText);
    } else {
        AppendEscapedText(token, text);
    }
}

// Runs without escapes go in whole.
void TMofParser::AppendEscapedText(const TMofToken& token, std::string& text)
{
    const std::string_view raw = token.fText;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const std::size_t escape = raw.find('\\', i);
        text.append(raw.substr(i, escape == std::string_view::npos ? std::string_view::npos : escape - i));
        if (escape == std::string_view::npos) {
            return;
        }
        i = escape + 1;
        switch (raw[i]) {
        case 'b':
            text += '\b';
            break;
        case 't':
            text += '\t';
            break;
        case 'n':
            text += '\n';
            break;
        case 'f':
            text += '\f';
            break;
        case 'r':
            text += '\r';
            break;
        case '"':
        case '\'':
        case '\\':
            text += raw[i];
            break;
        case 'x':
        case 'X': {
            unsigned int code = 0;
            std::size_t digits = 0;
            while (digits < 4 && i + 1 < raw.size() && HexValue(raw[i + 1]) >= 0) {
                code = code * 16 + static_cast<unsigned int>(HexValue(raw[++i]));
                ++digits;
            }
            TMofPosition where = At(token);
            where.fColumn += static_cast<unsigned int>(i);
            if (digits == 0) {
                Fail(where, "expected hexadecimal digits after \\x");
            }
            if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) {
                Fail(where, "\\x escape of a character a string cannot hold");
            }
            AppendUtf8(text, code);
            break;
        }
        default: {
            TMofPosition where = At(token);
            where.fColumn += static_cast<unsigned int>(i);
            Fail(where,
                 "expected an escape (\\b \\t \\n \\f \\r \\\" \\' \\\\ \\x), found \\" + std::string(1, raw[i]));
        }
        }
    }
}

} // namespace NQOVKSV20
