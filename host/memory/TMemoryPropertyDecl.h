#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "host/ICIMPropertyDecl.h"
#include "host/memory/TMemoryQualified.h"
#include "host/memory/TNamedList.h"

namespace NQOVKSV20 {

// A property declared by a TMemoryClass, or a parameter of a TMemoryMethodDecl.
class TMemoryPropertyDecl final : public TMemoryQualified<ICIMPropertyDecl> {
public:
    // The value gives the type, array-ness and default; it must have a type
    // (TKSVException kInvalidParameter otherwise).
    TMemoryPropertyDecl(const std::string& name, const TCIMValue& value);

    void Validate(TContextMap context) const override;

    // A text that declarations share; empty pointer for "".
    typedef boost::shared_ptr<const std::string> TText;
    static TText MakeText(const std::string& text);
    static const std::string& TextOf(const TText& text);

    const std::string& GetName() const override { return fName; }
    const TCIMValue& GetDefaultValue() const override { return *fDefault; }
    // Keeps the declared type: the value is fitted to it (TKSVException kTypeMismatch).
    void SetDefaultValue(const TCIMValue& value) override;
    // The same, taking the value over when it fits as it is.
    void SetDefaultValue(TCIMValue&& value);
    unsigned int GetArraySize() const override { return fArraySize; }
    void SetArraySize(unsigned int size) override
    {
        Changed();
        fArraySize = size;
    }
    const std::string& GetReferenceClass() const override { return TextOf(fReferenceClass); }
    void SetReferenceClass(const std::string& className) override
    {
        Changed();
        fReferenceClass = MakeText(className);
    }
    const std::string& GetClassOrigin() const override { return TextOf(fClassOrigin); }
    void SetClassOrigin(const std::string& className) override
    {
        Changed();
        fClassOrigin = MakeText(className);
    }
    // The declaring class's name, which it holds once for all its declarations.
    void SetClassOrigin(const TText& className)
    {
        Changed();
        fClassOrigin = className;
    }
    bool IsPropagated() const override { return fPropagated; }
    void SetPropagated(bool propagated) override
    {
        Changed();
        fPropagated = propagated;
    }
    bool IsKey() const override;

    // Every attribute, the default and the qualifiers alike; false for a
    // declaration of another kind.
    static bool AreSame(const ICIMPropertyDecl& one, const ICIMPropertyDecl& other);
    // True when the qualifier Static is true (a class-level value).
    bool IsStatic() const;
    // Shares what this declaration holds alike with the other.
    void ShareWith(const TMemoryPropertyDecl& other);
    // For a loader that read the text the other was read from: this
    // declaration becomes the same as the other, sharing all it holds.
    void RepeatOf(const TMemoryPropertyDecl& other);
    // The same for the content alone (qualifiers and default), which means
    // the same only for a declaration of the other's type.
    bool CanTakeContentOf(const TMemoryPropertyDecl& other) const;
    void TakeContentOf(const TMemoryPropertyDecl& other);
    // The other's class origin, which the caller knows is this one's too.
    void ShareClassOriginOf(const TMemoryPropertyDecl& other) { fClassOrigin = other.fClassOrigin; }

private:
    typedef boost::shared_ptr<const TCIMValue> TValuePtr;

    void PutDefault(TCIMValue&& value);

    // There is one declaration for every property and parameter: what
    // repeats is pointed to, and the small members share the last word.
    std::string fName;
    // Nulls (most defaults) point to one static null of each type.
    TValuePtr fDefault;
    TText fReferenceClass;
    TText fClassOrigin;
    unsigned int fArraySize;
    bool fPropagated;
};

} // namespace NQOVKSV20
