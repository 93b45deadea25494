#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "unionhost/wbem/TWbemOperationDispatcher.h"
#include "unionhost/wbem/TWbemRequestHandler.h"
#include "unionhost/wbem/TWbemServer.h"

namespace NQOVKSV20 {

class THost;
struct THostDescription;

// The WBEM front end of a host: its union namespace under the description's
// union name, each underlying namespace's path naming its provider, served
// over HTTP on loopback.
class TWbemFrontEnd {
public:
    explicit TWbemFrontEnd(const THost& host, std::size_t maxRequestSize = TWbemServer::kDefaultMaxRequestSize);

    // The port, a free one for 0. See TWbemServer::Bind.
    int Bind(const std::string& address, int port);
    void Start() { fServer.Start(); }
    void Stop() { fServer.Stop(); }

    // "http://127.0.0.1:5988"
    std::string GetUrl() const;
    const std::string& GetUnionName() const { return fDispatcher.GetUnionName(); }
    const TWbemOperationDispatcher::TProviderPaths& GetProviderPaths() const { return fProviderPaths; }

    // Each underlying namespace's name ("root/union/plugin") to its provider.
    static TWbemOperationDispatcher::TProviderPaths ProviderPaths(const THostDescription& description);

private:
    TWbemOperationDispatcher::TProviderPaths fProviderPaths;
    TWbemOperationDispatcher fDispatcher;
    TWbemRequestHandler fHandler;
    TWbemServer fServer;
};

} // namespace NQOVKSV20
