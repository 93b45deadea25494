#include "unionhost/mof/TMofValue.h"

#include <limits>
#include <string>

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

std::size_t TMofValue::PackedSize(const std::vector<std::string_view>& texts)
{
    if (texts.size() >= std::numeric_limits<TOffset>::max() / sizeof(TOffset)) {
        throw TooLong("an array of " + std::to_string(texts.size()) + " elements");
    }
    std::size_t chars = 0;
    for (const std::string_view text : texts) {
        chars += text.size();
    }
    const std::size_t size = (texts.size() + 1) * sizeof(TOffset) + chars;
    if (size > std::numeric_limits<TOffset>::max()) {
        throw TooLong("an array of " + std::to_string(chars) + " bytes");
    }
    return size;
}

void TMofValue::Pack(const std::vector<std::string_view>& texts, char* out)
{
    const std::size_t chars = (texts.size() + 1) * sizeof(TOffset);
    const TOffset count = static_cast<TOffset>(texts.size());
    std::memcpy(out, &count, sizeof count);
    TOffset end = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // An empty view may have no data at all, which memcpy must not be given.
        if (!texts[i].empty()) {
            std::memcpy(out + chars + end, texts[i].data(), texts[i].size());
        }
        end += static_cast<TOffset>(texts[i].size());
        std::memcpy(out + (i + 1) * sizeof(TOffset), &end, sizeof end);
    }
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
