#include "host/TNamespacePopulator.h"

#include <cerrno>
#include <cstring>
#include <memory>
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

// A file's bytes, read without first clearing a buffer as large as the file.
struct TFileText {
    std::unique_ptr<char[]> fBytes;
    std::size_t fSize = 0;
};

TFileText ReadFile(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        FailToRead(path, "open", errno);
    }
    TFileCloser closer(descriptor);
    struct stat status;
    // The size is a hint only: the file may change while it is read.
    const std::size_t hint =
        ::fstat(descriptor, &status) == 0 && status.st_size > 0 ? static_cast<std::size_t>(status.st_size) : 0;
    std::size_t capacity = hint + 1;
    TFileText text;
    text.fBytes.reset(new char[capacity]);
    for (;;) {
        if (text.fSize == capacity) {
            const std::size_t larger = capacity * 2 + 4096;
            std::unique_ptr<char[]> bytes(new char[larger]);
            std::memcpy(bytes.get(), text.fBytes.get(), text.fSize);
            text.fBytes.swap(bytes);
            capacity = larger;
        }
        const ssize_t count = ::read(descriptor, text.fBytes.get() + text.fSize, capacity - text.fSize);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            FailToRead(path, "read", errno);
        }
        if (count == 0) {
            break;
        }
        text.fSize += static_cast<std::size_t>(count);
    }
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
    const TFileText text = ReadFile(path);
    TCIMXmlLoader loader(target, path);
    return loader.Load(text.fBytes.get(), text.fSize);
}

TNamespacePopulator::TElementList TNamespacePopulator::PopulateFromXMLText(boost::shared_ptr<ICIMNamespace> target,
                                                                           const std::string& text,
                                                                           const std::string& fileName)
{
    RequireTarget(target, fileName);
    TCIMXmlLoader loader(target, fileName);
    return loader.Load(text.data(), text.size());
}

TNamespacePopulator::TPopulateFunction TNamespacePopulator::SetPopulateFunction(TPopulateFunction function)
{
    std::lock_guard<std::mutex> lock(HookMutex());
    TPopulateFunction old = Hook();
    Hook() = function;
    return old;
}

} // namespace NQOVKSV20
