#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/TRootObject.h"
#include "schema/TSchemaParser.h"
#include "tests/fuzz/SilentLogger.h"

// The schema list reader over arbitrary bytes, cut at the first zero byte as
// the reader's caller does. The names it collects are parts of the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const boost::shared_ptr<NQOVKSV20::ILogger> logger(new NQOVKSV20::test::SilentLogger());
    NQOVKSV20::TRootObject::SetCoreLogger(logger);
    std::string text(reinterpret_cast<const char*>(data), size);
    TSchemaParser parser;
    parser.Parse(&text[0]);
    const std::vector<std::string> names = parser.GetRequestedData();
    std::size_t total = 0;
    for (const std::string& name : names) {
        total += name.size();
    }
    if (total > size) {
        __builtin_trap();
    }
    return 0;
}
