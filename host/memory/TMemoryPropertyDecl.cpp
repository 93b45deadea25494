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

bool TMemoryPropertyDecl::IsSameAs(const TMemoryPropertyDecl& other) const
{
    return fName == other.fName && fArraySize == other.fArraySize && fPropagated == other.fPropagated &&
           fReferenceClass == other.fReferenceClass && fClassOrigin == other.fClassOrigin &&
           fDefault == other.fDefault && HasSameQualifiers(other);
}

bool TMemoryPropertyDecl::AreSame(const ICIMPropertyDecl& one, const ICIMPropertyDecl& other)
{
    const TMemoryPropertyDecl* memoryOne = dynamic_cast<const TMemoryPropertyDecl*>(&one);
    const TMemoryPropertyDecl* memoryOther = dynamic_cast<const TMemoryPropertyDecl*>(&other);
    return memoryOne != nullptr && memoryOther != nullptr && memoryOne->IsSameAs(*memoryOther);
}

} // namespace NQOVKSV20
