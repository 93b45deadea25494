/*
 * Keeps the shell's lines in a libedit history and mirrors them to a file. The constructor loads
 * the file, and each Add enters a line and then has Save write the whole history again, after
 * Prepare has made sure of the folder and the file. An empty path turns both loading and saving
 * off. Failures to write end in FailWrite, which throws kIOError.
 */
#include "unionhost/cli/THistory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <histedit.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/TKSVException.h"

namespace NQOVKSV20 {

namespace {

[[noreturn]] void FailWrite(const std::string& path, const std::string& why)
{
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError), "cannot write history " + path + ": " + why);
}

// The folder (0700) and the file (0600) before libedit writes it, which
// would make it with the umask's mode.
void Prepare(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    // A folder that exists already keeps its mode; 0700 is set just on one made here.
    if (!folder.empty() && !std::filesystem::exists(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (error) {
            FailWrite(path, error.message());
        }
        ::chmod(folder.c_str(), 0700);
    }
    // There is no O_TRUNC, so an existing file keeps its lines, and the mode 0600 counts only when
    // the file is created.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0) {
        FailWrite(path, std::strerror(errno));
    }
    ::close(file);
}

} // namespace

THistory::THistory(const std::string& path) : fPath(path), fHistory(::history_init())
{
    // Every libedit history call needs an event to fill in. Size and uniqueness are set before
    // loading, so that they hold for the loaded lines too.
    HistEvent event;
    ::history(fHistory, &event, H_SETSIZE, kSize);
    ::history(fHistory, &event, H_SETUNIQUE, 1);
    // A missing file is normal on a first run and leaves the history empty.
    if (!fPath.empty() && ::access(fPath.c_str(), R_OK) == 0) {
        ::history(fHistory, &event, H_LOAD, fPath.c_str());
    }
}

THistory::~THistory()
{
    ::history_end(fHistory);
}

std::string THistory::DefaultPath()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is passed over and HOME is tried instead.
    if (state != nullptr && state[0] == '/') {
        return std::string(state) + "/unionhost/history";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.local/state/unionhost/history";
    }
    return std::string();
}

void THistory::Add(const std::string& line)
{
    HistEvent event;
    ::history(fHistory, &event, H_ENTER, line.c_str());
    // The line is in memory before this can throw, so it stays within reach of the arrow keys even
    // when the file cannot be written.
    Save();
}

void THistory::Save() const
{
    if (fPath.empty()) {
        return;
    }
    Prepare(fPath);
    HistEvent event;
    if (::history(fHistory, &event, H_SAVE, fPath.c_str()) < 0) {
        FailWrite(fPath, event.str != nullptr ? event.str : "libedit refused");
    }
}

std::vector<std::string> THistory::GetLines() const
{
    std::vector<std::string> lines;
    HistEvent event;
    // H_LAST is the oldest; H_PREV walks towards the newest.
    for (int found = ::history(fHistory, &event, H_LAST); found >= 0; found = ::history(fHistory, &event, H_PREV)) {
        // The text belongs to libedit and is copied here. On an empty history H_LAST fails at once
        // and the loop does not run.
        lines.push_back(event.str);
    }
    return lines;
}

} // namespace NQOVKSV20
