#include "unionhost/host/TLogFilter.h"

namespace NQOVKSV20 {

const char* TLogFilter::SeverityName(EKSVLogSeverity severity)
{
    switch (severity) {
    case kError:
        return "error";
    case kWarning:
        return "warning";
    case kNotice:
        return "notice";
    case kInfo:
        return "info";
    case kDebug:
        return "debug";
    }
    return "unknown";
}

void TLogFilter::Log(EKSVLogSeverity severity, std::string text)
{
    if (!Shows(severity)) {
        return;
    }
    // A logger must not throw back into the caller; a stream that fails
    // just sets its state.
    fOut << '[' << static_cast<int>(severity) << ' ' << SeverityName(severity) << "] " << text << std::endl;
}

} // namespace NQOVKSV20
