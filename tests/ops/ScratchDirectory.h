#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace NQOVKSV20 {
namespace test {

// A fresh directory below the system's temporary directory, removed with
// everything in it at the end of the scope.
class ScratchDirectory {
public:
    ScratchDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ops-XXXXXX").string();
        if (::mkdtemp(&pattern[0]) == nullptr) {
            throw std::runtime_error("cannot make a scratch directory");
        }
        fPath = pattern;
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(fPath, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& Path() const { return fPath; }
    std::string File(const std::string& name) const { return fPath + "/" + name; }

    // Writes a file below the directory, making the folders it needs.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = std::filesystem::path(fPath) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path.string(), std::ios::binary) << text;
        return path.string();
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream stream(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

private:
    std::string fPath;
};

} // namespace test
} // namespace NQOVKSV20
