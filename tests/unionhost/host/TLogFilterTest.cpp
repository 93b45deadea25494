/*
 * Sends messages of different severities through a log filter and compares what reaches its
 * stream, first at the default verbosity and then at verbosities 0 to 4. A lower number is a more
 * severe message.
 */
#include "unionhost/host/TLogFilter.h"

#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

namespace NQOVKSV20 {
namespace {

TEST(TLogFilterTest, ShowsErrorsAndWarningsByDefault)
{
    std::ostringstream out;
    TLogFilter filter(out);
    filter.Log(ILogger::kError, "broken");
    filter.Log(ILogger::kWarning, "odd");
    filter.Log(ILogger::kNotice, "noted");
    filter.Log(ILogger::kInfo, "TUnionNamespace::Initialize - Parsing: a.xml");
    EXPECT_EQ(out.str(), "[0 error] broken\n[1 warning] odd\n");
}

TEST(TLogFilterTest, EachVerbosityShowsItsSeverityAndThoseBelow)
{
    for (int verbosity = 0; verbosity <= 4; ++verbosity) {
        std::ostringstream out;
        TLogFilter filter(out, verbosity);
        for (int severity = 0; severity <= 4; ++severity) {
            filter.Log(static_cast<ILogger::EKSVLogSeverity>(severity), "line");
        }
        const std::string text = out.str();
        // Severities from 0 up to the verbosity pass, one line apiece, so verbosity 2 lets 0, 1
        // and 2 through and gives 3 lines.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), verbosity + 1) << verbosity;
    }
    std::ostringstream out;
    TLogFilter(out, 4).Log(ILogger::kDebug, "detail");
    EXPECT_EQ(out.str(), "[4 debug] detail\n");
}

} // namespace
} // namespace NQOVKSV20
