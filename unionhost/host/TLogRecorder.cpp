#include "unionhost/host/TLogRecorder.h"

#include "unionhost/host/TLoadProgress.h"

namespace NQOVKSV20 {

void TLogRecorder::Log(EKSVLogSeverity severity, std::string text)
{
    if (severity == kError) {
        fErrors.push_back(text);
    }
    if (fProgress != nullptr) {
        fProgress->Interrupt();
    }
    if (fNext) {
        fNext->Log(severity, text);
    }
}

} // namespace NQOVKSV20
