#pragma once

#include <ostream>
#include <string>

#include "host/ILogger.h"

namespace NQOVKSV20 {

// The host program's core logger: each line that passes the verbosity goes
// to the stream as "[<severity> <name>] <text>". Verbosity 1 (the default)
// shows errors and warnings; each -v shows one level more.
class TLogFilter : public ILogger {
public:
    explicit TLogFilter(std::ostream& out, int verbosity = kWarning) : fOut(out), fVerbosity(verbosity) {}

    void Log(EKSVLogSeverity severity, std::string text) override;
    bool Shows(EKSVLogSeverity severity) const { return static_cast<int>(severity) <= fVerbosity; }
    int GetVerbosity() const { return fVerbosity; }

    // "error", "warning", "notice", "info", "debug".
    static const char* SeverityName(EKSVLogSeverity severity);

private:
    std::ostream& fOut;
    int fVerbosity;
};

} // namespace NQOVKSV20
