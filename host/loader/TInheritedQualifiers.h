#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/ICIMQualifier.h"
#include "host/TCIMValue.h"

namespace NQOVKSV20 {

// Follows, while a loader reads a declaration that repeats an inherited one
// (PROPAGATED), the qualifiers of the declaration it repeats: as long as each
// qualifier read is the origin's next one, nothing new is made, and the
// declaration ends up holding the origin's qualifiers.
class TInheritedQualifiers {
public:
    typedef std::vector<boost::shared_ptr<ICIMQualifier>> TList;

    // Null: nothing to follow.
    // The origin's qualifiers were made long before and are mostly out of
    // the cache: asked for now, they arrive while expat reads on.
    void Follow(const TList* origin)
    {
        fOrigin = origin;
        fNext = 0;
        if (origin != nullptr) {
            for (const auto& qualifier : *origin) {
                Prefetch(qualifier.get(), kObjectBytes);
            }
        }
    }
    // The same for the next qualifier's text, when a qualifier begins.
    void PrefetchNextText() const;
    bool IsFollowing() const { return fOrigin != nullptr; }
    // The origin's next qualifier when it has that name; else null.
    const ICIMQualifier* Next(const std::string& name) const;
    // Whether a value read as text (or texts) is the value of that qualifier,
    // which has the type read.
    static bool HasText(const ICIMQualifier& qualifier, TCIMValue::ECIMType type, std::string_view text);
    static bool HasText(const ICIMQualifier& qualifier, TCIMValue::ECIMType type,
                        const std::vector<std::string_view>& texts);
    void Advance() { ++fNext; }
    // True when the whole of the origin's list came again, in order.
    bool IsWhole() const { return fOrigin != nullptr && fNext == fOrigin->size(); }
    // The origin's qualifiers that came again so far, which the declaration is to hold.
    TList::const_iterator Begin() const { return fOrigin->begin(); }
    TList::const_iterator End() const { return fOrigin->begin() + static_cast<std::ptrdiff_t>(fNext); }
    void Stop() { fOrigin = nullptr; }

private:
    static constexpr std::size_t kLine = 64;
    static constexpr std::size_t kObjectBytes = 2 * kLine;
    static constexpr std::size_t kTextBytes = 4 * kLine;

    static void Prefetch(const void* data, std::size_t bytes)
    {
        for (std::size_t offset = 0; offset < bytes; offset += kLine) {
            __builtin_prefetch(static_cast<const char*>(data) + offset);
        }
    }

    const TList* fOrigin = nullptr;
    std::size_t fNext = 0;
};

} // namespace NQOVKSV20
