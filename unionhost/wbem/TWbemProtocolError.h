#pragma once

#include <string>

#include "host/TKSVException.h"

namespace NQOVKSV20 {

// A request that cannot be answered with a CIM error because it is no proper
// CIM operation request: it is answered with an HTTP status and, where one
// applies, the value of the CIMError header.
class TWbemProtocolError : public TKSVException {
public:
    TWbemProtocolError(const TKSVStatusCode& status, int httpStatus, const std::string& cimError,
                       const std::string& detail);
    ~TWbemProtocolError() noexcept override;

    int GetHttpStatus() const { return fHttpStatus; }
    // Empty when the answer carries no CIMError header.
    const std::string& GetCimError() const { return fCimError; }

    // The errors a client can be sent, by the CIMError value they carry.
    static TWbemProtocolError NotWellFormed(const std::string& detail);
    static TWbemProtocolError NotValid(const std::string& detail);
    static TWbemProtocolError HeaderMismatch(const std::string& detail);
    static TWbemProtocolError UnsupportedOperation(const std::string& detail);
    static TWbemProtocolError UnsupportedVersion(const std::string& cimError, const std::string& detail);
    static TWbemProtocolError MultipleRequests();

private:
    int fHttpStatus;
    std::string fCimError;
};

} // namespace NQOVKSV20
