#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "host/ICIMInstance.h"

namespace NQOVKSV20 {

// Hands each instance to the caller's callback and keeps its last answer.
class TEnumerateInstancesCallbackProxy {
public:
    typedef boost::shared_ptr<ICIMInstance> argument_type;
    typedef bool result_type;

    TEnumerateInstancesCallbackProxy(const boost::function<bool(boost::shared_ptr<ICIMInstance>)>* callback,
                                     bool* result);
    bool operator()(boost::shared_ptr<ICIMInstance> instance) const;

private:
    const boost::function<bool(boost::shared_ptr<ICIMInstance>)>* fCallback;
    bool* fResult;
};

} // namespace NQOVKSV20
