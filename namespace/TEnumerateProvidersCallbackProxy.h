#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "host/IProvider.h"

namespace NQOVKSV20 {

// Hands each provider to the caller's callback and keeps its last answer.
class TEnumerateProvidersCallbackProxy {
public:
    typedef boost::shared_ptr<IProvider> argument_type;
    typedef bool result_type;

    TEnumerateProvidersCallbackProxy(const boost::function<bool(boost::shared_ptr<IProvider>)>* callback, bool* result);
    bool operator()(boost::shared_ptr<IProvider> provider) const;

private:
    const boost::function<bool(boost::shared_ptr<IProvider>)>* fCallback;
    bool* fResult;
};

} // namespace NQOVKSV20
