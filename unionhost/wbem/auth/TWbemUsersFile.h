#pragma once

#include <string>
#include <vector>

namespace NQOVKSV20 {

// The users of HTTP Basic authentication: one "user:hash" line each, the
// hash made by crypt(3) (see TWbemPasswordHash).
class TWbemUsersFile {
public:
    struct TEntry {
        std::string fUser;
        std::string fHash;
    };

    // The file's users. TKSVException kIOError when it cannot be read;
    // kParseError naming every bad line ("users:3: no ':' between user and
    // hash"), never a hash.
    static TWbemUsersFile Read(const std::string& path);
    // As Read, from text; name stands for the file in the errors.
    static TWbemUsersFile Parse(const std::string& text, const std::string& name);

    // The user's hash, null when there is no such user.
    const std::string* FindHash(const std::string& user) const;
    // Replaces the user's hash where its line is, or adds a line at the end.
    // kInvalidParameter for a name that cannot stand in the file.
    void Set(const std::string& user, const std::string& hash);
    const std::vector<TEntry>& GetEntries() const { return fEntries; }

    std::string Text() const;
    // Writes a complete file beside path with mode 0600, then renames it over
    // path, so that a reader sees the old file or the new one whole.
    void Write(const std::string& path) const;

    // Empty when user can be a name in the file, else what is wrong with it.
    static std::string NameFault(const std::string& user);

private:
    std::vector<TEntry> fEntries;
};

} // namespace NQOVKSV20
