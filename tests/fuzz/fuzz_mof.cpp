#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "unionhost/mof/TMofCompiler.h"

// The MOF compiler over arbitrary bytes: parse, resolve and, when that finds
// no error, write. Includes are refused, so the input is all it reads.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    NQOVKSV20::TMofCompiler compiler(50, [](const std::string&, std::string&, std::string& error) {
        error = "no files in the fuzzer";
        return false;
    });
    compiler.AddText("fuzz.mof", std::string_view(reinterpret_cast<const char*>(data), size));
    if (compiler.Resolve()) {
        std::size_t bytes = 0;
        for (const auto& file : compiler.Write()) {
            bytes += file.fText.size();
        }
        // Something was declared, so something was written.
        if (bytes == 0 && !compiler.GetSchema().fOrder.empty()) {
            __builtin_trap();
        }
    }
    return 0;
}
