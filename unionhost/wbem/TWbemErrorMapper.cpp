/*
 * Translates a caught exception into a CIM status number with its what() text, and a status number
 * into its symbolic name. A caller that holds only a std::exception enters at the general Map,
 * which looks for a host exception behind it and passes that to the other Map. There a CIM status
 * already chosen by the thrower wins over one derived from the host status. The functions are
 * static and share no state.
 */
#include "unionhost/wbem/TWbemErrorMapper.h"

#include "unionhost/wbem/TWbemCimError.h"

namespace NQOVKSV20 {

unsigned int TWbemErrorMapper::CimStatusOf(const TKSVStatusCode& status)
{
    // Several host codes fold into one CIM status, so the mapping cannot be reversed:
    // kInvalidParameter and kParseError both give 4.
    switch (status.GetCode()) {
    case TKSVStatusCode::kRefused:
    case TKSVStatusCode::kNotSupported:
    case TKSVStatusCode::kClassReadOnly:
        return kCimErrNotSupported;
    case TKSVStatusCode::kNotFound:
        return kCimErrNotFound;
    case TKSVStatusCode::kAlreadyExists:
        return kCimErrAlreadyExists;
    case TKSVStatusCode::kInvalidParameter:
    case TKSVStatusCode::kParseError:
        return kCimErrInvalidParameter;
    case TKSVStatusCode::kTypeMismatch:
        return kCimErrTypeMismatch;
    case TKSVStatusCode::kInvalidSuperClass:
        return kCimErrInvalidSuperClass;
    case TKSVStatusCode::kHasChildren:
        return kCimErrClassHasChildren;
    default:
        return kCimErrFailed;
    }
}

TWbemErrorMapper::TCimError TWbemErrorMapper::Map(const TKSVException& error)
{
    // This test must come before the host status is used. An unserved namespace is thrown with
    // host status kNotFound but CIM status 3; without this branch it would be answered as 6.
    const TWbemCimError* decided = dynamic_cast<const TWbemCimError*>(&error);
    if (decided != nullptr) {
        return TCimError{decided->GetCimStatus(), error.what()};
    }
    return TCimError{CimStatusOf(error.GetStatus()), error.what()};
}

TWbemErrorMapper::TCimError TWbemErrorMapper::Map(const std::exception& error)
{
    // The object's dynamic type decides, so a handler that caught std::exception by reference
    // still gets the host's own status.
    const TKSVException* hostError = dynamic_cast<const TKSVException*>(&error);
    if (hostError != nullptr) {
        return Map(*hostError);
    }
    return TCimError{kCimErrFailed, error.what()};
}

const char* TWbemErrorMapper::GetName(unsigned int code)
{
    // kCimErrFailed has no case of its own: 1 reaches the default, as does a number in a gap of
    // the enum, such as 18.
    switch (code) {
    case kCimErrAccessDenied:
        return "CIM_ERR_ACCESS_DENIED";
    case kCimErrInvalidNamespace:
        return "CIM_ERR_INVALID_NAMESPACE";
    case kCimErrInvalidParameter:
        return "CIM_ERR_INVALID_PARAMETER";
    case kCimErrInvalidClass:
        return "CIM_ERR_INVALID_CLASS";
    case kCimErrNotFound:
        return "CIM_ERR_NOT_FOUND";
    case kCimErrNotSupported:
        return "CIM_ERR_NOT_SUPPORTED";
    case kCimErrClassHasChildren:
        return "CIM_ERR_CLASS_HAS_CHILDREN";
    case kCimErrClassHasInstances:
        return "CIM_ERR_CLASS_HAS_INSTANCES";
    case kCimErrInvalidSuperClass:
        return "CIM_ERR_INVALID_SUPERCLASS";
    case kCimErrAlreadyExists:
        return "CIM_ERR_ALREADY_EXISTS";
    case kCimErrNoSuchProperty:
        return "CIM_ERR_NO_SUCH_PROPERTY";
    case kCimErrTypeMismatch:
        return "CIM_ERR_TYPE_MISMATCH";
    case kCimErrQueryLanguageNotSupported:
        return "CIM_ERR_QUERY_LANGUAGE_NOT_SUPPORTED";
    case kCimErrInvalidQuery:
        return "CIM_ERR_INVALID_QUERY";
    case kCimErrMethodNotAvailable:
        return "CIM_ERR_METHOD_NOT_AVAILABLE";
    case kCimErrMethodNotFound:
        return "CIM_ERR_METHOD_NOT_FOUND";
    case kCimErrInvalidEnumerationContext:
        return "CIM_ERR_INVALID_ENUMERATION_CONTEXT";
    case kCimErrInvalidOperationTimeout:
        return "CIM_ERR_INVALID_OPERATION_TIMEOUT";
    case kCimErrFilteredEnumerationNotSupported:
        return "CIM_ERR_FILTERED_ENUMERATION_NOT_SUPPORTED";
    case kCimErrContinuationOnErrorNotSupported:
        return "CIM_ERR_CONTINUATION_ON_ERROR_NOT_SUPPORTED";
    case kCimErrServerLimitsExceeded:
        return "CIM_ERR_SERVER_LIMITS_EXCEEDED";
    default:
        return "CIM_ERR_FAILED";
    }
}

} // namespace NQOVKSV20
