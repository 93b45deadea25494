#include "unionhost/wbem/TWbemFrontEnd.h"

#include "unionhost/host/THost.h"
#include "unionhost/host/THostDescription.h"

namespace NQOVKSV20 {

TWbemFrontEnd::TWbemFrontEnd(const THost& host, const TWbemServerOptions& options)
    : fProviderPaths(ProviderPaths(host.GetDescription())),
      fDispatcher(host.GetUnionNamespace(), host.GetDescription().fUnionName, fProviderPaths, options.fCacheBytes),
      fHandler(fDispatcher), fServer(fHandler, options)
{
}

std::string TWbemFrontEnd::GetUrl() const
{
    const std::string& address = fServer.GetAddress();
    const bool v6 = address.find(':') != std::string::npos;
    return (fServer.IsTls() ? "https://" : "http://") + (v6 ? "[" + address + "]" : address) + ":" +
           std::to_string(fServer.GetPort());
}

TWbemOperationDispatcher::TProviderPaths TWbemFrontEnd::ProviderPaths(const THostDescription& description)
{
    TWbemOperationDispatcher::TProviderPaths paths;
    for (const THostDescription::TUnderlying& underlying : description.fUnderlying) {
        // The first namespace of a path names it, as the first of a provider answers "nspID".
        paths.emplace(underlying.fName, underlying.fProvider);
    }
    return paths;
}

} // namespace NQOVKSV20
