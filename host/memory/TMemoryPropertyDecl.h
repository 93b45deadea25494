#pragma once

#include <string>

#include "host/ICIMPropertyDecl.h"
#include "host/memory/TMemoryQualified.h"
#include "host/memory/TNamedList.h"

namespace NQOVKSV20 {

// A property declared by a TMemoryClass, or a parameter of a TMemoryMethodDecl.
class TMemoryPropertyDecl : public TMemoryQualified<ICIMPropertyDecl> {
public:
    // The value gives the type, array-ness and default; it must have a type
    // (TKSVException kInvalidParameter otherwise).
    TMemoryPropertyDecl(const std::string& name, const TCIMValue& value);

    void Validate(TContextMap context) const override;

    const std::string& GetName() const override { return fName; }
    const TCIMValue& GetDefaultValue() const override { return fDefault; }
    // Keeps the declared type: the value is fitted to it (TKSVException kTypeMismatch).
    void SetDefaultValue(const TCIMValue& value) override;
    // The same, taking the value over when it fits as it is.
    void SetDefaultValue(TCIMValue&& value);
    unsigned int GetArraySize() const override { return fArraySize; }
    void SetArraySize(unsigned int size) override { fArraySize = size; }
    const std::string& GetReferenceClass() const override { return fReferenceClass; }
    void SetReferenceClass(const std::string& className) override { fReferenceClass = className; }
    const std::string& GetClassOrigin() const override { return fClassOrigin; }
    void SetClassOrigin(const std::string& className) override { fClassOrigin = className; }
    bool IsPropagated() const override { return fPropagated; }
    void SetPropagated(bool propagated) override { fPropagated = propagated; }
    bool IsKey() const override;

    // Every attribute, the default and the qualifiers alike; false for a
    // declaration of another kind.
    static bool AreSame(const ICIMPropertyDecl& one, const ICIMPropertyDecl& other);
    // True when the qualifier Static is true (a class-level value).
    bool IsStatic() const;
    // Shares what this declaration holds alike with the other.
    void ShareWith(const TMemoryPropertyDecl& other) { ShareQualifiersOf(other); }

private:
    // The small members last, sharing one word: there is one declaration for every property.
    std::string fName;
    TCIMValue fDefault;
    std::string fReferenceClass;
    std::string fClassOrigin;
    unsigned int fArraySize;
    bool fPropagated;
};

} // namespace NQOVKSV20
