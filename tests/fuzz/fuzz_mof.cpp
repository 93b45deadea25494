#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <expat.h>

#include "unionhost/mof/TMofCompiler.h"

namespace {

// What the compiler writes must be XML, whatever names and strings it was given.
bool IsWellFormed(const std::string& document)
{
    XML_Parser parser = XML_ParserCreate("UTF-8");
    const bool parsed = XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return parsed;
}

} // namespace

// The MOF compiler over arbitrary bytes: parse, resolve and, when that finds
// no error, write; each document written must be well-formed XML. Includes
// are refused, so the input is all it reads.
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
            bytes += file.fDocument.GetSize();
            if (!IsWellFormed(file.fDocument.ToString())) {
                __builtin_trap();
            }
        }
        // Something was declared, so something was written.
        if (bytes == 0 && !compiler.GetSchema().fOrder.empty()) {
            __builtin_trap();
        }
    }
    return 0;
}
