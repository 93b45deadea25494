/*
 * Carries a CIM status number beside the host status and detail given to the base exception.
 */
#include "unionhost/wbem/TWbemCimError.h"

namespace NQOVKSV20 {

TWbemCimError::TWbemCimError(unsigned int cimStatus, const TKSVStatusCode& status, const std::string& detail)
    : TKSVException(status, detail), fCimStatus(cimStatus)
{
}

TWbemCimError::~TWbemCimError() noexcept = default;

} // namespace NQOVKSV20
