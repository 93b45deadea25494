/*
 * Writes a set of compiled documents and the list naming them as one directory, swapped in by
 * renames. Arguments are checked and the list is formatted before the disk is touched; then a
 * staging directory is filled, the old directory steps aside, and staging takes the target's name.
 * Filesystem errors inside the staged part come out as TKSVException, after the staging directory
 * is removed.
 */
#include "unionhost/mof/TMofOutput.h"

#include <filesystem>
#include <fstream>
#include <string_view>

#include <unistd.h>

#include "host/TKSVException.h"
#include "unionhost/ops/TSchemaListWriter.h"

namespace NQOVKSV20 {

namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::vector<std::string_view>& pieces)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string_view piece : pieces) {
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
    // Closing flushes what is still buffered, and stream errors stick, so the one check after it
    // covers a failed open, write or flush.
    out.close();
    if (!out) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError), "cannot write " + path.string());
    }
}

// A sibling of target that does not exist yet.
fs::path Sibling(const fs::path& target, const char* kind)
{
    // The same parent keeps the later renames within one directory. For target out and process
    // 4711 the name is out.new-4711, then out.new-4711-1 if that is taken.
    const std::string base = target.filename().string() + "." + kind + "-" + std::to_string(::getpid());
    fs::path candidate = target.parent_path() / base;
    for (int n = 1; fs::exists(candidate); ++n) {
        candidate = target.parent_path() / (base + "-" + std::to_string(n));
    }
    return candidate;
}

} // namespace

void TMofOutput::WriteDirectory(const std::vector<TMofCompiler::TFile>& files, const std::string& directory,
                                const std::string& version)
{
    const fs::path target = fs::path(directory).lexically_normal();
    // After normalizing, "out/" has an empty filename and "a/.." becomes ".": neither gives a name
    // to build siblings from.
    if (target.filename().empty() || target.filename() == "." || target.filename() == "..") {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter),
                            "name the output directory itself: " + directory);
    }
    std::error_code code;
    if (fs::exists(target, code) && !fs::is_directory(target, code)) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError), directory + " exists and is not a directory");
    }
    std::vector<std::string> names;
    for (const auto& file : files) {
        names.push_back(file.fName);
    }
    const std::string list = TSchemaListWriter::Format(names, version);
    if (!target.parent_path().empty()) {
        // An error here is not checked: creating the staging directory then fails and reports it.
        fs::create_directories(target.parent_path(), code);
    }
    const fs::path staging = Sibling(target, "new");
    try {
        if (!fs::create_directory(staging, code)) {
            throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError),
                                "cannot make " + staging.string() + ": " + (code ? code.message() : "it exists"));
        }
        for (const auto& file : files) {
            WriteText(staging / file.fName, file.fDocument.GetPieces());
        }
        WriteText(staging / "schema.xml", {list});
        // The old directory moves aside first: a rename cannot replace a directory that has files.
        fs::path old;
        if (fs::exists(target)) {
            old = Sibling(target, "old");
            fs::rename(target, old);
        }
        try {
            fs::rename(staging, target);
        } catch (const fs::filesystem_error&) {
            // Empty when there was no earlier directory, so nothing needs to go back. The rethrow
            // reaches the outer handler, which clears staging.
            if (!old.empty()) {
                fs::rename(old, target);
            }
            throw;
        }
        if (!old.empty()) {
            // The new directory is already in place, so failing to delete the old one is not an
            // error.
            fs::remove_all(old, code);
        }
    } catch (const fs::filesystem_error& error) {
        fs::remove_all(staging, code);
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError), error.what());
    } catch (const TKSVException&) {
        fs::remove_all(staging, code);
        throw;
    }
}

} // namespace NQOVKSV20
