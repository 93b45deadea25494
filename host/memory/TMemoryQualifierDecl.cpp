/*
 * Refuses a malformed qualifier declaration at construction: the constructor ends in Validate,
 * which throws kInvalidParameter, so no object without a name or a type comes into being.
 */
#include "host/memory/TMemoryQualifierDecl.h"

#include "host/TKSVException.h"

namespace NQOVKSV20 {

TMemoryQualifierDecl::TMemoryQualifierDecl(const std::string& name, const TCIMValue& value, EScope scope,
                                           EFlavor flavor, unsigned int arraySize)
    : fName(name), fDefault(value), fScope(scope), fFlavor(flavor), fArraySize(arraySize)
{
    Validate(TContextMap());
}

void TMemoryQualifierDecl::Validate(TContextMap) const
{
    if (fName.empty()) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), "qualifier declaration without a name");
    }
    // A null default passes as long as it carries a type, since only kNull is refused.
    if (fDefault.GetType() == TCIMValue::TCIMType::kNull) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter),
                            "qualifier declaration " + fName + " without a type");
    }
}

} // namespace NQOVKSV20
