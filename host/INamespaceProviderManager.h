#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/TKSVStatusCode.h"

namespace NQOVKSV20 {

class INamespaceProvider;

// Keeps the namespace providers that plug-ins register while they load and
// offers them to the host by name. It holds each provider for as long as the
// process runs: a provider's code lives in its plug-in, which stays loaded.
class INamespaceProviderManager {
public:
    virtual ~INamespaceProviderManager();
    // First operation of the interface. A second provider of one name
    // replaces the first.
    virtual TKSVStatusCode RegisterProvider(boost::shared_ptr<INamespaceProvider> provider) = 0;
    // Empty pointer when no provider of that name is registered.
    virtual boost::shared_ptr<INamespaceProvider> GetProvider(const std::string& name) const = 0;
    // Names in order of registration.
    virtual std::vector<std::string> GetProviderNames() const = 0;
};

} // namespace NQOVKSV20
