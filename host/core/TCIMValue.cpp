/*
 * Stores a CIM value as a type, an array flag, a null flag and one string. A scalar's string is
 * its checked text; an array's is a packed block with a count, the end offset of each element and
 * then the characters. The factories that take text send it through one dispatcher, which checks
 * it against the type and rewrites integers and booleans to a single spelling. Conversions back
 * therefore parse without checking again, and equality is a plain comparison of strings. Text that
 * does not fit its type is reported as a kTypeMismatch exception.
 */
#include "host/TCIMValue.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "host/TCIMReference.h"
#include "host/TKSVException.h"

namespace NQOVKSV20 {

namespace {

// Pairs a type with its CIM name; one table serves GetName and FromName, so the two directions
// cannot disagree.
struct TTypeName {
    TCIMValue::ECIMType fType;
    // A literal: its data() ends in a NUL.
    std::string_view fName;
};

// kNull has no entry: GetName answers "" for it and FromName cannot produce it.
constexpr TTypeName kTypeNames[] = {
    {TCIMValue::TCIMType::kBoolean, "boolean"},     {TCIMValue::TCIMType::kUint8, "uint8"},
    {TCIMValue::TCIMType::kSint8, "sint8"},         {TCIMValue::TCIMType::kUint16, "uint16"},
    {TCIMValue::TCIMType::kSint16, "sint16"},       {TCIMValue::TCIMType::kUint32, "uint32"},
    {TCIMValue::TCIMType::kSint32, "sint32"},       {TCIMValue::TCIMType::kUint64, "uint64"},
    {TCIMValue::TCIMType::kSint64, "sint64"},       {TCIMValue::TCIMType::kReal32, "real32"},
    {TCIMValue::TCIMType::kReal64, "real64"},       {TCIMValue::TCIMType::kChar16, "char16"},
    {TCIMValue::TCIMType::kString, "string"},       {TCIMValue::TCIMType::kDatetime, "datetime"},
    {TCIMValue::TCIMType::kReference, "reference"},
};

TKSVException Mismatch(const std::string& what)
{
    // Returned rather than thrown, so that each caller writes the throw itself and the compiler
    // sees that the path ends there.
    return TKSVException(TKSVStatusCode(TKSVStatusCode::kTypeMismatch), what);
}

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const std::string::size_type first = text.find_first_not_of(blanks);
    // Text of blanks alone must leave here, since substr throws when it starts at npos.
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool IsUnsigned(TCIMValue::ECIMType type)
{
    return type == TCIMValue::TCIMType::kUint8 || type == TCIMValue::TCIMType::kUint16 ||
           type == TCIMValue::TCIMType::kUint32 || type == TCIMValue::TCIMType::kUint64;
}

bool IsSigned(TCIMValue::ECIMType type)
{
    return type == TCIMValue::TCIMType::kSint8 || type == TCIMValue::TCIMType::kSint16 ||
           type == TCIMValue::TCIMType::kSint32 || type == TCIMValue::TCIMType::kSint64;
}

unsigned long long UnsignedLimit(TCIMValue::ECIMType type)
{
    switch (type) {
    case TCIMValue::TCIMType::kUint8:
        return 0xffULL;
    case TCIMValue::TCIMType::kUint16:
        return 0xffffULL;
    case TCIMValue::TCIMType::kUint32:
        return 0xffffffffULL;
    // Serves uint64; callers pass only types that IsUnsigned accepts.
    default:
        return std::numeric_limits<unsigned long long>::max();
    }
}

// The largest positive value of the type. The negative side reaches one further, which
// CanonicalSigned adds.
long long SignedLimit(TCIMValue::ECIMType type)
{
    switch (type) {
    case TCIMValue::TCIMType::kSint8:
        return 0x7fLL;
    case TCIMValue::TCIMType::kSint16:
        return 0x7fffLL;
    case TCIMValue::TCIMType::kSint32:
        return 0x7fffffffLL;
    default:
        return std::numeric_limits<long long>::max();
    }
}

// DSP0201 allows decimal and 0x-prefixed hexadecimal integers.
int IntegerBase(const std::string& digits)
{
    // A bare "0x" counts as decimal and is then refused at the 'x'. Base 10 is named outright, so
    // "010" is ten and not octal eight.
    return digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') ? 16 : 10;
}

std::string CanonicalUnsigned(TCIMValue::ECIMType type, const std::string& text)
{
    const std::string trimmed = Trim(text);
    // One plus sign is dropped; a second sign, as in "+-5", then fails the digit test below.
    const std::string digits = !trimmed.empty() && trimmed[0] == '+' ? trimmed.substr(1) : trimmed;
    // strtoull would also take blanks and a sign of its own.
    if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits[0]))) {
        throw Mismatch("\"" + text + "\" is not an unsigned integer");
    }
    // strtoull sets errno on overflow but does not clear it, so a stale ERANGE would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(digits.c_str(), &end, IntegerBase(digits));
    // Refuses, in turn, leftover characters, numbers beyond 64 bits and numbers beyond the type:
    // "0x100" is 256 and too large for a uint8, whose limit is 255.
    if (*end != '\0' || errno == ERANGE || value > UnsignedLimit(type)) {
        throw Mismatch("\"" + text + "\" does not fit " + TCIMValue::TCIMType(type).GetName());
    }
    // Written back in decimal without sign or leading zeros, so "0x1F", "+31" and "031" all become
    // "31" and compare equal.
    return std::to_string(value);
}

std::string CanonicalSigned(TCIMValue::ECIMType type, const std::string& text)
{
    std::string digits = Trim(text);
    const bool negative = !digits.empty() && digits[0] == '-';
    // The sign is split off and the magnitude read as unsigned, because the magnitude of the
    // smallest value does not fit the signed type.
    const std::string magnitude = negative || (!digits.empty() && digits[0] == '+') ? digits.substr(1) : digits;
    if (magnitude.empty() || !std::isdigit(static_cast<unsigned char>(magnitude[0]))) {
        throw Mismatch("\"" + text + "\" is not an integer");
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(magnitude.c_str(), &end, IntegerBase(magnitude));
    // For sint8 the limit is 127, or 128 after a minus, so "-128" passes and "128" does not. For
    // sint64 the sum is 2^63, which still fits the unsigned type.
    const unsigned long long limit = static_cast<unsigned long long>(SignedLimit(type)) + (negative ? 1 : 0);
    if (*end != '\0' || errno == ERANGE || value > limit) {
        throw Mismatch("\"" + text + "\" does not fit " + TCIMValue::TCIMType(type).GetName());
    }
    if (!negative) {
        return std::to_string(value);
    }
    // "-0" becomes "0", so that zero has one spelling.
    return value == 0 ? std::string("0") : "-" + std::to_string(value);
}

// Decimal only: strtod would also take hexadecimal and the words inf and nan.
bool IsDecimalReal(const std::string& digits)
{
    // Looks only at the characters used. A wrong arrangement such as "1-2" gets through and is
    // caught by the strtod end check in CanonicalReal.
    return !digits.empty() && digits.find_first_not_of("0123456789+-.eE") == std::string::npos;
}

std::string CanonicalReal(TCIMValue::ECIMType type, const std::string& text)
{
    const std::string digits = Trim(text);
    if (!IsDecimalReal(digits)) {
        throw Mismatch("\"" + text + "\" is not a real number");
    }
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    if (*end != '\0') {
        throw Mismatch("\"" + text + "\" is not a real number");
    }
    // ERANGE also reports an underflow, which rounds to a fitting value.
    const double limit =
        type == TCIMValue::TCIMType::kReal32 ? std::numeric_limits<float>::max() : std::numeric_limits<double>::max();
    // An overflow in strtod yields infinity, which is above either limit. 1e39 fits a real64 but
    // is refused as a real32.
    if (std::fabs(value) > limit) {
        throw Mismatch("\"" + text + "\" does not fit " + TCIMValue::TCIMType(type).GetName());
    }
    // Unlike integers, reals keep their spelling apart from outer blanks, so "1.0" and "1.00" are
    // different texts and compare unequal.
    return digits;
}

std::string CanonicalBoolean(const std::string& text)
{
    const std::string word = Trim(text);
    // Any case is accepted but lower case is stored, since ToBool and the numeric conversion
    // compare with exactly "true".
    if (strcasecmp(word.c_str(), "true") == 0) {
        return "true";
    }
    if (strcasecmp(word.c_str(), "false") == 0) {
        return "false";
    }
    throw Mismatch("\"" + text + "\" is not a boolean");
}

bool IsContinuation(char c)
{
    // UTF-8 continuation bytes have the bit pattern 10xxxxxx.
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// The code point of one UTF-8 encoded character of one to three bytes, or -1.
long DecodeUtf8(const std::string& text)
{
    // The text must not be empty; CheckChar16 tests that before the call.
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    // The lead byte gives the length. Four-byte leads and stray continuation bytes give 0 and are
    // refused, which keeps the result within U+FFFF.
    const std::string::size_type length = lead < 0x80 ? 1 : (lead & 0xe0) == 0xc0 ? 2 : (lead & 0xf0) == 0xe0 ? 3 : 0;
    if (length == 0 || text.size() != length) {
        return -1;
    }
    // Keeps the payload bits of the lead byte; each further byte adds six. The bytes C3 A9 give 3,
    // then 3 * 64 + 0x29 = 0xE9.
    long code = length == 1 ? lead : lead & (length == 2 ? 0x1f : 0x0f);
    for (std::string::size_type i = 1; i < length; ++i) {
        if (!IsContinuation(text[i])) {
            return -1;
        }
        code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3f);
    }
    // Refuses encodings longer than needed: C0 80 decodes to 0, but two bytes must stand for at
    // least 0x80.
    const long smallest = length == 1 ? 0 : length == 2 ? 0x80 : 0x800;
    return code < smallest ? -1 : code;
}

// One UCS-2 character, UTF-8 encoded: no surrogate, nothing beyond U+FFFF.
void CheckChar16(const std::string& text)
{
    const long code = text.empty() ? -1 : DecodeUtf8(text);
    // Surrogates need their own test, because their three-byte form decodes without error.
    if (code < 0 || (code >= 0xd800 && code <= 0xdfff)) {
        throw Mismatch("\"" + text + "\" is not one char16");
    }
}

// yyyymmddhhmmss.mmmmmmsutc or the interval ddddddddhhmmss.mmmmmm:000; an
// asterisk stands for a digit that does not matter.
std::string CanonicalDatetime(const std::string& text)
{
    const std::string stamp = Trim(text);
    // The length is 14 digits, a dot, 6 digits, a separator and 3 digits, 25 in all. It is tested
    // first so that the fixed positions after it exist.
    bool valid = stamp.size() == 25 && stamp[14] == '.' &&
                 (stamp[21] == '+' || stamp[21] == '-' || (stamp[21] == ':' && stamp.compare(22, 3, "000") == 0));
    for (std::string::size_type i = 0; valid && i < stamp.size(); ++i) {
        // Positions 14 and 21 hold the dot and the separator checked above; all others need a
        // digit or an asterisk.
        valid = i == 14 || i == 21 || std::isdigit(static_cast<unsigned char>(stamp[i])) || stamp[i] == '*';
    }
    if (!valid) {
        throw Mismatch("\"" + text + "\" is not a CIM datetime");
    }
    return stamp;
}

// Kept as written once it reads as an object path.
void CheckReference(const std::string& text)
{
    try {
        // Parsed only as a check; the result is dropped.
        TCIMReference::Parse(text);
    } catch (const TKSVException& error) {
        // Turns the parser's kInvalidParameter into the kTypeMismatch the other checks use, and
        // keeps its detail with the position.
        throw Mismatch("not a reference: " + error.GetDetail());
    }
}

// Text that needs no rewriting: checked, then kept as written.
bool IsKeptAsWritten(TCIMValue::ECIMType type)
{
    // Decides whether text can be moved or packed without a rewritten copy. A type added here also
    // needs its check in CheckKeptAsWritten, or its text goes in unchecked.
    return type == TCIMValue::TCIMType::kString || type == TCIMValue::TCIMType::kChar16 ||
           type == TCIMValue::TCIMType::kReference;
}

void CheckKeptAsWritten(TCIMValue::ECIMType type, const std::string& text)
{
    // A string has no branch because any text is valid for it.
    if (type == TCIMValue::TCIMType::kChar16) {
        CheckChar16(text);
    } else if (type == TCIMValue::TCIMType::kReference) {
        CheckReference(text);
    }
}

std::string Canonical(TCIMValue::ECIMType type, const std::string& text)
{
    if (IsKeptAsWritten(type)) {
        CheckKeptAsWritten(type, text);
        return text;
    }
    if (IsUnsigned(type)) {
        return CanonicalUnsigned(type, text);
    }
    if (IsSigned(type)) {
        return CanonicalSigned(type, text);
    }
    // Integers and the types kept as written have been handled above.
    switch (type) {
    case TCIMValue::TCIMType::kBoolean:
        return CanonicalBoolean(text);
    case TCIMValue::TCIMType::kReal32:
    case TCIMValue::TCIMType::kReal64:
        return CanonicalReal(type, text);
    case TCIMValue::TCIMType::kDatetime:
        return CanonicalDatetime(text);
    case TCIMValue::TCIMType::kNull:
        // Text cannot be given to the null type; a typeless null comes from the default
        // constructor.
        throw Mismatch("a value needs a type");
    default:
        return text;
    }
}

// The same, moving text that is kept as written: descriptions are long.
std::string Canonical(TCIMValue::ECIMType type, std::string&& text)
{
    if (IsKeptAsWritten(type)) {
        // The check runs before the move, so a refused text is still intact in the caller's
        // string.
        CheckKeptAsWritten(type, text);
        return std::move(text);
    }
    // Selects the copying overload, since these types end in a newly built text.
    return Canonical(type, static_cast<const std::string&>(text));
}

} // namespace

const char* TCIMValue::TCIMType::GetName() const
{
    for (const TTypeName& entry : kTypeNames) {
        if (entry.fType == fType) {
            // Points to a literal, so it stays valid for the life of the program and can be used
            // as a C string.
            return entry.fName.data();
        }
    }
    return "";
}

bool TCIMValue::TCIMType::FromName(std::string_view name, ECIMType& type)
{
    for (const TTypeName& entry : kTypeNames) {
        // The match is exact, case included; on a miss the caller's type is left as it was.
        if (name == entry.fName) {
            type = entry.fType;
            return true;
        }
    }
    return false;
}

// A null without a type. Null starts from this state and sets only the type and the array flag.
TCIMValue::TCIMValue() : fType(TCIMType::kNull), fArray(false), fNull(true) {}

// Stores the same words as CanonicalBoolean, so it equals a value read from text.
TCIMValue::TCIMValue(bool value)
    : fType(TCIMType::kBoolean), fArray(false), fNull(false), fText(value ? "true" : "false")
{
}

TCIMValue::TCIMValue(unsigned long long value)
    : fType(TCIMType::kUint64), fArray(false), fNull(false), fText(std::to_string(value))
{
}

TCIMValue::TCIMValue(long long value)
    : fType(TCIMType::kSint64), fArray(false), fNull(false), fText(std::to_string(value))
{
}

TCIMValue::TCIMValue(double value) : fType(TCIMType::kReal64), fArray(false), fNull(false)
{
    char text[32];
    // 17 significant digits are enough to read the same double back; 0.1 is written as
    // 0.10000000000000001. The longest result has 24 characters, so the buffer suffices.
    std::snprintf(text, sizeof text, "%.17g", value);
    fText = text;
}

TCIMValue::TCIMValue(const std::string& value) : fType(TCIMType::kString), fArray(false), fNull(false), fText(value) {}

TCIMValue::TCIMValue(std::string&& value)
    : fType(TCIMType::kString), fArray(false), fNull(false), fText(std::move(value))
{
}

// Without this overload a string literal would turn into a bool, as a pointer converts to bool
// before a class type is considered.
TCIMValue::TCIMValue(const char* value) : TCIMValue(std::string(value)) {}

TCIMValue TCIMValue::FromText(ECIMType type, const std::string& text)
{
    // Starts as a null of the type; the null flag is cleared only once the text has passed its
    // check.
    TCIMValue value = Null(type, false);
    value.fText = Canonical(type, text);
    value.fNull = false;
    return value;
}

TCIMValue TCIMValue::FromText(ECIMType type, std::string&& text)
{
    TCIMValue value = Null(type, false);
    value.fText = Canonical(type, std::move(text));
    value.fNull = false;
    return value;
}

std::string TCIMValue::CanonicalText(ECIMType type, const std::string& text)
{
    // The text FromText would store, for callers that need no value object.
    return Canonical(type, text);
}

TCIMValue TCIMValue::FromTextArray(ECIMType type, const std::vector<std::string>& texts)
{
    // The views point into texts, which outlives the call.
    return FromTextViews(type, std::vector<std::string_view>(texts.begin(), texts.end()));
}

TCIMValue TCIMValue::FromTextViews(ECIMType type, const std::vector<std::string_view>& texts)
{
    // The result is a non-null array even when texts is empty, so an empty array and a null array
    // remain different values.
    TCIMValue value = Null(type, true);
    if (IsKeptAsWritten(type)) {
        // Strings need no check; char16 and references are few.
        if (type != TCIMType::kString) {
            for (const std::string_view text : texts) {
                CheckKeptAsWritten(type, std::string(text));
            }
        }
        // Packed straight from the views, without a string for each element.
        value.fText = Pack(texts);
    } else {
        // Canonical texts differ from what was read: packed from copies.
        std::vector<std::string> canonical;
        canonical.reserve(texts.size());
        for (const std::string_view text : texts) {
            canonical.push_back(Canonical(type, std::string(text)));
        }
        // The views are taken only after the last push_back, because growth could move the strings
        // and leave earlier views dangling.
        value.fText = Pack(std::vector<std::string_view>(canonical.begin(), canonical.end()));
    }
    value.fNull = false;
    return value;
}

std::size_t TCIMValue::PackedSize(const std::vector<std::string_view>& texts)
{
    std::size_t chars = 0;
    for (const std::string_view text : texts) {
        chars += text.size();
    }
    return PackedSize(texts.size(), chars);
}

std::size_t TCIMValue::PackedSize(std::size_t count, std::size_t chars)
{
    // Keeps (count + 1) * sizeof(TOffset) within the range of TOffset.
    if (count >= std::numeric_limits<TOffset>::max() / sizeof(TOffset)) {
        throw Mismatch("an array of " + std::to_string(count) + " elements is too long");
    }
    // The last end offset equals the total number of characters, so that total must fit a TOffset.
    if (chars > std::numeric_limits<TOffset>::max()) {
        throw Mismatch("an array of " + std::to_string(chars) + " bytes is too long");
    }
    // One slot for the count, one for each end offset, then the characters.
    return (count + 1) * sizeof(TOffset) + chars;
}

// Writes the packed form into a buffer of at least PackedSize bytes. For "ab", "" and "c" the
// slots hold 3, 2, 2, 3 and the characters are "abc"; an element starts where the one before it
// ends. The casts to TOffset rely on PackedSize having refused longer input.
void TCIMValue::PackInto(const std::vector<std::string_view>& texts, char* out)
{
    const std::size_t chars = (texts.size() + 1) * sizeof(TOffset);
    const TOffset count = static_cast<TOffset>(texts.size());
    // Copied with memcpy because a character buffer need not be aligned for TOffset.
    std::memcpy(out, &count, sizeof count);
    TOffset end = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // An empty view may have no data at all, which memcpy must not be given.
        if (!texts[i].empty()) {
            std::memcpy(out + chars + end, texts[i].data(), texts[i].size());
        }
        // Ends count from the start of the character area, not of the block.
        end += static_cast<TOffset>(texts[i].size());
        std::memcpy(out + (i + 1) * sizeof(TOffset), &end, sizeof end);
    }
}

// The same layout from characters already joined, with ends counted from their start. It must stay
// byte for byte equal to the other overload, since equality compares the packed text.
void TCIMValue::PackInto(std::string_view chars, const std::vector<std::size_t>& ends, char* out)
{
    const std::size_t header = (ends.size() + 1) * sizeof(TOffset);
    const TOffset count = static_cast<TOffset>(ends.size());
    std::memcpy(out, &count, sizeof count);
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const TOffset end = static_cast<TOffset>(ends[i]);
        std::memcpy(out + (i + 1) * sizeof(TOffset), &end, sizeof end);
    }
    if (!chars.empty()) {
        std::memcpy(out + header, chars.data(), chars.size());
    }
}

std::string TCIMValue::Pack(const std::vector<std::string_view>& texts)
{
    // One allocation of exactly the size needed.
    std::string packed(PackedSize(texts), '\0');
    // The string already has its full size, so PackInto overwrites its zero bytes and nothing is
    // appended.
    PackInto(texts, &packed[0]);
    return packed;
}

TCIMValue TCIMValue::FromPath(const TCIMReference& path)
{
    TCIMValue value = Null(TCIMType::kReference, false);
    // Needs no check, as the text comes from the writer itself, with its keys in sorted order.
    value.fText = path.ToString();
    value.fNull = false;
    return value;
}

TCIMValue TCIMValue::Null(ECIMType type, bool isArray)
{
    // The default constructor has already set the null flag.
    TCIMValue value;
    value.fType = type;
    value.fArray = isArray;
    return value;
}

std::size_t TCIMValue::GetElementCount() const
{
    if (fNull) {
        return 0;
    }
    // For an array this is the count PackInto puts in the first slot. A scalar has one element
    // even when its text is empty.
    return fArray ? Offset(0) : 1;
}

TCIMValue::TElements TCIMValue::GetElements() const
{
    // A null gives an empty range, so callers can loop without testing for it.
    return TElements(TElementIterator(*this, 0), TElementIterator(*this, GetElementCount()));
}

TCIMValue::operator std::string() const
{
    // An array's text is the packed block and must not leave as a string. Any scalar type is
    // accepted: a uint8 42 gives "42".
    if (fNull || fArray) {
        throw Mismatch(std::string("a ") + (fNull ? "null" : "array") + " value is not a string");
    }
    return fText;
}

TCIMValue::operator unsigned long long() const
{
    if (fNull || fArray) {
        throw Mismatch(std::string("a ") + (fNull ? "null" : "array") + " value is not a number");
    }
    if (IsUnsigned(fType)) {
        // Base 10 without error checks is enough, since CanonicalUnsigned has already stored a
        // decimal that fits.
        return std::strtoull(fText.c_str(), nullptr, 10);
    }
    if (IsSigned(fType)) {
        const long long value = std::strtoll(fText.c_str(), nullptr, 10);
        // Refused, because a cast would turn -1 into the largest unsigned number.
        if (value < 0) {
            throw Mismatch("negative value " + fText + " is not unsigned");
        }
        return static_cast<unsigned long long>(value);
    }
    if (fType == TCIMType::kBoolean) {
        return fText == "true" ? 1 : 0;
    }
    // Strings, reals and the other types are refused even when their text consists of digits.
    throw Mismatch(std::string("a ") + TCIMType(fType).GetName() + " value is not a number");
}

bool TCIMValue::ToBool() const
{
    // Stricter than the numeric conversion: a number is not taken as true or false.
    if (fNull || fArray || fType != TCIMType::kBoolean) {
        throw Mismatch("not a boolean value");
    }
    return fText == "true";
}

bool TCIMValue::operator==(const TCIMValue& other) const
{
    // The type counts here, so a uint32 5 and a uint64 5 differ, although as key values in a
    // TCIMReference they match.
    if (fType != other.fType || fArray != other.fArray || fNull != other.fNull) {
        return false;
    }
    // Equal texts pack the same way.
    return fText == other.fText;
}

} // namespace NQOVKSV20
