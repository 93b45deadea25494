#include "host/TNamespacePopulator.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <boost/container/vector.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/ILogger.h"
#include "host/TKSVException.h"
#include "host/TRootObject.h"
#include "host/loader/TCIMXmlLoader.h"

namespace NQOVKSV20 {

namespace {

typedef boost::container::vector<char> TDocument;

std::mutex& HookMutex()
{
    static std::mutex mutex;
    return mutex;
}

TNamespacePopulator::TPopulateFunction& Hook()
{
    static TNamespacePopulator::TPopulateFunction hook;
    return hook;
}

[[noreturn]] void FailToRead(const std::string& path, const char* action, int error)
{
    const std::string text = path + ": cannot " + action + ": " + std::strerror(error);
    TRootObject::GetCoreLogger()->Log(ILogger::kError, text);
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError), text);
}

// A union namespace whose repository has gone hands over an empty pointer.
void RequireTarget(const boost::shared_ptr<ICIMNamespace>& target, const std::string& path)
{
    if (!target) {
        const std::string text = path + ": no namespace to load into";
        TRootObject::GetCoreLogger()->Log(ILogger::kError, text);
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kEmptyPointer), text);
    }
}

// Closes the descriptor on every way out.
class TFileCloser {
public:
    explicit TFileCloser(int descriptor) : fDescriptor(descriptor) {}
    ~TFileCloser() { ::close(fDescriptor); }
    TFileCloser(const TFileCloser&) = delete;
    TFileCloser& operator=(const TFileCloser&) = delete;

private:
    int fDescriptor;
};

// The least room a read buffer grows by: for a file that says it is empty,
// or one that grew while it was read.
const std::size_t kNextPiece = 4096;

std::size_t ReadSome(int descriptor, char* buffer, std::size_t size, const std::string& path)
{
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, size);
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            FailToRead(path, "read", errno);
        }
    }
}

const char* KindOf(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return "a directory";
    case S_IFIFO:
        return "a FIFO";
    case S_IFSOCK:
        return "a socket";
    case S_IFCHR:
        return "a character device";
    case S_IFBLK:
        return "a block device";
    default:
        return "a special file";
    }
}

[[noreturn]] void RefuseKind(const std::string& path, mode_t mode)
{
    const std::string text = path + ": cannot read: " + KindOf(mode) + ", not a regular file";
    TRootObject::GetCoreLogger()->Log(ILogger::kError, text);
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError), text);
}

// Read only as a regular file: anything else can block or never end. Opened
// without waiting (a FIFO with no writer would wait in the open) and looked
// at before the first read; a socket cannot be opened at all, so a failed
// open is told by the kind of file where that is why.
int OpenRegularFile(const std::string& path, struct stat& status)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        const int error = errno;
        if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
            RefuseKind(path, status.st_mode);
        }
        FailToRead(path, "open", error);
    }
    if (::fstat(descriptor, &status) != 0) {
        const int error = errno;
        ::close(descriptor);
        FailToRead(path, "read", error);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        RefuseKind(path, status.st_mode);
    }
    return descriptor;
}

// The whole file, read before the loader starts: it gives the parser only
// what must be parsed. The size is a hint only: the file may change while
// it is read. One byte more than it says, so that the second read finds
// the end without the buffer growing.
TDocument ReadWhole(const std::string& path)
{
    struct stat status;
    const int descriptor = OpenRegularFile(path, status);
    TFileCloser closer(descriptor);
    TDocument text;
    text.resize(status.st_size > 0 ? static_cast<std::size_t>(status.st_size) + 1 : kNextPiece,
                boost::container::default_init);
    std::size_t length = 0;
    for (;;) {
        if (length == text.size()) {
            text.resize(text.size() + std::max(kNextPiece, text.size() / 2), boost::container::default_init);
        }
        const std::size_t count = ReadSome(descriptor, text.data() + length, text.size() - length, path);
        if (count == 0) {
            break;
        }
        length += count;
    }
    text.resize(length);
    return text;
}

} // namespace

TNamespacePopulator::TElementList TNamespacePopulator::PopulateFromXMLFile(boost::shared_ptr<ICIMNamespace> target,
                                                                           std::string path)
{
    TPopulateFunction hook;
    {
        std::lock_guard<std::mutex> lock(HookMutex());
        hook = Hook();
    }
    if (hook) {
        return hook(target, path);
    }
    RequireTarget(target, path);
    const TDocument text = ReadWhole(path);
    TCIMXmlLoader loader(target, path);
    try {
        return loader.Load(text.data(), text.size());
    } catch (...) {
        loader.Undo();
        throw;
    }
}

TNamespacePopulator::TElementList TNamespacePopulator::PopulateFromXMLText(boost::shared_ptr<ICIMNamespace> target,
                                                                           const std::string& text,
                                                                           const std::string& fileName)
{
    RequireTarget(target, fileName);
    TCIMXmlLoader loader(target, fileName);
    try {
        return loader.Load(text.data(), text.size());
    } catch (...) {
        loader.Undo();
        throw;
    }
}

TNamespacePopulator::TPopulateFunction TNamespacePopulator::SetPopulateFunction(TPopulateFunction function)
{
    std::lock_guard<std::mutex> lock(HookMutex());
    TPopulateFunction old = Hook();
    Hook() = function;
    return old;
}

} // namespace NQOVKSV20
