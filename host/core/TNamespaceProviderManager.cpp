/*
 * Keeps namespace providers in a list, one entry per name, in the order in which the names were
 * first registered. One mutex guards the list for every method, and lookups return shared
 * pointers, so a provider replaced meanwhile stays alive for its users.
 */
#include "host/TNamespaceProviderManager.h"

#include "host/INamespaceProvider.h"
#include "host/TKSVException.h"

namespace NQOVKSV20 {

TKSVStatusCode TNamespaceProviderManager::RegisterProvider(boost::shared_ptr<INamespaceProvider> provider)
{
    if (!provider) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), "empty provider");
    }
    // Asked before the lock is taken, so the provider's own code never runs while the mutex is
    // held.
    const std::string name = provider->GetName(TContextMap());
    std::lock_guard<std::mutex> lock(fMutex);
    for (auto& entry : fProviders) {
        if (entry.first == name) {
            entry.second = provider;
            return TKSVStatusCode(TKSVStatusCode::kOK);
        }
    }
    fProviders.emplace_back(name, provider);
    return TKSVStatusCode(TKSVStatusCode::kOK);
}

boost::shared_ptr<INamespaceProvider> TNamespaceProviderManager::GetProvider(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    for (const auto& entry : fProviders) {
        if (entry.first == name) {
            return entry.second;
        }
    }
    // An unknown name gives an empty pointer, not an exception.
    return boost::shared_ptr<INamespaceProvider>();
}

std::vector<std::string> TNamespaceProviderManager::GetProviderNames() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    std::vector<std::string> names;
    for (const auto& entry : fProviders) {
        names.push_back(entry.first);
    }
    return names;
}

} // namespace NQOVKSV20
