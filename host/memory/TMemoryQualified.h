#pragma once

#include <string>
#include <utility>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "host/ICIMQualifier.h"
#include "host/ICIMQualifierDecl.h"
#include "host/memory/TMemoryQualifier.h"
#include "host/memory/TNamedList.h"

namespace NQOVKSV20 {

// The qualifiers of a property, parameter or method declaration, on top of
// its interface (which derives from ICIMNamedElement). Classes look
// qualifiers up their superclass chain and do not use it.
template <class TInterface> class TMemoryQualified : public TInterface {
public:
    // Adds or replaces by name without case.
    void AddQualifier(boost::shared_ptr<ICIMQualifier> qualifier, TContextMap) override { fQualifiers.Put(qualifier); }
    boost::shared_ptr<ICIMQualifier> AllocateQualifier(boost::shared_ptr<const ICIMQualifierDecl> decl,
                                                       const TCIMValue& value, TContextMap) const override
    {
        return TMemoryQualifier::FromDecl(decl, value, decl->GetFlavor());
    }
    boost::shared_ptr<ICIMQualifier> AllocateQualifier(boost::shared_ptr<const ICIMQualifierDecl> decl,
                                                       const TCIMValue& value, ICIMQualifierDecl::EFlavor flavor,
                                                       TContextMap) const override
    {
        return TMemoryQualifier::FromDecl(decl, value, flavor);
    }
    boost::shared_ptr<ICIMQualifier> GetQualifier(const std::string& name, TContextMap) const override
    {
        return fQualifiers.Find(name);
    }
    void EnumerateQualifiers(const boost::function<bool(boost::shared_ptr<ICIMQualifier>)>& callback,
                             TContextMap) const override
    {
        for (const auto& qualifier : fQualifiers.Items()) {
            if (!callback(qualifier)) {
                return;
            }
        }
    }
    boost::shared_ptr<ICIMQualifier> GetQualifier(const std::string& name, bool& propagated, TContextMap) const override
    {
        const boost::shared_ptr<ICIMQualifier> qualifier = fQualifiers.Find(name);
        propagated = qualifier && qualifier->IsPropagated();
        return qualifier;
    }

    // A loader's way in: the value moves into the new qualifier instead of
    // being copied (descriptions are long). Adds or replaces like AddQualifier.
    void TakeQualifier(const boost::shared_ptr<const ICIMQualifierDecl>& decl, TCIMValue&& value,
                       ICIMQualifierDecl::EFlavor flavor, bool propagated)
    {
        fQualifiers.Put(TMemoryQualifier::FromDecl(decl, std::move(value), flavor, propagated));
    }

    bool HasSameQualifiers(const TMemoryQualified& other) const
    {
        return fQualifiers.IsSameAs(other.fQualifiers, &TMemoryQualifier::AreSame);
    }

protected:
    bool HasTrueQualifier(const std::string& name) const { return TMemoryQualifier::IsTrue(fQualifiers.Find(name)); }

private:
    TNamedList<ICIMQualifier> fQualifiers;
};

} // namespace NQOVKSV20
