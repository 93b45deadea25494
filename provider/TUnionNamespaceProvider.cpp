#include "provider/TUnionNamespaceProvider.h"

#include <dlfcn.h>

#include <exception>
#include <string>

#include "host/ILogger.h"
#include "host/INamespaceProviderManager.h"
#include "host/TRootObject.h"
#include "namespace/TUnionNamespace.h"

namespace NQOVKSV20 {

namespace {

const char kInitFailed[] = "Union Provider NSP initialization failed";

void LogInitFailed()
{
    TRootObject::GetCoreLogger()->Log(ILogger::kError, kInitFailed);
}

// Finds the directory this library was loaded from and registers the
// provider. Runs while the library loads, so nothing may escape from it.
void UnionInit()
{
    try {
        Dl_info info;
        if (::dladdr(reinterpret_cast<void*>(&UnionInit), &info) == 0 || info.dli_fname == nullptr) {
            LogInitFailed();
            return;
        }
        const std::string file(info.dli_fname);
        const std::string::size_type slash = file.rfind('/');
        // A bare file name was found through the current directory.
        std::string directory = slash == std::string::npos ? std::string(".") : file.substr(0, slash);
        TUnionNamespaceProvider::Initialize(&directory[0]);
    } catch (...) {
        // Not even a failing logger may leave the library's initialiser.
        try {
            LogInitFailed();
        } catch (...) {
        }
    }
}

// The provider unit's static initialiser: runs UnionInit once at load.
struct TUnionInitRunner {
    TUnionInitRunner() { UnionInit(); }
};

const TUnionInitRunner kUnionInitRunner;

} // namespace

TUnionNamespaceProvider::TUnionNamespaceProvider() {}

TUnionNamespaceProvider::~TUnionNamespaceProvider() {}

TKSVStatusCode TUnionNamespaceProvider::Initialize(char* modulePath)
{
    GetfgModulePathName() = modulePath;
    boost::shared_ptr<INamespaceProvider> provider = GetInstance();
    boost::shared_ptr<INamespaceProviderManager> manager = TRootObject::GetNamespaceProviderManager();
    manager->RegisterProvider(provider);
    return TKSVStatusCode(TKSVStatusCode::kOK);
}

boost::shared_ptr<TUnionNamespaceProvider> TUnionNamespaceProvider::GetInstance()
{
    static boost::shared_ptr<TUnionNamespaceProvider> fgInstance(new TUnionNamespaceProvider());
    return fgInstance;
}

const std::string& TUnionNamespaceProvider::GetName(TContextMap) const
{
    static const std::string nspName("union");
    return nspName;
}

boost::shared_ptr<ICIMNamespace> TUnionNamespaceProvider::AllocateNamespace(TContextMap context, bool,
                                                                            std::string) const
{
    boost::shared_ptr<TUnionNamespace> unionNamespace(new TUnionNamespace(context));
    unionNamespace->Initialize();
    return unionNamespace;
}

int TUnionNamespaceProvider::GetType(TContextMap) const
{
    return INamespaceProvider::kTypeUnion;
}

bool TUnionNamespaceProvider::IsIndicationsSupported(TContextMap) const
{
    return false;
}

} // namespace NQOVKSV20
