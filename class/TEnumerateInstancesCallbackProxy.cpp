#include "class/TEnumerateInstancesCallbackProxy.h"

namespace NQOVKSV20 {

TEnumerateInstancesCallbackProxy::TEnumerateInstancesCallbackProxy(
    const boost::function<bool(boost::shared_ptr<ICIMInstance>)>* callback, bool* result)
    : fCallback(callback), fResult(result)
{
}

bool TEnumerateInstancesCallbackProxy::operator()(boost::shared_ptr<ICIMInstance> instance) const
{
    *fResult = (*fCallback)(instance);
    return *fResult;
}

} // namespace NQOVKSV20
