#pragma once

#include <string>
#include <utility>
#include <vector>

#include <boost/function.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "host/ICIMQualifier.h"
#include "host/ICIMQualifierDecl.h"
#include "host/memory/ExactCast.h"
#include "host/memory/TMemoryQualifier.h"
#include "host/memory/TNamedList.h"
#include "host/memory/TSourceFingerprint.h"

namespace NQOVKSV20 {

// The qualifiers of a property, parameter or method declaration, on top of
// its interface (which derives from ICIMNamedElement). Classes look
// qualifiers up their superclass chain and do not use it.
//
// The list may be shared with other declarations that hold the same
// qualifiers (a PROPAGATED copy and its origin, as a schema repeats them in
// every subclass): a change through one holder gives it a list of its own
// first, and the qualifiers in a shared list refuse a change in place.
template <class TInterface> class TMemoryQualified : public TInterface {
public:
    // Adds or replaces by name without case.
    void AddQualifier(boost::shared_ptr<ICIMQualifier> qualifier, TContextMap) override { Mutable().Put(qualifier); }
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
        return fQualifiers ? fQualifiers->Find(name) : boost::shared_ptr<ICIMQualifier>();
    }
    void EnumerateQualifiers(const boost::function<bool(boost::shared_ptr<ICIMQualifier>)>& callback,
                             TContextMap) const override
    {
        if (!fQualifiers) {
            return;
        }
        // The list stays alive even if the callback changes this holder's.
        const TListPtr list = fQualifiers;
        for (const auto& qualifier : list->Items()) {
            if (!callback(qualifier)) {
                return;
            }
        }
    }
    boost::shared_ptr<ICIMQualifier> GetQualifier(const std::string& name, bool& propagated, TContextMap) const override
    {
        const boost::shared_ptr<ICIMQualifier> qualifier = GetQualifier(name, TContextMap());
        propagated = qualifier && qualifier->IsPropagated();
        return qualifier;
    }

    // A loader's way in: the value moves into the new qualifier instead of
    // being copied (descriptions are long). Adds or replaces like AddQualifier.
    void TakeQualifier(const boost::shared_ptr<const ICIMQualifierDecl>& decl, TCIMValue&& value,
                       ICIMQualifierDecl::EFlavor flavor, bool propagated)
    {
        Mutable().Put(TMemoryQualifier::FromDecl(decl, std::move(value), flavor, propagated));
    }

    bool HasSameQualifiers(const TMemoryQualified& other) const
    {
        if (fQualifiers == other.fQualifiers) {
            return true;
        }
        return Items().size() == other.Items().size() &&
               (Items().empty() || fQualifiers->IsSameAs(*other.fQualifiers, &TMemoryQualifier::AreSame));
    }
    // Takes the other's list when it holds the same qualifiers; false, and
    // nothing changed, when it does not.
    bool ShareQualifiersOf(const TMemoryQualified& other)
    {
        if (fQualifiers == other.fQualifiers || !HasSameQualifiers(other)) {
            return fQualifiers == other.fQualifiers;
        }
        TakeQualifiersOf(other);
        return true;
    }
    bool SharesQualifiersWith(const TMemoryQualified& other) const
    {
        return fQualifiers && fQualifiers == other.fQualifiers;
    }
    bool IsSharingQualifiers() const { return fQualifiers && !fQualifiers.unique(); }
    // Asks the cache for the list, for a loader that is about to compare with it.
    void PrefetchQualifiers() const { __builtin_prefetch(fQualifiers.get()); }
    // The list's slots, once the list itself is in the cache.
    void PrefetchQualifierSlots() const
    {
        const auto& items = GetQualifierItems();
        if (!items.empty()) {
            __builtin_prefetch(items.data());
        }
    }
    // The qualifiers themselves, once the slots are in the cache.
    void PrefetchQualifierObjects() const
    {
        for (const auto& qualifier : GetQualifierItems()) {
            __builtin_prefetch(qualifier.get());
        }
    }
    // A loader's ways in, for a declaration it knows repeats another: the
    // other's list taken whole, or one of its qualifiers put in this one's.
    void TakeQualifiersOf(const TMemoryQualified& other)
    {
        for (const auto& qualifier : other.GetQualifierItems()) {
            MarkShared(qualifier);
        }
        fQualifiers = other.fQualifiers;
        fSource = TSourceFingerprint();
    }
    void PutSharedQualifier(const boost::shared_ptr<ICIMQualifier>& qualifier)
    {
        MarkShared(qualifier);
        Mutable().Put(qualifier);
    }
    const std::vector<boost::shared_ptr<ICIMQualifier>>& GetQualifierItems() const
    {
        static const std::vector<boost::shared_ptr<ICIMQualifier>> kNone;
        return fQualifiers ? fQualifiers->Items() : kNone;
    }

    // The text this declaration's content was read from; none once it changed since.
    const TSourceFingerprint& GetSource() const { return fSource; }
    void SetSource(const TSourceFingerprint& source) { fSource = source; }

protected:
    void Changed() { fSource = TSourceFingerprint(); }
    bool HasTrueQualifier(const std::string& name) const
    {
        return TMemoryQualifier::IsTrue(GetQualifier(name, TContextMap()));
    }

private:
    typedef TNamedList<ICIMQualifier> TList;
    typedef boost::shared_ptr<TList> TListPtr;

    const std::vector<boost::shared_ptr<ICIMQualifier>>& Items() const { return GetQualifierItems(); }
    static void MarkShared(const boost::shared_ptr<ICIMQualifier>& qualifier)
    {
        if (TMemoryQualifier* memory = ExactCast<TMemoryQualifier>(qualifier.get())) {
            memory->SetShared();
        }
    }
    TListPtr Own() const { return fQualifiers ? boost::make_shared<TList>(*fQualifiers) : TListPtr(); }
    // The list to change: this holder's own, copied first when shared.
    TList& Mutable()
    {
        Changed();
        if (!fQualifiers) {
            fQualifiers = boost::make_shared<TList>();
        } else if (!fQualifiers.unique()) {
            fQualifiers = Own();
        }
        return *fQualifiers;
    }

    // Null while there is no qualifier.
    TListPtr fQualifiers;
    TSourceFingerprint fSource;
};

} // namespace NQOVKSV20
