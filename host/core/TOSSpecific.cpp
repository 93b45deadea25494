/*
 * Holds the process-wide root path behind a mutex, "." until it is set, and reads file sizes.
 */
#include "host/TOSSpecific.h"

#include <sys/stat.h>

#include <mutex>

namespace NQOVKSV20 {

namespace {

std::mutex& RootMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& RootPath()
{
    static std::string path = ".";
    return path;
}

} // namespace

std::string TOSSpecific::GetKSVRootPath()
{
    std::lock_guard<std::mutex> lock(RootMutex());
    return RootPath();
}

void TOSSpecific::SetKSVRootPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(RootMutex());
    RootPath() = path;
}

unsigned long long TOSSpecific::GetFileSize(std::string path)
{
    struct stat info;
    // A missing file, a directory and an empty regular file all give 0, so a caller cannot tell
    // them apart.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return 0;
    }
    return static_cast<unsigned long long>(info.st_size);
}

} // namespace NQOVKSV20
