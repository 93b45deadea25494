#pragma once

#include "host/TContextMap.h"

namespace NQOVKSV20 {

// Base of every object of the CIM object model. Objects are always owned by
// boost::shared_ptr.
class ICIMElement {
public:
    virtual ~ICIMElement();
    // Throws TKSVException when the element is not consistent.
    virtual void Validate(TContextMap context) const = 0;
};

} // namespace NQOVKSV20
