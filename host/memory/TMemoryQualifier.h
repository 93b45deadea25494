#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "host/ICIMQualifier.h"

namespace NQOVKSV20 {

// A qualifier value on a class, property, method or parameter. A loader may
// make one directly for a qualifier that has no declaration.
class TMemoryQualifier final : public ICIMQualifier {
public:
    TMemoryQualifier(const std::string& name, TCIMValue value,
                     ICIMQualifierDecl::EFlavor flavor = ICIMQualifierDecl::kFlavorDefault, bool propagated = false);

    // What every element's AllocateQualifier does: the decl's name, the value
    // fitted to the decl's type (TKSVException kTypeMismatch when it does not fit).
    static boost::shared_ptr<ICIMQualifier> FromDecl(const boost::shared_ptr<const ICIMQualifierDecl>& decl,
                                                     const TCIMValue& value, ICIMQualifierDecl::EFlavor flavor);
    // The same, taking the value over when it fits the decl's type as it is.
    static boost::shared_ptr<ICIMQualifier> FromDecl(const boost::shared_ptr<const ICIMQualifierDecl>& decl,
                                                     TCIMValue&& value, ICIMQualifierDecl::EFlavor flavor,
                                                     bool propagated);

    void Validate(TContextMap context) const override;
    const std::string& GetName() const override { return fName; }
    const TCIMValue& GetValue() const override { return fValue; }
    ICIMQualifierDecl::EFlavor GetFlavor() const override { return fFlavor; }
    bool IsPropagated() const override { return fPropagated; }
    // TKSVException kNotSupported for a change of a qualifier that several
    // declarations share: the holder to change takes a new one instead.
    void SetPropagated(bool propagated) override;
    // Held by several declarations from now on.
    void SetShared() { fShared = true; }

    // Name, value, flavor and propagation alike.
    static bool AreSame(const ICIMQualifier& one, const ICIMQualifier& other);
    // True for a boolean qualifier whose value is true (Key, Association...).
    static bool IsTrue(const boost::shared_ptr<ICIMQualifier>& qualifier);

private:
    // The flags first, beside the object's vtable pointer: a declaration
    // that takes over its origin's qualifiers checks each one's type and
    // marks it shared, and so touches one line of each.
    ICIMQualifierDecl::EFlavor fFlavor;
    bool fPropagated;
    bool fShared;
    std::string fName;
    TCIMValue fValue;
};

} // namespace NQOVKSV20
