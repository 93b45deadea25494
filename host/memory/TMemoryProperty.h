#pragma once

#include <string>

#include "host/ICIMProperty.h"

namespace NQOVKSV20 {

// A property value of a TMemoryInstance, or a static property of a
// TMemoryClass. It keeps the declared type and array-ness.
class TMemoryProperty : public ICIMProperty {
public:
    // The prototype gives the declared type and array-ness; the value is fitted to it.
    TMemoryProperty(const std::string& name, const TCIMValue& prototype, const TCIMValue& value);

    void Validate(TContextMap context) const override;
    const std::string& GetName() const override { return fName; }
    const TCIMValue& GetValue() const override { return fValue; }
    void SetValue(const TCIMValue& value) override;

private:
    std::string fName;
    TCIMValue fPrototype;
    TCIMValue fValue;
};

} // namespace NQOVKSV20
