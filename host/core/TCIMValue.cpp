#include "host/TCIMValue.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "host/TKSVException.h"

namespace NQOVKSV20 {

namespace {

struct TTypeName {
    TCIMValue::ECIMType fType;
    const char* fName;
};

const TTypeName kTypeNames[] = {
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
    return TKSVException(TKSVStatusCode(TKSVStatusCode::kTypeMismatch), what);
}

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const std::string::size_type first = text.find_first_not_of(blanks);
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
    default:
        return std::numeric_limits<unsigned long long>::max();
    }
}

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
    return digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') ? 16 : 10;
}

std::string CanonicalUnsigned(TCIMValue::ECIMType type, const std::string& text)
{
    const std::string digits = Trim(text);
    if (digits.empty() || digits[0] == '-') {
        throw Mismatch("\"" + text + "\" is not an unsigned integer");
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(digits.c_str(), &end, IntegerBase(digits));
    if (*end != '\0' || errno == ERANGE || value > UnsignedLimit(type)) {
        throw Mismatch("\"" + text + "\" does not fit " + TCIMValue::TCIMType(type).GetName());
    }
    return std::to_string(value);
}

std::string CanonicalSigned(TCIMValue::ECIMType type, const std::string& text)
{
    std::string digits = Trim(text);
    const bool negative = !digits.empty() && digits[0] == '-';
    const std::string magnitude = negative || (!digits.empty() && digits[0] == '+') ? digits.substr(1) : digits;
    if (magnitude.empty() || magnitude[0] == '-' || magnitude[0] == '+') {
        throw Mismatch("\"" + text + "\" is not an integer");
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(magnitude.c_str(), &end, IntegerBase(magnitude));
    const unsigned long long limit = static_cast<unsigned long long>(SignedLimit(type)) + (negative ? 1 : 0);
    if (*end != '\0' || errno == ERANGE || value > limit) {
        throw Mismatch("\"" + text + "\" does not fit " + TCIMValue::TCIMType(type).GetName());
    }
    if (!negative) {
        return std::to_string(value);
    }
    return value == 0 ? std::string("0") : "-" + std::to_string(value);
}

std::string CanonicalReal(TCIMValue::ECIMType type, const std::string& text)
{
    const std::string digits = Trim(text);
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    if (digits.empty() || *end != '\0') {
        throw Mismatch("\"" + text + "\" is not a real number");
    }
    if (type == TCIMValue::TCIMType::kReal32 && errno != ERANGE && value != 0 &&
        (value > std::numeric_limits<float>::max() || value < -std::numeric_limits<float>::max())) {
        throw Mismatch("\"" + text + "\" does not fit real32");
    }
    return digits;
}

std::string CanonicalBoolean(const std::string& text)
{
    const std::string word = Trim(text);
    if (strcasecmp(word.c_str(), "true") == 0) {
        return "true";
    }
    if (strcasecmp(word.c_str(), "false") == 0) {
        return "false";
    }
    throw Mismatch("\"" + text + "\" is not a boolean");
}

// One UTF-8 encoded character.
std::string CanonicalChar16(const std::string& text)
{
    if (text.empty()) {
        throw Mismatch("empty char16");
    }
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    const std::string::size_type length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    if (text.size() != length) {
        throw Mismatch("\"" + text + "\" is not one char16");
    }
    return text;
}

std::string CanonicalDatetime(const std::string& text)
{
    const std::string stamp = Trim(text);
    // yyyymmddhhmmss.mmmmmmsutc or the interval ddddddddhhmmss.mmmmmm:000
    if (stamp.size() != 25 || stamp[14] != '.' || (stamp[21] != '+' && stamp[21] != '-' && stamp[21] != ':')) {
        throw Mismatch("\"" + text + "\" is not a CIM datetime");
    }
    return stamp;
}

std::string Canonical(TCIMValue::ECIMType type, const std::string& text)
{
    if (IsUnsigned(type)) {
        return CanonicalUnsigned(type, text);
    }
    if (IsSigned(type)) {
        return CanonicalSigned(type, text);
    }
    switch (type) {
    case TCIMValue::TCIMType::kBoolean:
        return CanonicalBoolean(text);
    case TCIMValue::TCIMType::kReal32:
    case TCIMValue::TCIMType::kReal64:
        return CanonicalReal(type, text);
    case TCIMValue::TCIMType::kChar16:
        return CanonicalChar16(text);
    case TCIMValue::TCIMType::kDatetime:
        return CanonicalDatetime(text);
    case TCIMValue::TCIMType::kNull:
        throw Mismatch("a value needs a type");
    default:
        return text;
    }
}

} // namespace

const char* TCIMValue::TCIMType::GetName() const
{
    for (const TTypeName& entry : kTypeNames) {
        if (entry.fType == fType) {
            return entry.fName;
        }
    }
    return "";
}

bool TCIMValue::TCIMType::FromName(const std::string& name, ECIMType& type)
{
    for (const TTypeName& entry : kTypeNames) {
        if (name == entry.fName) {
            type = entry.fType;
            return true;
        }
    }
    return false;
}

TCIMValue::TCIMValue() : fType(TCIMType::kNull), fArray(false), fNull(true) {}

TCIMValue::TCIMValue(bool value)
    : fType(TCIMType::kBoolean), fArray(false), fNull(false), fElements(1, value ? "true" : "false")
{
}

TCIMValue::TCIMValue(unsigned long long value)
    : fType(TCIMType::kUint64), fArray(false), fNull(false), fElements(1, std::to_string(value))
{
}

TCIMValue::TCIMValue(long long value)
    : fType(TCIMType::kSint64), fArray(false), fNull(false), fElements(1, std::to_string(value))
{
}

TCIMValue::TCIMValue(double value) : fType(TCIMType::kReal64), fArray(false), fNull(false)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    fElements.push_back(text);
}

TCIMValue::TCIMValue(const std::string& value)
    : fType(TCIMType::kString), fArray(false), fNull(false), fElements(1, value)
{
}

TCIMValue::TCIMValue(const char* value) : TCIMValue(std::string(value)) {}

TCIMValue TCIMValue::FromText(ECIMType type, const std::string& text)
{
    TCIMValue value = Null(type, false);
    value.fElements.push_back(Canonical(type, text));
    value.fNull = false;
    return value;
}

TCIMValue TCIMValue::FromTextArray(ECIMType type, const std::vector<std::string>& texts)
{
    TCIMValue value = Null(type, true);
    value.fElements.reserve(texts.size());
    for (const std::string& text : texts) {
        value.fElements.push_back(Canonical(type, text));
    }
    value.fNull = false;
    return value;
}

TCIMValue TCIMValue::Null(ECIMType type, bool isArray)
{
    TCIMValue value;
    value.fType = type;
    value.fArray = isArray;
    return value;
}

TCIMValue::operator std::string() const
{
    if (fNull || fArray) {
        throw Mismatch(std::string("a ") + (fNull ? "null" : "array") + " value is not a string");
    }
    return fElements.front();
}

TCIMValue::operator unsigned long long() const
{
    if (fNull || fArray) {
        throw Mismatch(std::string("a ") + (fNull ? "null" : "array") + " value is not a number");
    }
    if (IsUnsigned(fType)) {
        return std::strtoull(fElements.front().c_str(), nullptr, 10);
    }
    if (IsSigned(fType)) {
        const long long value = std::strtoll(fElements.front().c_str(), nullptr, 10);
        if (value < 0) {
            throw Mismatch("negative value " + fElements.front() + " is not unsigned");
        }
        return static_cast<unsigned long long>(value);
    }
    if (fType == TCIMType::kBoolean) {
        return fElements.front() == "true" ? 1 : 0;
    }
    throw Mismatch(std::string("a ") + TCIMType(fType).GetName() + " value is not a number");
}

bool TCIMValue::ToBool() const
{
    if (fNull || fArray || fType != TCIMType::kBoolean) {
        throw Mismatch("not a boolean value");
    }
    return fElements.front() == "true";
}

bool TCIMValue::operator==(const TCIMValue& other) const
{
    return fType == other.fType && fArray == other.fArray && fNull == other.fNull && fElements == other.fElements;
}

} // namespace NQOVKSV20
