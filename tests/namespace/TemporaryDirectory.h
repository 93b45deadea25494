#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace NQOVKSV20 {
namespace test {

// A fresh directory below the system's temporary directory, removed with
// everything in it when the object goes.
class TTemporaryDirectory {
public:
    TTemporaryDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "union-test-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed for " + pattern);
        }
        fPath = buffer.data();
    }
    ~TTemporaryDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(fPath, ignored);
    }
    TTemporaryDirectory(const TTemporaryDirectory&) = delete;
    TTemporaryDirectory& operator=(const TTemporaryDirectory&) = delete;

    const std::string& Path() const { return fPath; }

    // Writes a file below the directory, making its parent directories.
    std::string Write(const std::string& relative, const std::string& text) const
    {
        const std::filesystem::path file = std::filesystem::path(fPath) / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << text;
        if (!out) {
            throw std::runtime_error("cannot write " + file.string());
        }
        return file.string();
    }

private:
    std::string fPath;
};

} // namespace test
} // namespace NQOVKSV20
