/*
 * Fits a value to a prototype's type and array-ness, or throws kTypeMismatch. The Conform
 * overloads differ in how they name the target and whether they can move the value; the work is in
 * Fit, which tries an untyped null, then an exact match, then a conversion through text. Fit gets
 * the name as a callable and asks for its text only when it throws.
 */
#include "host/memory/TMemoryTypeCheck.h"

#include <string>
#include <utility>
#include <vector>

#include "host/TKSVException.h"

namespace NQOVKSV20 {

namespace {

bool IsInteger(TCIMValue::ECIMType type)
{
    // Holds only while the integer types fill the enumerators from kUint8 to kSint64 with no other
    // type among them.
    return type >= TCIMValue::TCIMType::kUint8 && type <= TCIMValue::TCIMType::kSint64;
}

bool IsReal(TCIMValue::ECIMType type)
{
    return type == TCIMValue::TCIMType::kReal32 || type == TCIMValue::TCIMType::kReal64;
}

bool IsConvertible(TCIMValue::ECIMType from, TCIMValue::ECIMType to)
{
    if (IsInteger(from) && IsInteger(to)) {
        return true;
    }
    if (IsReal(from) && IsReal(to)) {
        return true;
    }
    return from == TCIMValue::TCIMType::kString &&
           (to == TCIMValue::TCIMType::kChar16 || to == TCIMValue::TCIMType::kDatetime ||
            to == TCIMValue::TCIMType::kReference);
}

std::string Describe(const TCIMValue& value)
{
    const std::string name = value.GetType() == TCIMValue::TCIMType::kNull ? "untyped" : value.GetType().GetName();
    return name + (value.IsArray() ? " array" : "");
}

TKSVException Mismatch(const std::string& text)
{
    return TKSVException(TKSVStatusCode(TKSVStatusCode::kTypeMismatch), text);
}

// What is being set, as its text.
struct TWhole {
    const std::string& fWhat;
    std::string operator()() const { return fWhat; }
};

struct TKindAndName {
    const char* fKind;
    const std::string& fName;
    std::string operator()() const { return fKind + (" " + fName); }
};

template <class TWhat> TCIMValue Fit(const TCIMValue& prototype, const TCIMValue& value, const TWhat& what)
{
    const TCIMValue::ECIMType type = prototype.GetType();
    const bool isArray = prototype.IsArray();
    // Must come before the array check: an untyped null fits an array prototype too, whatever its
    // own array-ness.
    if (value.IsNull() && value.GetType() == TCIMValue::TCIMType::kNull) {
        return TCIMValue::Null(type, isArray);
    }
    if (value.GetType() == type && value.IsArray() == isArray) {
        return value;
    }
    if (value.IsArray() != isArray || !IsConvertible(value.GetType(), type)) {
        throw Mismatch(what() + " is " + Describe(prototype) + ", not " + Describe(value));
    }
    // A typed null, say a uint8 null for a uint32, has no text to convert, so only its type
    // changes.
    if (value.IsNull()) {
        return TCIMValue::Null(type, isArray);
    }
    try {
        // The text is read again as the target type, which checks range and syntax: a uint16 of
        // 300 meant for a uint8 fails here.
        const TCIMValue::TElements elements = value.GetElements();
        return isArray ? TCIMValue::FromTextViews(type, std::vector<std::string_view>(elements.begin(), elements.end()))
                       : TCIMValue::FromText(type, std::string(elements.front()));
    } catch (const TKSVException& error) {
        // Thrown anew so that the caller gets kTypeMismatch and the target's name, whatever code
        // the conversion gave.
        throw Mismatch(what() + ": " + error.GetDetail());
    }
}

} // namespace

TCIMValue TMemoryTypeCheck::Conform(const TCIMValue& prototype, const TCIMValue& value, const std::string& what)
{
    return Fit(prototype, value, TWhole{what});
}

TCIMValue TMemoryTypeCheck::Conform(const TCIMValue& prototype, const TCIMValue& value, const char* kind,
                                    const std::string& name)
{
    return Fit(prototype, value, TKindAndName{kind, name});
}

TCIMValue TMemoryTypeCheck::Conform(const TCIMValue& prototype, TCIMValue&& value, const char* kind,
                                    const std::string& name)
{
    // Nothing is moved unless the value fits as it is, so Fit below still reads it whole.
    if (value.GetType() == prototype.GetType() && value.IsArray() == prototype.IsArray()) {
        return std::move(value);
    }
    return Fit(prototype, value, TKindAndName{kind, name});
}

} // namespace NQOVKSV20
