#pragma once

#include <string>

namespace NQOVKSV20 {

// The host's log. One call writes one line; implementations must not throw
// back into the caller for a line they cannot write.
class ILogger {
public:
    enum EKSVLogSeverity {
        kError = 0,
        kWarning = 1,
        kNotice = 2,
        kInfo = 3,
        kDebug = 4,
    };

    virtual ~ILogger();
    virtual void Log(EKSVLogSeverity severity, std::string text) = 0;
};

} // namespace NQOVKSV20
