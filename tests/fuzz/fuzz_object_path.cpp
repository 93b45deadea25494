#include <cstddef>
#include <cstdint>
#include <string>

#include "host/TCIMReference.h"
#include "host/TKSVException.h"

// The object path reader over arbitrary text. A path it reads is written in
// a text that grows with the input, not with the depth of its references,
// reads back as the same path, and is written the same way again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    NQOVKSV20::TCIMReference path;
    try {
        path = NQOVKSV20::TCIMReference::Parse(text);
    } catch (const NQOVKSV20::TKSVException&) {
        return 0;
    }
    const std::string written = path.ToString();
    // Numbers may be written longer than read (0x1 is 1, but 0xF...F has 20 digits).
    if (written.size() > 2 * size + 32) {
        __builtin_trap();
    }
    const NQOVKSV20::TCIMReference again = NQOVKSV20::TCIMReference::Parse(written);
    if (!(again == path) || again.ToString() != written || path < again || again < path) {
        __builtin_trap();
    }
    return 0;
}
