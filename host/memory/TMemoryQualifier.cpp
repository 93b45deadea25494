/*
 * Builds qualifiers and guards them once several declarations hold the same object. FromDecl fits
 * the value to the declaration's type before construction, while the constructor takes its value
 * as given and rejects only an empty name. After SetShared, a change of the propagated flag is
 * refused, because it would show through every holder of the object.
 */
#include "host/memory/TMemoryQualifier.h"

#include <utility>

#include <boost/make_shared.hpp>

#include "host/TKSVException.h"
#include "host/memory/TMemoryTypeCheck.h"
#include "host/memory/TSourceFingerprint.h"

namespace NQOVKSV20 {

TMemoryQualifier::TMemoryQualifier(const std::string& name, TCIMValue value, ICIMQualifierDecl::EFlavor flavor,
                                   bool propagated)
    : fFlavor(flavor), fPropagated(propagated), fShared(false), fName(name), fValue(std::move(value))
{
    Validate(TContextMap());
}

void TMemoryQualifier::SetPropagated(bool propagated)
{
    // Setting the flag to the value it already has passes even on a shared qualifier; only a real
    // change throws.
    if (fShared && propagated != fPropagated) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kNotSupported),
                            "qualifier " + fName + " is shared by several declarations; add a new one to change it");
    }
    if (propagated != fPropagated) {
        // The holder does not see this change.
        TSourceFingerprint::NoteEdit();
    }
    fPropagated = propagated;
}

boost::shared_ptr<ICIMQualifier> TMemoryQualifier::FromDecl(const boost::shared_ptr<const ICIMQualifierDecl>& decl,
                                                            const TCIMValue& value, ICIMQualifierDecl::EFlavor flavor)
{
    // The explicit copy leaves the caller's value intact and selects the overload that moves.
    return FromDecl(decl, TCIMValue(value), flavor, false);
}

boost::shared_ptr<ICIMQualifier> TMemoryQualifier::FromDecl(const boost::shared_ptr<const ICIMQualifierDecl>& decl,
                                                            TCIMValue&& value, ICIMQualifierDecl::EFlavor flavor,
                                                            bool propagated)
{
    // One allocation for the qualifier and its count; the fitted value moves in.
    return boost::make_shared<TMemoryQualifier>(
        decl->GetName(),
        TMemoryTypeCheck::Conform(decl->GetDefaultValue(), std::move(value), "qualifier", decl->GetName()), flavor,
        propagated);
}

void TMemoryQualifier::Validate(TContextMap) const
{
    if (fName.empty()) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), "qualifier without a name");
    }
}

bool TMemoryQualifier::IsTrue(const boost::shared_ptr<ICIMQualifier>& qualifier)
{
    if (!qualifier) {
        return false;
    }
    const TCIMValue& value = qualifier->GetValue();
    // The type, null and array tests come before ToBool, so a null boolean or a boolean array
    // counts as false without being converted.
    return value.GetType() == TCIMValue::TCIMType::kBoolean && !value.IsNull() && !value.IsArray() && value.ToBool();
}

bool TMemoryQualifier::AreSame(const ICIMQualifier& one, const ICIMQualifier& other)
{
    // Names compare exactly, so "Key" and "key" differ here. The shared mark is not compared, so a
    // shared qualifier can equal an unshared one.
    return one.GetName() == other.GetName() && one.GetFlavor() == other.GetFlavor() &&
           one.IsPropagated() == other.IsPropagated() && one.GetValue() == other.GetValue();
}

} // namespace NQOVKSV20
