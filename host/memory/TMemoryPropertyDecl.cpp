/*
 * Keeps a property or parameter declaration small by pointing to constant defaults and texts that
 * many declarations can hold at once. A change replaces the pointer, not the value behind it, so
 * other holders are unaffected. The default's setters first drop the source fingerprint through
 * Changed(), while the sharing methods take over another declaration's pointers, either after
 * comparing contents or on the caller's word that they match.
 */
#include "host/memory/TMemoryPropertyDecl.h"

#include <utility>

#include <boost/make_shared.hpp>

#include "host/TKSVException.h"
#include "host/memory/ExactCast.h"
#include "host/memory/TMemoryTypeCheck.h"

namespace NQOVKSV20 {

namespace {

typedef boost::shared_ptr<const TCIMValue> TValuePtr;

// The null of a type and array-ness, shared by every declaration without a default.
TValuePtr NullOf(TCIMValue::ECIMType type, bool isArray)
{
    // The first index is the type and the second is 0 for a scalar or 1 for an array, so the null
    // array of type t is fValues[t][1]. The extra row makes room for kReference itself.
    static const struct TNulls {
        TCIMValue fValues[TCIMValue::TCIMType::kReference + 1][2];
        TNulls()
        {
            for (int t = 0; t <= TCIMValue::TCIMType::kReference; ++t) {
                fValues[t][0] = TCIMValue::Null(static_cast<TCIMValue::ECIMType>(t), false);
                fValues[t][1] = TCIMValue::Null(static_cast<TCIMValue::ECIMType>(t), true);
            }
        }
    } kNulls;
    // Points without owning: the table lives as long as the process.
    return TValuePtr(TValuePtr(), &kNulls.fValues[type][isArray ? 1 : 0]);
}

} // namespace

TMemoryPropertyDecl::TMemoryPropertyDecl(const std::string& name, const TCIMValue& value)
    : fName(name), fArraySize(0), fPropagated(false)
{
    // Must come before Validate, which dereferences fDefault.
    PutDefault(TCIMValue(value));
    Validate(TContextMap());
}

TMemoryPropertyDecl::TText TMemoryPropertyDecl::MakeText(const std::string& text)
{
    return text.empty() ? TText() : boost::make_shared<const std::string>(text);
}

const std::string& TMemoryPropertyDecl::TextOf(const TText& text)
{
    static const std::string kEmpty;
    return text ? *text : kEmpty;
}

void TMemoryPropertyDecl::PutDefault(TCIMValue&& value)
{
    const TCIMValue::ECIMType type = value.GetType();
    // The range test keeps NullOf from indexing outside its table; a null of a type beyond it gets
    // its own allocation.
    if (value.IsNull() && type >= TCIMValue::TCIMType::kNull && type <= TCIMValue::TCIMType::kReference) {
        fDefault = NullOf(type, value.IsArray());
    } else {
        fDefault = boost::make_shared<const TCIMValue>(std::move(value));
    }
}

void TMemoryPropertyDecl::Validate(TContextMap) const
{
    if (fName.empty()) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), "property without a name");
    }
    if (fDefault->GetType() == TCIMValue::TCIMType::kNull) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), "property " + fName + " without a type");
    }
}

void TMemoryPropertyDecl::SetDefaultValue(const TCIMValue& value)
{
    // Conform runs after this, so a value it rejects leaves the old default in place but the
    // fingerprint already cleared.
    Changed();
    PutDefault(TMemoryTypeCheck::Conform(*fDefault, value, "property", fName));
}

void TMemoryPropertyDecl::SetDefaultValue(TCIMValue&& value)
{
    Changed();
    PutDefault(TMemoryTypeCheck::Conform(*fDefault, std::move(value), "property", fName));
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
    const TMemoryPropertyDecl* a = ExactCast<const TMemoryPropertyDecl>(&one);
    const TMemoryPropertyDecl* b = ExactCast<const TMemoryPropertyDecl>(&other);
    // The default and the qualifiers, the costlier comparisons, come last; the source fingerprint
    // takes no part.
    return a != nullptr && b != nullptr && a->fName == b->fName && a->fArraySize == b->fArraySize &&
           a->fPropagated == b->fPropagated && a->GetReferenceClass() == b->GetReferenceClass() &&
           a->GetClassOrigin() == b->GetClassOrigin() && *a->fDefault == *b->fDefault && a->HasSameQualifiers(*b);
}

void TMemoryPropertyDecl::ShareWith(const TMemoryPropertyDecl& other)
{
    ShareQualifiersOf(other);
    // Equal pointers skip the deep comparison, and a pointer is taken over only for an equal
    // value, so what callers read stays the same.
    if (fDefault != other.fDefault && *fDefault == *other.fDefault) {
        fDefault = other.fDefault;
    }
    if (fReferenceClass != other.fReferenceClass && GetReferenceClass() == other.GetReferenceClass()) {
        fReferenceClass = other.fReferenceClass;
    }
    if (fClassOrigin != other.fClassOrigin && GetClassOrigin() == other.GetClassOrigin()) {
        fClassOrigin = other.fClassOrigin;
    }
}

// The name is not copied, so AreSame holds afterwards only if the two names already match.
void TMemoryPropertyDecl::RepeatOf(const TMemoryPropertyDecl& other)
{
    TakeQualifiersOf(other);
    fDefault = other.fDefault;
    fReferenceClass = other.fReferenceClass;
    fClassOrigin = other.fClassOrigin;
    fArraySize = other.fArraySize;
    fPropagated = other.fPropagated;
    // Has to follow TakeQualifiersOf, which clears the fingerprint.
    SetSource(other.GetSource());
}

bool TMemoryPropertyDecl::CanTakeContentOf(const TMemoryPropertyDecl& other) const
{
    return fDefault->GetType() == other.fDefault->GetType() && fDefault->IsArray() == other.fDefault->IsArray();
}

void TMemoryPropertyDecl::TakeContentOf(const TMemoryPropertyDecl& other)
{
    TakeQualifiersOf(other);
    fDefault = other.fDefault;
    // Qualifiers and default are already shared here, so this can only join equal reference class
    // and class origin texts.
    ShareWith(other);
    SetSource(other.GetSource());
}

} // namespace NQOVKSV20
