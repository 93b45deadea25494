/*
 * Builds the whole message once, in the constructor, so that what() only returns a pointer, valid
 * as long as the exception lives.
 */
#include "host/TKSVException.h"

namespace NQOVKSV20 {

TKSVException::TKSVException(const TKSVStatusCode& status, const std::string& detail)
    : fStatus(status), fDetail(detail), fText(status.TranslateStatusCode())
{
    if (!fDetail.empty()) {
        fText += ": " + fDetail;
    }
}

TKSVException::~TKSVException() noexcept = default;

const char* TKSVException::what() const noexcept
{
    return fText.c_str();
}

} // namespace NQOVKSV20
