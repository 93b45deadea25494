#pragma once

#include <string>

namespace NQOVKSV20 {

// A host status number. The plug-in builds exceptions from the numbers it is
// documented to use; the host adds its own for the errors of its object model.
class TKSVStatusCode {
public:
    enum EStatus {
        kOK = 0,
        kRefused = 1,            // operation refused by the namespace
        kNotFound = 2,           // no element of that name or path
        kAlreadyExists = 3,      // a second element of one name
        kNoBuffer = 4,           // no memory for a text buffer
        kInvalidParameter = 5,   // a malformed or out-of-range argument
        kTypeMismatch = 6,       // a value that does not fit its type
        kInvalidSuperClass = 7,  // superclass not in the namespace
        kParseError = 8,         // malformed input text
        kIOError = 9,            // a file that cannot be read
        kNotSupported = 10,      // not implemented by this object
        kEmptyPointer = 11,      // a failed smart-pointer check
        kHasChildren = 12,       // a class with subclasses or instances
        kClassReadOnly = 31,     // change of a union class refused
        kInvalidRepository = 38, // context without a valid "repository"
    };

    explicit TKSVStatusCode(unsigned int code = kOK) : fCode(code) {}

    unsigned int GetCode() const { return fCode; }
    bool operator==(const TKSVStatusCode& other) const { return fCode == other.fCode; }
    bool operator!=(const TKSVStatusCode& other) const { return fCode != other.fCode; }

    // The host's text for the code; unknown codes get a generic text with the number.
    std::string TranslateStatusCode() const;

private:
    unsigned int fCode;
};

} // namespace NQOVKSV20
