/*
 * Gives a schema value its host form, element by element for an array, and reports a text too long
 * for the 32-bit size a value keeps.
 */
#include "unionhost/mof/TMofValue.h"

#include <string>
#include <vector>

#include "host/TKSVException.h"

namespace NQOVKSV20 {

void TMofValue::TooLong(std::size_t bytes)
{
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kTypeMismatch),
                        "a value of " + std::to_string(bytes) + " bytes is too long");
}

TCIMValue TMofValue::ToCIMValue() const
{
    if (fNull) {
        return TCIMValue::Null(GetType(), fArray);
    }
    if (!fArray) {
        return TCIMValue::FromText(GetType(), std::string(GetElement(0)));
    }
    // The list holds views into the packed text, so no element is copied to build it.
    std::vector<std::string_view> texts;
    for (std::size_t i = 0; i < GetElementCount(); ++i) {
        texts.push_back(GetElement(i));
    }
    return TCIMValue::FromTextViews(GetType(), texts);
}

} // namespace NQOVKSV20
