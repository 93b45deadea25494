/*
 * Holds a named value to its declared type: construction and each later SetValue pass the value
 * through TMemoryTypeCheck::Conform against the same typed null.
 */
#include "host/memory/TMemoryProperty.h"

#include "host/TKSVException.h"
#include "host/memory/TMemoryTypeCheck.h"

namespace NQOVKSV20 {

// The initializer of fValue reads fPrototype, so fPrototype must stay declared before it in the
// class.
TMemoryProperty::TMemoryProperty(const std::string& name, const TCIMValue& prototype, const TCIMValue& value)
    : fName(name), fPrototype(TCIMValue::Null(prototype.GetType(), prototype.IsArray())),
      fValue(TMemoryTypeCheck::Conform(fPrototype, value, "property", name))
{
}

void TMemoryProperty::Validate(TContextMap) const
{
    if (fName.empty()) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), "property value without a name");
    }
}

void TMemoryProperty::SetValue(const TCIMValue& value)
{
    fValue = TMemoryTypeCheck::Conform(fPrototype, value, "property", fName);
}

} // namespace NQOVKSV20
