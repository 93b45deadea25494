#pragma once

#include <string>

namespace NQOVKSV20 {

// Platform services of the host.
class TOSSpecific {
public:
    // The host's root directory: "." until a host sets it.
    static std::string GetKSVRootPath();
    static void SetKSVRootPath(const std::string& path);
    // Size in bytes; 0 when the file cannot be examined.
    static unsigned long long GetFileSize(std::string path);
};

} // namespace NQOVKSV20
