#pragma once

#include <string>

#include "host/TKSVException.h"

namespace NQOVKSV20 {

// A CIM error the front end decides itself, for answers the host's status
// codes do not tell apart (an unknown namespace, an unknown class of an
// enumeration). The host status goes with it for callers that only know
// TKSVException.
class TWbemCimError : public TKSVException {
public:
    TWbemCimError(unsigned int cimStatus, const TKSVStatusCode& status, const std::string& detail);
    ~TWbemCimError() noexcept override;

    unsigned int GetCimStatus() const { return fCimStatus; }

private:
    unsigned int fCimStatus;
};

} // namespace NQOVKSV20
