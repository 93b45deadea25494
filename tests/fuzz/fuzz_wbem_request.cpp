#include <cstddef>
#include <cstdint>
#include <string>

#include "unionhost/wbem/TWbemProtocolError.h"
#include "unionhost/wbem/TWbemRequestParser.h"

// The WBEM request reader over arbitrary bytes: every input is either a
// request or a protocol error with an HTTP status of 400 or 501.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    try {
        const NQOVKSV20::TWbemRequest request = NQOVKSV20::TWbemRequestParser::Read(body);
        if (request.fMethod.size() > size || request.fNamespace.size() > size) {
            __builtin_trap();
        }
    } catch (const NQOVKSV20::TWbemProtocolError& error) {
        if (error.GetHttpStatus() != 400 && error.GetHttpStatus() != 501) {
            __builtin_trap();
        }
    }
    return 0;
}
