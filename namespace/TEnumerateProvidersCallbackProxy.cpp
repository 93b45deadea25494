/*
 * Passes a provider to the borrowed callback and stores its answer in the caller's result, so both
 * must outlive the proxy's calls.
 */
#include "namespace/TEnumerateProvidersCallbackProxy.h"

namespace NQOVKSV20 {

TEnumerateProvidersCallbackProxy::TEnumerateProvidersCallbackProxy(
    const boost::function<bool(boost::shared_ptr<IProvider>)>* callback, bool* result)
    : fCallback(callback), fResult(result)
{
}

bool TEnumerateProvidersCallbackProxy::operator()(boost::shared_ptr<IProvider> provider) const
{
    *fResult = (*fCallback)(provider);
    return *fResult;
}

} // namespace NQOVKSV20
