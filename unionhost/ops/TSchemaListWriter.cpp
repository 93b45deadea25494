/*
 * Builds the XML text of a schema list in memory and, as a separate step, puts a text on disk as a
 * whole file. Format escapes the version and each file name, and throws while still in memory when
 * one cannot be carried. WriteFile fills a temporary file, syncs and closes it, and only then
 * renames it over the target.
 */
#include "unionhost/ops/TSchemaListWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/TKSVException.h"
#include "unionhost/format/TCimXmlWriter.h"

namespace NQOVKSV20 {

namespace {

[[noreturn]] void FailToWrite(const std::string& path, const char* action, int error)
{
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError),
                        path + ": cannot " + action + ": " + std::strerror(error));
}

bool WriteAll(int descriptor, const std::string& text)
{
    std::size_t done = 0;
    // One write may take only part of the text: of 10000 bytes it may take 4096, and the next
    // round offers the 5904 from offset 4096. An empty text needs no round and succeeds.
    while (done < text.size()) {
        const ssize_t count = ::write(descriptor, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // The search goes on behind each match, so part must not be empty, or the same place would be
    // found forever.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

} // namespace

std::string TSchemaListWriter::EscapeAttribute(const std::string& value)
{
    // The writer puts U+FFFD for what XML cannot carry; a name changed so
    // would name no file.
    static const std::string kReplacement = "\xEF\xBF\xBD";
    const std::string escaped = TCimXmlWriter::Escape(value);
    // A U+FFFD already in the name counts on both sides and passes; one of its own plus one put in
    // gives 2 against 1 and throws.
    if (Count(escaped, kReplacement) != Count(value, kReplacement)) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter),
                            "a schema list cannot carry the name " + value);
    }
    return escaped;
}

std::string TSchemaListWriter::Format(const std::vector<std::string>& files, const std::string& version)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    text += "<schema version=\"" + EscapeAttribute(version) + "\">\n";
    for (const std::string& file : files) {
        text += "  <file name=\"" + EscapeAttribute(file) + "\"/>\n";
    }
    text += "</schema>\n";
    return text;
}

void TSchemaListWriter::WriteFile(const std::string& path, const std::string& text)
{
    std::string temporary = path + ".XXXXXX";
    // mkstemp puts the real name in place of the X's, so temporary is what unlink and rename use
    // from here on.
    const int descriptor = ::mkstemp(&temporary[0]);
    if (descriptor < 0) {
        FailToWrite(temporary, "create", errno);
    }
    // mkstemp makes the file private; a list is read by the host's user too.
    const bool written = ::fchmod(descriptor, 0644) == 0 && WriteAll(descriptor, text) && ::fsync(descriptor) == 0;
    // Kept before close, which may set errno itself.
    const int error = errno;
    const bool closed = ::close(descriptor) == 0;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        FailToWrite(temporary, "write", written ? errno : error);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        FailToWrite(path, "replace", renameError);
    }
}

} // namespace NQOVKSV20
