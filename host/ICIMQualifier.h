#pragma once

#include <string>

#include "host/ICIMElement.h"
#include "host/ICIMQualifierDecl.h"
#include "host/TCIMValue.h"

namespace NQOVKSV20 {

// A qualifier value on a class, property, method or parameter.
class ICIMQualifier : public ICIMElement {
public:
    virtual const std::string& GetName() const = 0;
    virtual const TCIMValue& GetValue() const = 0;
    virtual ICIMQualifierDecl::EFlavor GetFlavor() const = 0;
    // True when it came from a superclass (CIM-XML PROPAGATED).
    virtual bool IsPropagated() const = 0;
    virtual void SetPropagated(bool propagated) = 0;
};

} // namespace NQOVKSV20
