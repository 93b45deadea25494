/*
 * Captures log output for tests: RecordingLogger stores lines under a mutex, and
 * ScopedRecordingLogger swaps one in as the core logger and puts the earlier one back. Nested
 * scopes must end in reverse order.
 */
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/ILogger.h"
#include "host/TRootObject.h"

namespace NQOVKSV20 {
namespace test {

// Keeps every line it is given, with its severity.
class RecordingLogger : public ILogger {
public:
    typedef std::pair<int, std::string> TLine;

    void Log(EKSVLogSeverity severity, std::string text) override
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fLines.emplace_back(static_cast<int>(severity), text);
    }

    std::vector<TLine> Lines() const
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return fLines;
    }

    std::vector<std::string> LinesAt(int severity) const
    {
        std::vector<std::string> texts;
        // Takes no lock here, because Lines() locks and returns a copy; locking the same
        // std::mutex twice in one thread is undefined.
        for (const TLine& line : Lines()) {
            if (line.first == severity) {
                texts.push_back(line.second);
            }
        }
        return texts;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fLines.clear();
    }

private:
    mutable std::mutex fMutex;
    std::vector<TLine> fLines;
};

// Installs a recording logger as the core logger for one scope.
class ScopedRecordingLogger {
public:
    ScopedRecordingLogger() : fLogger(new RecordingLogger()), fOld(TRootObject::SetCoreLogger(fLogger)) {}
    ~ScopedRecordingLogger() { TRootObject::SetCoreLogger(fOld); }
    // A copy would put the old logger back a second time.
    ScopedRecordingLogger(const ScopedRecordingLogger&) = delete;
    ScopedRecordingLogger& operator=(const ScopedRecordingLogger&) = delete;

    RecordingLogger& operator*() const { return *fLogger; }
    RecordingLogger* operator->() const { return fLogger.get(); }

private:
    // Must stay declared before fOld, whose initializer installs this logger and keeps the one it
    // replaces.
    boost::shared_ptr<RecordingLogger> fLogger;
    boost::shared_ptr<ILogger> fOld;
};

} // namespace test
} // namespace NQOVKSV20
