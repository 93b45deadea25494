#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "unionhost/wbem/TWbemOperationDispatcher.h"
#include "unionhost/wbem/TWbemRequestHandler.h"
#include "unionhost/wbem/TWbemServer.h"
#include "unionhost/wbem/TWbemServerOptions.h"

namespace NQOVKSV20 {

class THost;
struct THostDescription;

// The WBEM front end of a host: its union namespace under the description's
// union name, each underlying namespace's path naming its provider, served
// over HTTP or HTTPS.
class TWbemFrontEnd {
public:
    explicit TWbemFrontEnd(const THost& host, const TWbemServerOptions& options = TWbemServerOptions());

    // The port, a free one for port 0. See TWbemServer::Bind.
    int Bind() { return fServer.Bind(); }
    // See TWbemServer::Secure.
    void Secure(std::shared_ptr<IWbemTlsContext> tls, std::shared_ptr<const TWbemBasicAuthenticator> authenticator)
    {
        fServer.Secure(std::move(tls), std::move(authenticator));
    }
    void Start() { fServer.Start(); }
    // False when an operation was still running after grace.
    bool Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(1500)) { return fServer.Stop(grace); }

    // "http://127.0.0.1:5988", "https://127.0.0.1:5989"
    std::string GetUrl() const;
    const std::string& GetUnionName() const { return fDispatcher.GetUnionName(); }
    const TWbemOperationDispatcher::TProviderPaths& GetProviderPaths() const { return fProviderPaths; }

    // Each underlying namespace's name ("root/union/plugin") to its provider.
    static TWbemOperationDispatcher::TProviderPaths ProviderPaths(const THostDescription& description);
    // The host's union namespace, repository and attached namespaces.
    static TWbemServedNamespaces Served(const THost& host);
    static TWbemEnumerationContexts::TLimits ContextLimits(const TWbemServerOptions& options);

private:
    TWbemOperationDispatcher::TProviderPaths fProviderPaths;
    TWbemOperationDispatcher fDispatcher;
    TWbemRequestHandler fHandler;
    TWbemServer fServer;
};

} // namespace NQOVKSV20
