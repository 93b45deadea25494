#pragma once

#include <string>

#include "host/ICIMQualifierDecl.h"

namespace NQOVKSV20 {

// A qualifier declaration held by a TMemoryNamespace.
class TMemoryQualifierDecl : public ICIMQualifierDecl {
public:
    // The value gives the type and array-ness, and the default (may be null).
    TMemoryQualifierDecl(const std::string& name, const TCIMValue& value, EScope scope, EFlavor flavor,
                         unsigned int arraySize = 0);

    void Validate(TContextMap context) const override;
    const std::string& GetName() const override { return fName; }
    const TCIMValue& GetDefaultValue() const override { return fDefault; }
    EScope GetScope() const override { return fScope; }
    EFlavor GetFlavor() const override { return fFlavor; }
    unsigned int GetArraySize() const override { return fArraySize; }

private:
    std::string fName;
    TCIMValue fDefault;
    EScope fScope;
    EFlavor fFlavor;
    unsigned int fArraySize;
};

} // namespace NQOVKSV20
