#include "host/memory/TMemoryPropertyDecl.h"

#include <utility>

#include "host/TKSVException.h"
#include "host/memory/TMemoryTypeCheck.h"

namespace NQOVKSV20 {

TMemoryPropertyDecl::TMemoryPropertyDecl(const std::string& name, const TCIMValue& value)
    : fName(name), fDefault(value), fArraySize(0), fPropagated(false)
{
    Validate(TContextMap());
}

void TMemoryPropertyDecl::Validate(TContextMap) const
{
    if (fName.empty()) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), "property without a name");
    }
    if (fDefault.GetType() == TCIMValue::TCIMType::kNull) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), "property " + fName + " without a type");
    }
}

void TMemoryPropertyDecl::SetDefaultValue(const TCIMValue& value)
{
    fDefault = TMemoryTypeCheck::Conform(fDefault, value, "property", fName);
}

void TMemoryPropertyDecl::SetDefaultValue(TCIMValue&& value)
{
    fDefault = TMemoryTypeCheck::Conform(fDefault, std::move(value), "property", fName);
}

bool TMemoryPropertyDecl::IsKey() const
{
    return HasTrueQualifier("Key");
}

bool TMemoryPropertyDecl::IsStatic() const
{
    return HasTrueQualifier("Static");
}

bool TMemoryPropertyDecl::AreSame(const ICIMPropertyDecl& one, const ICIMPropertyDecl& other)
{
    const TMemoryPropertyDecl* a = dynamic_cast<const TMemoryPropertyDecl*>(&one);
    const TMemoryPropertyDecl* b = dynamic_cast<const TMemoryPropertyDecl*>(&other);
    return a != nullptr && b != nullptr && a->fName == b->fName && a->fArraySize == b->fArraySize &&
           a->fPropagated == b->fPropagated && a->fReferenceClass == b->fReferenceClass &&
           a->fClassOrigin == b->fClassOrigin && a->fDefault == b->fDefault && a->HasSameQualifiers(*b);
}

} // namespace NQOVKSV20
