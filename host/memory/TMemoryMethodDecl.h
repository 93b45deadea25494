#pragma once

#include <string>

#include "host/ICIMMethodDecl.h"
#include "host/memory/TMemoryPropertyDecl.h"
#include "host/memory/TMemoryQualified.h"
#include "host/memory/TNamedList.h"

namespace NQOVKSV20 {

// A method declared by a TMemoryClass; parameters are TMemoryPropertyDecls.
class TMemoryMethodDecl final : public TMemoryQualified<ICIMMethodDecl> {
public:
    TMemoryMethodDecl(const std::string& name, TCIMValue::TCIMType returnType);

    void Validate(TContextMap context) const override;

    const std::string& GetName() const override { return fName; }
    TCIMValue::TCIMType GetReturnType() const override { return fReturnType; }
    const std::string& GetClassOrigin() const override { return TMemoryPropertyDecl::TextOf(fClassOrigin); }
    void SetClassOrigin(const std::string& className) override
    {
        Changed();
        fClassOrigin = TMemoryPropertyDecl::MakeText(className);
    }
    // The declaring class's name, which it holds once for all its declarations.
    void SetClassOrigin(const TMemoryPropertyDecl::TText& className)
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
    boost::shared_ptr<ICIMPropertyDecl> AllocateParameter(const std::string& name, const TCIMValue& prototype,
                                                          TContextMap context) override;
    boost::shared_ptr<ICIMPropertyDecl> GetParameter(const std::string& name, TContextMap context) const override;
    void EnumerateParameters(const boost::function<bool(boost::shared_ptr<ICIMPropertyDecl>)>& callback,
                             TContextMap context) const override;

    // Every attribute, the qualifiers and the parameters alike; false for a
    // declaration of another kind.
    static bool AreSame(const ICIMMethodDecl& one, const ICIMMethodDecl& other);
    // Shares what this method and its parameters hold alike with the other's.
    void ShareWith(const TMemoryMethodDecl& other);
    // The text the method was read from, given to its parameters too, each
    // of which forgets it when changed; known only while none was.
    void SetReadFrom(const TSourceFingerprint& source);
    bool IsAsRead() const;
    // Whether the other's content is still as read (its parameters unchanged).
    bool CanTakeContentOf(const TMemoryMethodDecl& other) const { return other.IsAsRead(); }
    // For a loader that read the content (qualifiers and parameters) the
    // other's was read from: this method holds the same, with parameters of
    // its own alike to the other's.
    void TakeContentOf(const TMemoryMethodDecl& other);

private:
    std::string fName;
    TCIMValue::TCIMType fReturnType;
    TMemoryPropertyDecl::TText fClassOrigin;
    bool fPropagated;
    TNamedList<ICIMPropertyDecl> fParameters;
};

} // namespace NQOVKSV20
