#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "host/TCIMValue.h"

namespace NQOVKSV20 {

// A value of the schema: its type, whether it is an array or null, and a
// view of its text in the schema's text store (TMofSchema::TNames), which
// keeps it as long as the schema. Copying one copies sixteen bytes, and
// freeing the schema frees no value one by one. An array's texts are packed
// as TCIMValue packs them: their count, the end of each, then the texts.
class TMofValue {
public:
    typedef TCIMValue::ECIMType EType;

    TMofValue() : fArray(false), fNull(true) {} // null, no type
    // Inline: the parser and resolver make one for nearly every qualifier and property.
    static TMofValue Null(EType type, bool isArray = false)
    {
        TMofValue value;
        value.fType = static_cast<unsigned char>(type);
        value.fArray = isArray;
        return value;
    }
    // The texts must outlive the value.
    static TMofValue Scalar(EType type, std::string_view text)
    {
        if (text.size() > kMostBytes) {
            TooLong(text.size());
        }
        TMofValue value = Null(type, false);
        value.fNull = false;
        value.fText = text.data();
        value.fSize = static_cast<TOffset>(text.size());
        return value;
    }
    // Texts packed by TCIMValue::PackInto.
    static TMofValue Array(EType type, std::string_view packed)
    {
        TMofValue value = Scalar(type, packed);
        value.fArray = true;
        return value;
    }

    EType GetType() const { return static_cast<EType>(fType); }
    bool IsArray() const { return fArray; }
    bool IsNull() const { return fNull; }
    // One for a scalar, none for null.
    std::size_t GetElementCount() const
    {
        if (fNull) {
            return 0;
        }
        return fArray ? Offset(0) : 1;
    }
    // The text of element index < GetElementCount().
    std::string_view GetElement(std::size_t index) const
    {
        if (!fArray) {
            return std::string_view(fText, fSize);
        }
        const std::size_t start = index == 0 ? 0 : Offset(index);
        return std::string_view(fText + CharsAt() + start, Offset(index + 1) - start);
    }

    // As a host value, for the paths made of instances' keys.
    TCIMValue ToCIMValue() const;

    // Equal types and texts: equal texts pack the same way.
    bool operator==(const TMofValue& other) const
    {
        return fType == other.fType && fArray == other.fArray && fNull == other.fNull && fSize == other.fSize &&
               (fSize == 0 || std::memcmp(fText, other.fText, fSize) == 0);
    }
    bool operator!=(const TMofValue& other) const { return !(*this == other); }

private:
    typedef std::uint32_t TOffset;
    static constexpr std::size_t kMostBytes = ~TOffset(0);
    // Throws TKSVException kTypeMismatch.
    [[noreturn]] static void TooLong(std::size_t bytes);
    TOffset Offset(std::size_t slot) const
    {
        TOffset offset;
        std::memcpy(&offset, fText + slot * sizeof(TOffset), sizeof offset);
        return offset;
    }
    std::size_t CharsAt() const { return (Offset(0) + 1) * sizeof(TOffset); }

    const char* fText = nullptr;
    TOffset fSize = 0;
    unsigned char fType = TCIMValue::TCIMType::kNull;
    bool fArray : 1;
    bool fNull : 1;
};

} // namespace NQOVKSV20
