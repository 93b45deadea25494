#include "unionhost/mof/TMofValue.h"

#include <limits>
#include <string>
#include <vector>

#include "host/TKSVException.h"

namespace NQOVKSV20 {

namespace {

TKSVException TooLong(const std::string& what)
{
    return TKSVException(TKSVStatusCode(TKSVStatusCode::kTypeMismatch), what + " is too long");
}

} // namespace

TMofValue TMofValue::Null(EType type, bool isArray)
{
    TMofValue value;
    value.fType = static_cast<unsigned char>(type);
    value.fArray = isArray;
    return value;
}

TMofValue TMofValue::Scalar(EType type, std::string_view text)
{
    if (text.size() > std::numeric_limits<TOffset>::max()) {
        throw TooLong("a value of " + std::to_string(text.size()) + " bytes");
    }
    TMofValue value = Null(type, false);
    value.fNull = false;
    value.fText = text.data();
    value.fSize = static_cast<TOffset>(text.size());
    return value;
}

TMofValue TMofValue::Array(EType type, std::string_view packed)
{
    TMofValue value = Scalar(type, packed);
    value.fArray = true;
    return value;
}

TCIMValue TMofValue::ToCIMValue() const
{
    if (fNull) {
        return TCIMValue::Null(GetType(), fArray);
    }
    if (!fArray) {
        return TCIMValue::FromText(GetType(), std::string(GetElement(0)));
    }
    std::vector<std::string_view> texts;
    for (std::size_t i = 0; i < GetElementCount(); ++i) {
        texts.push_back(GetElement(i));
    }
    return TCIMValue::FromTextViews(GetType(), texts);
}

} // namespace NQOVKSV20
