/*
 * Writes messages to stderr behind their severity number, dropping those numbered above
 * fMaxSeverity.
 */
#include "host/TStderrLogger.h"

#include <cstdio>

namespace NQOVKSV20 {

void TStderrLogger::Log(EKSVLogSeverity severity, std::string text)
{
    if (severity > fMaxSeverity) {
        return;
    }
    std::fprintf(stderr, "[%d] %s\n", static_cast<int>(severity), text.c_str());
}

} // namespace NQOVKSV20
