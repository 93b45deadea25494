#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/ILogger.h"

namespace NQOVKSV20 {

class TLoadProgress;

// Passes every line on to the logger it stands in front of and keeps the
// texts of the error lines (severity 0). A progress line on the terminal is
// cleared before each line so the two do not mix.
class TLogRecorder : public ILogger {
public:
    TLogRecorder(boost::shared_ptr<ILogger> next, TLoadProgress* progress) : fNext(next), fProgress(progress) {}

    void Log(EKSVLogSeverity severity, std::string text) override;
    const std::vector<std::string>& GetErrors() const { return fErrors; }

private:
    boost::shared_ptr<ILogger> fNext;
    TLoadProgress* fProgress;
    std::vector<std::string> fErrors;
};

} // namespace NQOVKSV20
