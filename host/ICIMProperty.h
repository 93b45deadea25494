#pragma once

#include <string>

#include "host/ICIMElement.h"
#include "host/TCIMValue.h"

namespace NQOVKSV20 {

// A property value of an instance, or a static property of a class.
class ICIMProperty : public ICIMElement {
public:
    virtual const std::string& GetName() const = 0;
    virtual const TCIMValue& GetValue() const = 0;
    // Throws TKSVException kTypeMismatch when the value's type differs from the declaration's.
    virtual void SetValue(const TCIMValue& value) = 0;
};

} // namespace NQOVKSV20
