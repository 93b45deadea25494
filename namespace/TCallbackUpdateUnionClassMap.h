#pragma once

#include <boost/shared_ptr.hpp>

#include "host/ICIMClass.h"
#include "host/TContextMap.h"

namespace NQOVKSV20 {

class TUnionNamespace;

// Records a class and, depth first, its whole subtree in the union class map.
// Refers to the attachment's own context, so it must not outlive that call.
class TCallbackUpdateUnionClassMap {
public:
    typedef boost::shared_ptr<ICIMClass> argument_type;
    typedef bool result_type;

    TCallbackUpdateUnionClassMap(boost::shared_ptr<TUnionNamespace> unionNamespace, TContextMap& context);
    // Always true: the walk never stops early.
    bool operator()(boost::shared_ptr<ICIMClass> cls) const;

private:
    boost::shared_ptr<TUnionNamespace> fUnionNamespace;
    TContextMap& fContext;
};

} // namespace NQOVKSV20
