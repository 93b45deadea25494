#pragma once

#include <exception>
#include <string>

#include "host/TKSVException.h"

namespace NQOVKSV20 {

// Turns what an operation threw into the CIM status code of its ERROR
// element, with the exception's text as the description.
class TWbemErrorMapper {
public:
    // The CIM status codes of DSP0200 that the front end answers with.
    enum ECimStatus {
        kCimErrFailed = 1,
        kCimErrAccessDenied = 2,
        kCimErrInvalidNamespace = 3,
        kCimErrInvalidParameter = 4,
        kCimErrInvalidClass = 5,
        kCimErrNotFound = 6,
        kCimErrNotSupported = 7,
        kCimErrClassHasChildren = 8,
        kCimErrClassHasInstances = 9,
        kCimErrInvalidSuperClass = 10,
        kCimErrAlreadyExists = 11,
        kCimErrNoSuchProperty = 12,
        kCimErrTypeMismatch = 13,
        kCimErrQueryLanguageNotSupported = 14,
        kCimErrInvalidQuery = 15,
        kCimErrMethodNotAvailable = 16,
        kCimErrMethodNotFound = 17,
        kCimErrInvalidEnumerationContext = 21,
        kCimErrInvalidOperationTimeout = 22,
        kCimErrFilteredEnumerationNotSupported = 25,
        kCimErrContinuationOnErrorNotSupported = 26,
        kCimErrServerLimitsExceeded = 27,
    };

    struct TCimError {
        unsigned int fCode;
        std::string fDescription;
    };

    // A refusal of the union namespace (status 1) or of a union class (31)
    // is CIM_ERR_NOT_SUPPORTED; every other host status has its own match,
    // and an unknown one is CIM_ERR_FAILED.
    static unsigned int CimStatusOf(const TKSVStatusCode& status);
    static TCimError Map(const TKSVException& error);
    // Any other exception is a failure of the server, CIM_ERR_FAILED.
    static TCimError Map(const std::exception& error);
    // "CIM_ERR_NOT_FOUND" for 6; "CIM_ERR_FAILED" for codes not listed above.
    static const char* GetName(unsigned int code);
};

} // namespace NQOVKSV20
