/*
 * Turns literals into typed schema values and reports those that do not fit. Convert settles null
 * and the array shape, then hands single literals to Element, which checks the kind and gets the
 * text by moving it, through Reference or in canonical form. The text goes into the store before a
 * value is made, as values only view it. A failure is reported where the literal stands, gives
 * false and leaves the caller's value untouched. The scratch lists are shared between calls, so
 * one converter cannot serve two threads at once.
 */
#include "unionhost/mof/TMofValueConverter.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "host/TCIMReference.h"
#include "host/TKSVException.h"

namespace NQOVKSV20 {

namespace {

typedef TMofSchema::TLiteral TLiteral;
typedef TCIMValue::TCIMType T;

// The words complete a message, as in "given an array", so they carry their own article.
const char* KindName(TLiteral::EKind kind)
{
    switch (kind) {
    case TLiteral::kNone:
        return "no value";
    case TLiteral::kNull:
        return "NULL";
    case TLiteral::kString:
        return "a string";
    case TLiteral::kChar16:
        return "a char16 literal";
    case TLiteral::kInteger:
        return "an integer";
    case TLiteral::kReal:
        return "a real number";
    case TLiteral::kBoolean:
        return "a boolean";
    case TLiteral::kAlias:
        return "an alias";
    case TLiteral::kArray:
        return "an array";
    }
    return "a value";
}

// The integer types have the codes from uint8 to sint64.
bool IsInteger(TMofSchema::EType type)
{
    return type >= T::kUint8 && type <= T::kSint64;
}

// Compares kinds only: 300 passes for a uint8 here, and its range is left to CanonicalText. An
// integer also fits a real type, but a real number does not fit an integer type.
bool Fits(TLiteral::EKind kind, TMofSchema::EType type)
{
    if (IsInteger(type)) {
        return kind == TLiteral::kInteger;
    }
    if (type == T::kReal32 || type == T::kReal64) {
        return kind == TLiteral::kInteger || kind == TLiteral::kReal;
    }
    if (type == T::kReference) {
        return kind == TLiteral::kString || kind == TLiteral::kAlias;
    }
    if (type == T::kChar16) {
        return kind == TLiteral::kChar16;
    }
    if (type == T::kBoolean) {
        return kind == TLiteral::kBoolean;
    }
    // string and datetime
    return type != T::kNull && kind == TLiteral::kString;
}

// The model path of an object path: without //host/namespace: before it.
std::string ModelPath(const std::string& text)
{
    std::string::size_type start = 0;
    if (text.compare(0, 2, "//") == 0) {
        start = text.find('/', 2);
        start = start == std::string::npos ? text.size() : start;
    }
    const std::string::size_type colon = text.find(':', start);
    const std::string::size_type firstKey = text.find_first_of(".=", start);
    // A colon ends the namespace only before the first key, since a key's value may hold one: in
    // X.Id="a:b" the dot is at 1 and the colon at 7, so the whole text is kept. From
    // //h/root:X.Id=1 the search starts at 3, finds the colon at 8 and leaves X.Id=1.
    if (colon != std::string::npos && (firstKey == std::string::npos || colon < firstKey)) {
        start = colon + 1;
    } else if (start != 0) {
        // A host but no colon before the keys: no model path is left, and the result is empty.
        start = text.size();
    }
    return text.substr(start);
}

} // namespace

// The diagnostics and the store are held by reference and must outlive the converter. The lookup
// may be empty; then every alias is reported as unknown.
TMofValueConverter::TMofValueConverter(TMofDiagnostics& diagnostics, TMofSchema::TNames& store, TAliasLookup aliases)
    : fDiagnostics(diagnostics), fStore(store), fAliases(std::move(aliases))
{
}

void TMofValueConverter::Mismatch(const TLiteral& literal, TMofSchema::EType type, const TWhat& what)
{
    fDiagnostics.Error(literal.fWhere, "type mismatch: " + what() + " is of type " + T(type).GetName() + ", given " +
                                           KindName(literal.fKind));
}

bool TMofValueConverter::Reference(const TLiteral& literal, const TWhat& what, std::string& text)
{
    if (literal.fKind == TLiteral::kAlias) {
        if (!fAliases || !fAliases(literal.fText, text)) {
            fDiagnostics.Error(literal.fWhere, "no instance has the alias $" + literal.fText);
            return false;
        }
        // The lookup can find the instance and still have no path for it, which gets its own
        // message.
        if (text.empty()) {
            fDiagnostics.Error(literal.fWhere, "the instance $" + literal.fText + " has no path: a key has no value");
            return false;
        }
        return true;
    }
    // Parsing and printing again gives paths one form, whatever host or namespace was written
    // before them.
    try {
        text = TCIMReference::Parse(ModelPath(literal.fText)).ToString();
        return true;
    } catch (const TKSVException& error) {
        fDiagnostics.Error(literal.fWhere, what() + ": not an object path: " + error.GetDetail());
        return false;
    }
}

// On success text holds what the store is to keep; a string literal has given up its own text by
// then.
bool TMofValueConverter::Element(TLiteral& literal, TMofSchema::EType type, const TWhat& what, std::string& text)
{
    if (!Fits(literal.fKind, type)) {
        Mismatch(literal, type, what);
        return false;
    }
    if (type == T::kReference) {
        return Reference(literal, what, text);
    }
    if (type == T::kString) {
        text = std::move(literal.fText);
        return true;
    }
    try {
        text = TCIMValue::CanonicalText(type, literal.fText);
        return true;
    } catch (const TKSVException& error) {
        fDiagnostics.Error(literal.fWhere, "type mismatch: " + what() + ": " + error.GetDetail());
        return false;
    }
}

bool TMofValueConverter::Convert(TLiteral& literal, TMofSchema::EType type, bool isArray, unsigned int arraySize,
                                 const TWhat& what, TMofValue& value)
{
    // Null keeps the declared type and array flag, and a missing value counts as null.
    if (literal.fKind == TLiteral::kNull || literal.fKind == TLiteral::kNone) {
        value = TMofValue::Null(type, isArray);
        return true;
    }
    if (!isArray) {
        if (literal.fKind == TLiteral::kArray) {
            Mismatch(literal, type, what);
            return false;
        }
        std::string text;
        if (!Element(literal, type, what, text)) {
            return false;
        }
        value = TMofValue::Scalar(type, fStore.Add(text));
        return true;
    }
    // A scalar where an array is declared is taken as an array of one, as compilers do.
    std::vector<TLiteral> single;
    if (literal.fKind != TLiteral::kArray) {
        single.push_back(literal);
    }
    std::vector<TLiteral>& elements = literal.fKind == TLiteral::kArray ? literal.fElements : single;
    // A size of 0 sets no limit, and fewer values than declared are accepted: for an array of 2,
    // one value passes and three are an error.
    if (arraySize != 0 && elements.size() > arraySize) {
        fDiagnostics.Error(literal.fWhere, what() + ": " + std::to_string(elements.size()) +
                                               " values for an array of " + std::to_string(arraySize));
        return false;
    }
    // The lists are kept from one array to the next, but for references: an
    // alias among them converts the keys of its instance on the way.
    std::vector<std::string> ownTexts;
    std::vector<std::string_view> ownViews;
    std::vector<std::string>& texts = type == T::kReference ? ownTexts : fTexts;
    std::vector<std::string_view>& views = type == T::kReference ? ownViews : fViews;
    // Only ever grown, so that strings keep their capacity: after arrays of five and then two, the
    // last three texts are stale, and the views below take just the first two.
    texts.resize(std::max(texts.size(), elements.size()));
    bool valid = true;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].fKind == TLiteral::kNull || elements[i].fKind == TLiteral::kArray) {
            fDiagnostics.Error(elements[i].fWhere,
                               what() + ": " + KindName(elements[i].fKind) + " cannot be an element of an array");
            valid = false;
        } else {
            // Element stands before valid so that it still runs after a failure, and each bad
            // element gets its message.
            valid = Element(elements[i], type, what, texts[i]) && valid;
        }
    }
    if (valid) {
        views.assign(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(elements.size()));
        value = TMofValue::Array(type, fStore.Packed(views));
    }
    // Freed while still in the cache, for the next array's to take, rather
    // than with the cold model at the end.
    std::vector<TLiteral>().swap(literal.fElements);
    return valid;
}

} // namespace NQOVKSV20
