/*
 * Turns a numeric status code into a short English phrase, which TKSVException puts in front of
 * its own detail.
 */
#include "host/TKSVStatusCode.h"

namespace NQOVKSV20 {

std::string TKSVStatusCode::TranslateStatusCode() const
{
    switch (static_cast<EStatus>(fCode)) {
    case kOK:
        return "success";
    case kRefused:
        return "operation refused";
    case kNotFound:
        return "not found";
    case kAlreadyExists:
        return "already exists";
    case kNoBuffer:
        return "no buffer for the schema list";
    case kInvalidParameter:
        return "invalid parameter";
    case kTypeMismatch:
        return "value does not fit its type";
    case kInvalidSuperClass:
        return "invalid superclass";
    case kParseError:
        return "malformed input";
    case kIOError:
        return "file cannot be read";
    case kNotSupported:
        return "not supported";
    case kEmptyPointer:
        return "empty pointer";
    case kHasChildren:
        return "class has subclasses or instances";
    case kClassReadOnly:
        return "a union class cannot be changed";
    case kInvalidRepository:
        return "context without a valid repository entry";
    }
    // A code that matches no case falls out of the switch and keeps its number in the text.
    // Without a default label, a compiler that checks enum switches can report an enumerator added
    // later that has no phrase yet.
    return "status " + std::to_string(fCode);
}

} // namespace NQOVKSV20
