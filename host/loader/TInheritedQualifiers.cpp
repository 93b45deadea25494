/*
 * Compares the qualifiers a loader reads with an origin's list, one position at a time. Next
 * checks the name at the current position and HasText checks the value; neither moves the
 * position, which is left to Advance.
 */
#include "host/loader/TInheritedQualifiers.h"

#include <algorithm>

namespace NQOVKSV20 {

const ICIMQualifier* TInheritedQualifiers::Next(const std::string& name) const
{
    if (fOrigin == nullptr || fNext >= fOrigin->size()) {
        return nullptr;
    }
    const ICIMQualifier* next = (*fOrigin)[fNext].get();
    // Only this one position is tried, so a qualifier that is left out or reordered gives null.
    return next->GetName() == name ? next : nullptr;
}

void TInheritedQualifiers::PrefetchNextText() const
{
    if (fOrigin == nullptr || fNext >= fOrigin->size()) {
        return;
    }
    const TCIMValue& value = (*fOrigin)[fNext]->GetValue();
    if (!value.IsNull() && value.GetElementCount() > 0) {
        const std::string_view text = value.GetElement(0);
        // A text of 300 bytes is fetched only up to kTextBytes, 256.
        Prefetch(text.data(), std::min(text.size(), kTextBytes));
    }
}

bool TInheritedQualifiers::HasText(const ICIMQualifier& qualifier, TCIMValue::ECIMType type, std::string_view text)
{
    const TCIMValue& value = qualifier.GetValue();
    return value.GetType() == type && !value.IsArray() && !value.IsNull() && value.GetElement(0) == text;
}

bool TInheritedQualifiers::HasText(const ICIMQualifier& qualifier, TCIMValue::ECIMType type,
                                   const std::vector<std::string_view>& texts)
{
    const TCIMValue& value = qualifier.GetValue();
    // Equal counts keep GetElement(i) below within range.
    if (value.GetType() != type || !value.IsArray() || value.IsNull() || value.GetElementCount() != texts.size()) {
        return false;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (value.GetElement(i) != texts[i]) {
            return false;
        }
    }
    return true;
}

} // namespace NQOVKSV20
