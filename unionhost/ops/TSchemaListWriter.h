#pragma once

#include <string>
#include <vector>

namespace NQOVKSV20 {

// Writes schema list files in the plug-in's format:
//   <schema version="..."><file name="..."/>...</schema>
class TSchemaListWriter {
public:
    // TKSVException kInvalidParameter for a name XML cannot carry.
    static std::string Format(const std::vector<std::string>& files, const std::string& version);
    // Writes a temporary file beside path and renames it over path, so a
    // reader sees the old list or the new one, never a part. TKSVException
    // kIOError when anything fails; path is then as it was.
    static void WriteFile(const std::string& path, const std::string& text);

private:
    static std::string EscapeAttribute(const std::string& value);
};

} // namespace NQOVKSV20
