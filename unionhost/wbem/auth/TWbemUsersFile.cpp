/*
 * Holds the users and password hashes of a text file with one "user:hash" line per user. Read and
 * Parse build the list and refuse the whole file if a line is bad, FindHash and Set work on the
 * list in memory, and Write puts it back. Writing goes through a temporary file that is filled,
 * synced and then renamed over the target, so a reader finds either the old content or the new.
 */
#include "unionhost/wbem/auth/TWbemUsersFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/TKSVException.h"
#include "unionhost/wbem/auth/TWbemPasswordHash.h"

namespace NQOVKSV20 {

namespace {

// Past this many bad lines the file is plainly not a users file.
const std::size_t kMostFaultsShown = 20;

// Takes the reason from errno, so call it straight after the failing call, before another can
// change errno.
[[noreturn]] void FailIO(const std::string& text)
{
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError), text + ": " + std::strerror(errno));
}

// Closes the descriptor and removes the temporary file unless it was renamed.
class TTemporaryFile {
public:
    // The temporary file lies beside the target because rename cannot cross file systems. mkstemp
    // replaces the six X in fPath itself, so fPath then holds the real name.
    explicit TTemporaryFile(const std::string& target) : fPath(target + ".XXXXXX")
    {
        // mkstemp makes the file with mode 0600.
        fDescriptor = ::mkstemp(&fPath[0]);
        if (fDescriptor < 0) {
            FailIO("cannot make a file beside " + target);
        }
    }
    ~TTemporaryFile()
    {
        if (fDescriptor >= 0) {
            ::close(fDescriptor);
        }
        if (!fRenamed) {
            ::unlink(fPath.c_str());
        }
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    void WriteAll(const std::string& text)
    {
        std::size_t written = 0;
        // write may take less than it is given: after 60 of 100 bytes the next round starts at 60
        // with 40 left. An interrupted call adds 0 and is tried again.
        while (written < text.size()) {
            const ssize_t count = ::write(fDescriptor, text.data() + written, text.size() - written);
            if (count < 0 && errno != EINTR) {
                FailIO("cannot write " + fPath);
            }
            written += count > 0 ? static_cast<std::size_t>(count) : 0;
        }
        // The data must be on disk before the rename, or a crash could leave the target's name on
        // an incomplete file.
        if (::fsync(fDescriptor) != 0 || ::close(fDescriptor) != 0) {
            fDescriptor = -1;
            FailIO("cannot write " + fPath);
        }
        // Keeps the destructor from closing the number again, which may by then belong to another
        // open file.
        fDescriptor = -1;
    }

    void RenameTo(const std::string& target)
    {
        if (std::rename(fPath.c_str(), target.c_str()) != 0) {
            FailIO("cannot rename " + fPath + " to " + target);
        }
        fRenamed = true;
    }

private:
    std::string fPath;
    int fDescriptor = -1;
    bool fRenamed = false;
};

} // namespace

TWbemUsersFile TWbemUsersFile::Read(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        FailIO("cannot read the users file " + path);
    }
    std::ostringstream text;
    text << file.rdbuf();
    return Parse(text.str(), path);
}

TWbemUsersFile TWbemUsersFile::Parse(const std::string& text, const std::string& name)
{
    TWbemUsersFile users;
    std::vector<std::string> faults;
    std::istringstream lines(text);
    std::string line;
    for (unsigned int number = 1; std::getline(lines, line); ++number) {
        const std::string where = name + ":" + std::to_string(number) + ": ";
        const std::string::size_type colon = line.find(':');
        std::string fault;
        if (line.empty()) {
            fault = "an empty line";
        } else if (colon == std::string::npos) {
            fault = "no ':' between user and hash";
        } else if (!NameFault(line.substr(0, colon)).empty()) {
            fault = NameFault(line.substr(0, colon));
        } else if (users.FindHash(line.substr(0, colon)) != nullptr) {
            // Compared with the entries accepted so far; a name whose earlier line was refused is
            // not a repeat.
            fault = "user \"" + line.substr(0, colon) + "\" a second time";
        } else {
            fault = TWbemPasswordHash::Fault(line.substr(colon + 1));
            if (!fault.empty()) {
                fault += " for user \"" + line.substr(0, colon) + "\"";
            }
        }
        if (fault.empty()) {
            // Bad lines do not stop the loop, so one error can name several of them; with 25 bad
            // lines the first 20 are told.
            users.fEntries.push_back(TEntry{line.substr(0, colon), line.substr(colon + 1)});
        } else if (faults.size() < kMostFaultsShown) {
            faults.push_back(where + fault);
        }
    }
    if (!faults.empty()) {
        std::string joined;
        for (const std::string& fault : faults) {
            joined += (joined.empty() ? "" : "\n") + fault;
        }
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kParseError), joined);
    }
    return users;
}

std::string TWbemUsersFile::NameFault(const std::string& user)
{
    if (user.empty()) {
        return "an empty user name";
    }
    for (const char c : user) {
        // The cast lets bytes from 0x80 up pass, as in UTF-8 names; as a signed char they would be
        // negative and so below 0x20. A line break is refused here too, since it would split the
        // entry in two.
        if (c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return "a user name with a ':' or a control character";
        }
    }
    return std::string();
}

// The pointer leads into fEntries, so do not keep it across a Set, which may add an entry or
// change the hash.
const std::string* TWbemUsersFile::FindHash(const std::string& user) const
{
    for (const TEntry& entry : fEntries) {
        if (entry.fUser == user) {
            return &entry.fHash;
        }
    }
    return nullptr;
}

// A known user keeps its place in the list and so in the file. Only the name is checked here: pass
// a hash that TWbemPasswordHash::Fault accepts, or Parse refuses the file when it is next read.
void TWbemUsersFile::Set(const std::string& user, const std::string& hash)
{
    const std::string fault = NameFault(user);
    if (!fault.empty()) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), "cannot add " + fault);
    }
    for (TEntry& entry : fEntries) {
        if (entry.fUser == user) {
            entry.fHash = hash;
            return;
        }
    }
    fEntries.push_back(TEntry{user, hash});
}

// The form Parse reads: the line break after the last entry does not count as an empty line there.
std::string TWbemUsersFile::Text() const
{
    std::string text;
    for (const TEntry& entry : fEntries) {
        text += entry.fUser + ":" + entry.fHash + "\n";
    }
    return text;
}

// If a step throws before the rename is done, the target stays as it was and the destructor
// removes the temporary file. The target is replaced, not rewritten, so it takes on the temporary
// file's mode and owner.
void TWbemUsersFile::Write(const std::string& path) const
{
    TTemporaryFile file(path);
    file.WriteAll(Text());
    file.RenameTo(path);
}

} // namespace NQOVKSV20
