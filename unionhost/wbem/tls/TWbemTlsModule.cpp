/*
 * Loads the TLS module with dlopen at the first request for a context, finds its entry function by
 * name and calls it with the settings. Load keeps the entry in a static under a mutex, so later
 * calls skip the search.
 */
#include "unionhost/wbem/tls/TWbemTlsModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "host/TKSVException.h"
#include "unionhost/wbem/tls/IWbemTlsConnection.h"

namespace NQOVKSV20 {

// The interfaces' one home is the program; the module binds to it.
IWbemTlsContext::~IWbemTlsContext() = default;
IWbemTlsConnection::~IWbemTlsConnection() = default;

// Must match the exported symbol exactly; the cast in Load cannot check the function's signature.
const char TWbemTlsModule::kEntry[] = "UnionhostMakeTlsContext";
const char TWbemTlsModule::kFileName[] = "libunionhost_tls.so";

std::string TWbemTlsModule::BesideProgram()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // A program at /opt/u/bin/host gives /opt/u/lib/libunionhost_tls.so. If the link cannot be
    // read, the bare file name is answered.
    return error ? std::string(kFileName) : (program.parent_path().parent_path() / "lib" / kFileName).string();
}

TWbemTlsModule::TMakeContext TWbemTlsModule::Load()
{
    static std::mutex mutex;
    static TMakeContext entry = nullptr;
    const std::lock_guard<std::mutex> lock(mutex);
    // Set only by a successful load, so a failed one is tried again at the next call.
    if (entry != nullptr) {
        return entry;
    }
    const std::string path = BesideProgram();
    // Else wherever the dynamic linker finds it (an installed layout).
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        module = ::dlopen(kFileName, RTLD_NOW | RTLD_LOCAL);
    }
    if (module == nullptr) {
        const char* reason = ::dlerror();
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError),
                            "cannot load the TLS module " + path + ": " + (reason != nullptr ? reason : "?"));
    }
    entry = reinterpret_cast<TMakeContext>(::dlsym(module, kEntry));
    if (entry == nullptr) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError), std::string("the TLS module has no ") + kEntry);
    }
    return entry;
}

std::unique_ptr<IWbemTlsContext> TWbemTlsModule::MakeContext(const TWbemTlsSettings& settings)
{
    // The entry answers a raw pointer, owned from here on by the unique_ptr.
    return std::unique_ptr<IWbemTlsContext>(Load()(settings));
}

} // namespace NQOVKSV20
