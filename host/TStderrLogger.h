#pragma once

#include "host/ILogger.h"

namespace NQOVKSV20 {

// The default core logger: "[severity] text" on standard error, lines up to
// a maximum severity (all by default).
class TStderrLogger : public ILogger {
public:
    explicit TStderrLogger(EKSVLogSeverity maxSeverity = kDebug) : fMaxSeverity(maxSeverity) {}
    void Log(EKSVLogSeverity severity, std::string text) override;

private:
    EKSVLogSeverity fMaxSeverity;
};

} // namespace NQOVKSV20
