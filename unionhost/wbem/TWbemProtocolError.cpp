/*
 * Builds the exceptions for requests that are refused at the HTTP level, pairing each cause with
 * its HTTP status and CIMError value. The parser and the request handler throw them through the
 * named functions, and the handler writes status, header and detail text into the answer.
 */
#include "unionhost/wbem/TWbemProtocolError.h"

namespace NQOVKSV20 {

// The detail goes to the base class and comes back from what(), which the handler sends as the
// body.
TWbemProtocolError::TWbemProtocolError(const TKSVStatusCode& status, int httpStatus, const std::string& cimError,
                                       const std::string& detail)
    : TKSVException(status, detail), fHttpStatus(httpStatus), fCimError(cimError)
{
}

TWbemProtocolError::~TWbemProtocolError() noexcept = default;

TWbemProtocolError TWbemProtocolError::NotWellFormed(const std::string& detail)
{
    return TWbemProtocolError(TKSVStatusCode(TKSVStatusCode::kParseError), 400, "request-not-well-formed", detail);
}

TWbemProtocolError TWbemProtocolError::NotValid(const std::string& detail)
{
    return TWbemProtocolError(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), 400, "request-not-valid", detail);
}

TWbemProtocolError TWbemProtocolError::HeaderMismatch(const std::string& detail)
{
    return TWbemProtocolError(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), 400, "header-mismatch", detail);
}

TWbemProtocolError TWbemProtocolError::UnsupportedOperation(const std::string& detail)
{
    return TWbemProtocolError(TKSVStatusCode(TKSVStatusCode::kNotSupported), 400, "unsupported-operation", detail);
}

// The caller names the CIMError value, as the CIM, DTD and protocol versions each have their own.
TWbemProtocolError TWbemProtocolError::UnsupportedVersion(const std::string& cimError, const std::string& detail)
{
    return TWbemProtocolError(TKSVStatusCode(TKSVStatusCode::kNotSupported), 501, cimError, detail);
}

TWbemProtocolError TWbemProtocolError::MultipleRequests()
{
    return TWbemProtocolError(TKSVStatusCode(TKSVStatusCode::kNotSupported), 501, "multiple-requests-unsupported",
                              "MULTIREQ is not served; send one SIMPLEREQ per request");
}

} // namespace NQOVKSV20
