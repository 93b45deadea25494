#include "host/TNamespacePopulator.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/ILogger.h"
#include "host/TKSVException.h"
#include "host/TRootObject.h"
#include "host/loader/TCIMXmlLoader.h"

namespace NQOVKSV20 {

namespace {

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

// After the first piece, which is as large as the file says it is, reads
// only check for the end (or take what a file that grew meanwhile added).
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

// Reads the file straight into the loader's parser, piece by piece. The
// parser must learn which piece is the last with that piece: told only
// afterwards, it scans the whole document a second time.
TNamespacePopulator::TElementList LoadFile(TCIMXmlLoader& loader, const std::string& path)
{
    struct stat status;
    const int descriptor = OpenRegularFile(path, status);
    TFileCloser closer(descriptor);
    // The size is a hint only: the file may change while it is read.
    std::size_t piece = status.st_size > 0 ? static_cast<std::size_t>(status.st_size) + 1 : 1;
    char next[kNextPiece];
    for (;;) {
        char* buffer = loader.Buffer(piece);
        const std::size_t count = ReadSome(descriptor, buffer, piece, path);
        // A short read is the end only when the next read finds nothing.
        const std::size_t more = count > 0 && count < piece ? ReadSome(descriptor, next, sizeof next, path) : 0;
        const bool last = count == 0 || (count < piece && more == 0);
        loader.Parse(count, last);
        if (last) {
            return loader.Loaded();
        }
        if (more > 0) {
            std::size_t room = more;
            std::memcpy(loader.Buffer(room), next, room);
            loader.Parse(room, false);
        }
        piece = kNextPiece;
    }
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
    TCIMXmlLoader loader(target, path);
    try {
        return LoadFile(loader, path);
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
