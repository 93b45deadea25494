/*
 * Implements the manager interface over a single vector: registration appends to it and both
 * lookups walk it in that order, so a test can inspect the result directly or through the
 * interface.
 */
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/INamespaceProvider.h"
#include "host/INamespaceProviderManager.h"
#include "host/TKSVException.h"

namespace NQOVKSV20 {
namespace test {

// A provider manager that keeps what it is given, or throws when told to.
class RecordingProviderManager : public INamespaceProviderManager {
public:
    explicit RecordingProviderManager(bool throws = false) : fThrows(throws) {}

    TKSVStatusCode RegisterProvider(boost::shared_ptr<INamespaceProvider> provider) override
    {
        // The throw comes before the provider is stored, so a refusing manager stays empty and
        // reports no names.
        if (fThrows) {
            throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError), "manager refuses");
        }
        fRegistered.push_back(provider);
        return TKSVStatusCode();
    }
    boost::shared_ptr<INamespaceProvider> GetProvider(const std::string& name) const override
    {
        // With equal names the provider registered first wins; an unknown name gives an empty
        // pointer.
        for (const boost::shared_ptr<INamespaceProvider>& provider : fRegistered) {
            if (provider->GetName(TContextMap()) == name) {
                return provider;
            }
        }
        return boost::shared_ptr<INamespaceProvider>();
    }
    std::vector<std::string> GetProviderNames() const override
    {
        std::vector<std::string> names;
        for (const boost::shared_ptr<INamespaceProvider>& provider : fRegistered) {
            names.push_back(provider->GetName(TContextMap()));
        }
        return names;
    }

    bool fThrows;
    // Public so that tests can check the count and identity of what was registered.
    std::vector<boost::shared_ptr<INamespaceProvider>> fRegistered;
};

} // namespace test
} // namespace NQOVKSV20
