#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "host/INamespaceProviderManager.h"

namespace NQOVKSV20 {

// The host's manager: providers by the name they gave at registration.
// Registration may happen on any loading thread, so the list is locked.
class TNamespaceProviderManager : public INamespaceProviderManager {
public:
    TKSVStatusCode RegisterProvider(boost::shared_ptr<INamespaceProvider> provider) override;
    boost::shared_ptr<INamespaceProvider> GetProvider(const std::string& name) const override;
    std::vector<std::string> GetProviderNames() const override;

private:
    mutable std::mutex fMutex;
    std::vector<std::pair<std::string, boost::shared_ptr<INamespaceProvider>>> fProviders;
};

} // namespace NQOVKSV20
