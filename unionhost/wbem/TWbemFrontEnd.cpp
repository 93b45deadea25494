/*
 * Assembles the WBEM service from a host and its options, and reports the URL it is reached at.
 * The static helpers turn the host's description and the options into the structures the
 * dispatcher takes. Requests then pass from server to handler to dispatcher.
 */
#include "unionhost/wbem/TWbemFrontEnd.h"

#include "unionhost/host/THost.h"
#include "unionhost/host/THostDescription.h"

namespace NQOVKSV20 {

// The members are built in declaration order, each from the one before: dispatcher, handler,
// server. Reordering them in the class would hand out an object not yet constructed; destruction
// runs the other way, server first.
TWbemFrontEnd::TWbemFrontEnd(const THost& host, const TWbemServerOptions& options)
    : fProviderPaths(ProviderPaths(host.GetDescription())),
      fDispatcher(Served(host), ContextLimits(options), TWbemEnumerationContexts::TClock::now, options.fCacheBytes),
      fHandler(fDispatcher), fServer(fHandler, options)
{
}

TWbemServedNamespaces TWbemFrontEnd::Served(const THost& host)
{
    TWbemServedNamespaces served;
    served.fUnion = host.GetUnionNamespace();
    served.fUnionName = host.GetDescription().fUnionName;
    served.fRepository = host.GetRepository();
    // Each entry pairs a path and provider from the description with the namespace object the host
    // returns for that path.
    for (const THostDescription::TUnderlying& underlying : host.GetDescription().fUnderlying) {
        served.fUnderlying.push_back(TWbemServedNamespaces::TUnderlying{underlying.fName, underlying.fProvider,
                                                                        host.GetUnderlyingNamespace(underlying.fName)});
    }
    return served;
}

TWbemEnumerationContexts::TLimits TWbemFrontEnd::ContextLimits(const TWbemServerOptions& options)
{
    TWbemEnumerationContexts::TLimits limits;
    limits.fDefaultTimeout = options.fContextTimeout;
    limits.fMaximumTimeout = options.fMaxContextTimeout;
    limits.fMaximumContexts = options.fMaxContexts;
    return limits;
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
