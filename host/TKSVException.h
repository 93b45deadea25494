#pragma once

#include <exception>
#include <string>

#include "host/TKSVStatusCode.h"

namespace NQOVKSV20 {

// The host's exception type. what() is the code's text, followed by ": " and
// the detail when one was given.
class TKSVException : public std::exception {
public:
    explicit TKSVException(const TKSVStatusCode& status, const std::string& detail = std::string());
    ~TKSVException() noexcept override;

    const char* what() const noexcept override;
    const TKSVStatusCode& GetStatus() const { return fStatus; }
    unsigned int GetCode() const { return fStatus.GetCode(); }
    const std::string& GetDetail() const { return fDetail; }

private:
    TKSVStatusCode fStatus;
    std::string fDetail;
    std::string fText;
};

} // namespace NQOVKSV20
