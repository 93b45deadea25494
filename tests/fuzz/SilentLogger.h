#pragma once

#include <string>

#include "host/ILogger.h"

namespace NQOVKSV20 {
namespace test {

// Drops every line: bad input is logged once per fault, and a fuzzer makes
// many faults a second.
class SilentLogger : public ILogger {
public:
    void Log(EKSVLogSeverity, std::string) override {}
};

} // namespace test
} // namespace NQOVKSV20
