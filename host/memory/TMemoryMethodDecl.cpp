/*
 * Keeps a method declaration with its return type, class origin, qualifiers and named parameters,
 * and lets equal declarations share storage. Parameters are held through their interface, so code
 * that needs the memory type casts each one back. A loader marks a declaration with the source it
 * was read from; while that mark still stands on the method and its parameters, another
 * declaration can take over the content instead of reading it again.
 */
#include "host/memory/TMemoryMethodDecl.h"

#include <boost/make_shared.hpp>

#include "host/TKSVException.h"
#include "host/memory/ExactCast.h"
#include "host/memory/TMemoryPropertyDecl.h"

namespace NQOVKSV20 {

TMemoryMethodDecl::TMemoryMethodDecl(const std::string& name, TCIMValue::TCIMType returnType)
    : fName(name), fReturnType(returnType), fPropagated(false)
{
    // No parameters exist yet, so this amounts to refusing an empty name.
    Validate(TContextMap());
}

void TMemoryMethodDecl::Validate(TContextMap context) const
{
    if (fName.empty()) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), "method without a name");
    }
    for (const auto& parameter : fParameters.Items()) {
        parameter->Validate(context);
    }
}

boost::shared_ptr<ICIMPropertyDecl> TMemoryMethodDecl::AllocateParameter(const std::string& name,
                                                                         const TCIMValue& prototype, TContextMap)
{
    Changed();
    const boost::shared_ptr<ICIMPropertyDecl> parameter = boost::make_shared<TMemoryPropertyDecl>(name, prototype);
    // Add refuses a name that is already taken, so the first parameter stays in place. Changed has
    // run by then, even though the list is as before.
    if (!fParameters.Add(parameter)) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kAlreadyExists),
                            "method " + fName + " has a parameter " + name + " already");
    }
    return parameter;
}

boost::shared_ptr<ICIMPropertyDecl> TMemoryMethodDecl::GetParameter(const std::string& name, TContextMap) const
{
    return fParameters.Find(name);
}

void TMemoryMethodDecl::EnumerateParameters(const boost::function<bool(boost::shared_ptr<ICIMPropertyDecl>)>& callback,
                                            TContextMap) const
{
    for (const auto& parameter : fParameters.Items()) {
        if (!callback(parameter)) {
            return;
        }
    }
}

bool TMemoryMethodDecl::AreSame(const ICIMMethodDecl& one, const ICIMMethodDecl& other)
{
    // Both sides must be exactly this type; a failed cast gives null and the answer is false
    // rather than an error.
    const TMemoryMethodDecl* a = ExactCast<const TMemoryMethodDecl>(&one);
    const TMemoryMethodDecl* b = ExactCast<const TMemoryMethodDecl>(&other);
    return a != nullptr && b != nullptr && a->fName == b->fName && a->fReturnType == b->fReturnType &&
           a->GetClassOrigin() == b->GetClassOrigin() && a->fPropagated == b->fPropagated && a->HasSameQualifiers(*b) &&
           a->fParameters.IsSameAs(b->fParameters, &TMemoryPropertyDecl::AreSame);
}

void TMemoryMethodDecl::ShareWith(const TMemoryMethodDecl& other)
{
    ShareQualifiersOf(other);
    // The handle is replaced only where the text is equal, so callers see no difference. It is
    // assigned directly because SetClassOrigin would count as a change.
    if (fClassOrigin != other.fClassOrigin && GetClassOrigin() == other.GetClassOrigin()) {
        fClassOrigin = other.fClassOrigin;
    }
    for (const auto& parameter : fParameters.Items()) {
        TMemoryPropertyDecl* own = ExactCast<TMemoryPropertyDecl>(parameter.get());
        // Parameters are paired by name, not position; one without a counterpart is left as it is.
        const TMemoryPropertyDecl* origin =
            ExactCast<const TMemoryPropertyDecl>(other.fParameters.Find(parameter->GetName()).get());
        if (own != nullptr && origin != nullptr) {
            own->ShareWith(*origin);
        }
    }
}

void TMemoryMethodDecl::SetReadFrom(const TSourceFingerprint& source)
{
    SetSource(source);
    for (const auto& parameter : fParameters.Items()) {
        if (TMemoryPropertyDecl* own = ExactCast<TMemoryPropertyDecl>(parameter.get())) {
            own->SetSource(source);
        }
    }
}

bool TMemoryMethodDecl::IsAsRead() const
{
    if (!GetSource().IsKnown()) {
        return false;
    }
    // One changed parameter is enough: with two parameters, the first still known and the second
    // edited, the answer is false although the method's own source is known.
    for (const auto& parameter : fParameters.Items()) {
        const TMemoryPropertyDecl* own = ExactCast<const TMemoryPropertyDecl>(parameter.get());
        if (own == nullptr || !own->GetSource().IsKnown()) {
            return false;
        }
    }
    return true;
}

// Name, return type, class origin and propagated flag are not taken over. The other must be a
// different object, since this method's parameters are cleared before the other's are copied.
void TMemoryMethodDecl::TakeContentOf(const TMemoryMethodDecl& other)
{
    TakeQualifiersOf(other);
    fParameters.Clear();
    for (const auto& parameter : other.fParameters.Items()) {
        // The cast throws std::bad_cast for a parameter of another kind, after the old parameters
        // are gone. CanTakeContentOf answers false in that case, so ask it first.
        const TMemoryPropertyDecl& origin = dynamic_cast<const TMemoryPropertyDecl&>(*parameter);
        const boost::shared_ptr<TMemoryPropertyDecl> own =
            boost::make_shared<TMemoryPropertyDecl>(origin.GetName(), origin.GetDefaultValue());
        own->RepeatOf(origin);
        fParameters.Add(own);
    }
    // Sharing pairs parameters by name, so it has to follow the loop that creates them.
    ShareWith(other);
    SetSource(other.GetSource());
}

} // namespace NQOVKSV20
