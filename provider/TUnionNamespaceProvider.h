#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "host/INamespaceProvider.h"
#include "host/TKSVStatusCode.h"

namespace NQOVKSV20 {

// The plug-in's one provider object: names itself "union" and makes a new,
// populated union namespace for each AllocateNamespace. Registered with the
// host's manager while the library loads; never withdrawn.
class TUnionNamespaceProvider : public INamespaceProvider {
public:
    TUnionNamespaceProvider();
    ~TUnionNamespaceProvider() override;

    const std::string& GetName(TContextMap context) const override;
    boost::shared_ptr<ICIMNamespace> AllocateNamespace(TContextMap context, bool create,
                                                       std::string name) const override;
    int GetType(TContextMap context) const override;
    bool IsIndicationsSupported(TContextMap context) const override;

    // Remembers the library's directory and registers the singleton. Always 0.
    static TKSVStatusCode Initialize(char* modulePath);
    static boost::shared_ptr<TUnionNamespaceProvider> GetInstance();
    // The directory the library was loaded from, without a trailing "/".
    static std::string& GetfgModulePathName()
    {
        static std::string fgModulePathName;
        return fgModulePathName;
    }
};

} // namespace NQOVKSV20
