#pragma once

#include <string>

#include "host/ICIMElement.h"
#include "host/TCIMValue.h"

namespace NQOVKSV20 {

// A qualifier declaration of a namespace (CIM-XML QUALIFIER.DECLARATION).
class ICIMQualifierDecl : public ICIMElement {
public:
    // Where a qualifier may appear; a bit set.
    enum EScope {
        kScopeNone = 0,
        kScopeClass = 1 << 0,
        kScopeAssociation = 1 << 1,
        kScopeReference = 1 << 2,
        kScopeProperty = 1 << 3,
        kScopeMethod = 1 << 4,
        kScopeParameter = 1 << 5,
        kScopeIndication = 1 << 6,
        kScopeAny = (1 << 7) - 1,
    };
    // How a qualifier propagates; a bit set.
    enum EFlavor {
        kFlavorNone = 0,
        kFlavorOverridable = 1 << 0,
        kFlavorToSubclass = 1 << 1,
        kFlavorToInstance = 1 << 2,
        kFlavorTranslatable = 1 << 3,
        // DSP0201's defaults: OVERRIDABLE and TOSUBCLASS true.
        kFlavorDefault = kFlavorOverridable | kFlavorToSubclass,
    };

    virtual const std::string& GetName() const = 0;
    // The type and array-ness of the declaration, and its default (may be null).
    virtual const TCIMValue& GetDefaultValue() const = 0;
    virtual EScope GetScope() const = 0;
    virtual EFlavor GetFlavor() const = 0;
    // Fixed array size; 0 for a scalar or a variable-size array.
    virtual unsigned int GetArraySize() const = 0;
};

} // namespace NQOVKSV20
