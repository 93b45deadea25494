// The handler of Boost's assertions (BOOST_ENABLE_ASSERT_HANDLER): a failed
// smart-pointer check is logged and thrown, so no call goes on through an
// empty pointer.
#include <string>

#include <boost/assert.hpp>

#include "host/ILogger.h"
#include "host/TKSVException.h"
#include "host/TRootObject.h"

namespace {

std::string Describe(const char* expression, const char* function, const char* file, long line)
{
    return std::string("assertion failed: ") + expression + " in " + function + " at " + file + ":" +
           std::to_string(line);
}

} // namespace

namespace boost {

void assertion_failed(char const* expression, char const* function, char const* file, long line)
{
    const std::string text = Describe(expression, function, file, line);
    NQOVKSV20::TRootObject::GetCoreLogger()->Log(NQOVKSV20::ILogger::kError, text);
    throw NQOVKSV20::TKSVException(NQOVKSV20::TKSVStatusCode(NQOVKSV20::TKSVStatusCode::kEmptyPointer), text);
}

void assertion_failed_msg(char const* expression, char const* message, char const* function, char const* file,
                          long line)
{
    const std::string text = Describe(expression, function, file, line) + " (" + message + ")";
    NQOVKSV20::TRootObject::GetCoreLogger()->Log(NQOVKSV20::ILogger::kError, text);
    throw NQOVKSV20::TKSVException(NQOVKSV20::TKSVStatusCode(NQOVKSV20::TKSVStatusCode::kEmptyPointer), text);
}

} // namespace boost
