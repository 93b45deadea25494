#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/iterator/iterator_facade.hpp>
#include <boost/range/iterator_range_core.hpp>

namespace NQOVKSV20 {

class TCIMReference;

// A typed CIM value: null, a scalar or an array. Elements are kept as their
// canonical CIM-XML text, so a value read from a file is written back as read.
class TCIMValue {
public:
    class TCIMType {
    public:
        // Code 8 is the unsigned 64-bit integer, wide enough for an address.
        enum ECIMType {
            kNull = 0,
            kBoolean = 1,
            kUint8 = 2,
            kSint8 = 3,
            kUint16 = 4,
            kSint16 = 5,
            kUint32 = 6,
            kSint32 = 7,
            kUint64 = 8,
            kSint64 = 9,
            kReal32 = 10,
            kReal64 = 11,
            kChar16 = 12,
            kString = 13,
            kDatetime = 14,
            kReference = 15,
        };

        TCIMType(ECIMType type = kNull) : fType(type) {}
        operator ECIMType() const { return fType; }

        // The CIM-XML name ("uint64", "reference"...); "" for kNull.
        const char* GetName() const;
        // Parses a CIM-XML TYPE name; false when it names no type.
        static bool FromName(std::string_view name, ECIMType& type);

    private:
        ECIMType fType;
    };
    typedef TCIMType::ECIMType ECIMType;
    class TElementIterator;
    // The element texts, in order.
    typedef boost::iterator_range<TElementIterator> TElements;

    TCIMValue(); // null, no type
    TCIMValue(const TCIMValue& other) = default;
    TCIMValue& operator=(const TCIMValue& other) = default;
    // A moved-from value is null and has no type.
    TCIMValue(TCIMValue&& other) noexcept
        : fType(other.fType), fArray(other.fArray), fNull(other.fNull), fText(std::move(other.fText))
    {
        other.Clear();
    }
    TCIMValue& operator=(TCIMValue&& other) noexcept
    {
        if (this != &other) {
            fType = other.fType;
            fArray = other.fArray;
            fNull = other.fNull;
            fText = std::move(other.fText);
            other.Clear();
        }
        return *this;
    }

    TCIMValue(bool value);
    TCIMValue(unsigned long long value);
    TCIMValue(long long value);
    TCIMValue(double value);
    TCIMValue(const std::string& value);
    TCIMValue(std::string&& value);
    TCIMValue(const char* value);

    // Checks each element against the type (range, syntax) and throws
    // TKSVException kTypeMismatch naming the text when one does not fit.
    // Text that is kept as written (strings, references...) is moved from an rvalue.
    static TCIMValue FromText(ECIMType type, const std::string& text);
    static TCIMValue FromText(ECIMType type, std::string&& text);
    // The text FromText would keep, checked as it checks it (throwing
    // alike), without making a value: for those who keep texts elsewhere.
    static std::string CanonicalText(ECIMType type, const std::string& text);
    static TCIMValue FromTextArray(ECIMType type, const std::vector<std::string>& texts);
    // The same from texts that live elsewhere: a loader's buffer, say.
    static TCIMValue FromTextViews(ECIMType type, const std::vector<std::string_view>& texts);
    static TCIMValue Null(ECIMType type, bool isArray = false);
    // A reference to the path, its canonical text taken as it is: a path is
    // valid by construction, and reading it back at every level of a nested
    // path would cost as many passes as there are levels.
    static TCIMValue FromPath(const TCIMReference& path);
    // An array's texts as a value packs them (see Pack), for those who keep
    // them elsewhere: the bytes they take (throwing TKSVException
    // kTypeMismatch where they do not fit 32-bit offsets), and the packing
    // into that many bytes at out.
    static std::size_t PackedSize(const std::vector<std::string_view>& texts);
    static void PackInto(const std::vector<std::string_view>& texts, char* out);
    // The same for texts that lie one after another in chars, each ending
    // at its entry of ends.
    static std::size_t PackedSize(std::size_t count, std::size_t chars);
    static void PackInto(std::string_view chars, const std::vector<std::size_t>& ends, char* out);

    TCIMType GetType() const { return TCIMType(fType); }
    bool IsArray() const { return fArray; }
    bool IsNull() const { return fNull; }
    // The element texts: one for a scalar, none for null.
    TElements GetElements() const;
    std::size_t GetElementCount() const;
    // The text of element index < GetElementCount().
    std::string_view GetElement(std::size_t index) const
    {
        if (!fArray) {
            return fText;
        }
        const std::size_t start = index == 0 ? 0 : Offset(index);
        return std::string_view(fText.data() + CharsAt() + start, Offset(index + 1) - start);
    }

    // Scalars only; an array or null throws TKSVException kTypeMismatch.
    operator std::string() const;
    operator unsigned long long() const;
    std::string ToString() const { return static_cast<std::string>(*this); }
    unsigned long long ToUInt64() const { return static_cast<unsigned long long>(*this); }
    bool ToBool() const;

    bool operator==(const TCIMValue& other) const;
    bool operator!=(const TCIMValue& other) const { return !(*this == other); }

private:
    // An array's texts are packed into fText, one allocation for them all:
    // their count, the end of each text, then the texts one after another.
    typedef std::uint32_t TOffset;
    TOffset Offset(std::size_t slot) const
    {
        TOffset offset;
        std::memcpy(&offset, fText.data() + slot * sizeof(TOffset), sizeof offset);
        return offset;
    }
    std::size_t CharsAt() const { return (Offset(0) + 1) * sizeof(TOffset); }
    void Clear() noexcept
    {
        fType = TCIMType::kNull;
        fArray = false;
        fNull = true;
        fText.clear();
    }
    static std::string Pack(const std::vector<std::string_view>& texts);

    ECIMType fType;
    bool fArray;
    bool fNull;
    std::string fText;
};

class TCIMValue::TElementIterator
    : public boost::iterator_facade<TElementIterator, const std::string_view, boost::random_access_traversal_tag,
                                    std::string_view> {
public:
    TElementIterator() : fValue(nullptr), fIndex(0) {}
    TElementIterator(const TCIMValue& value, std::size_t index) : fValue(&value), fIndex(index) {}

private:
    friend class boost::iterator_core_access;
    std::string_view dereference() const { return fValue->GetElement(fIndex); }
    bool equal(const TElementIterator& other) const { return fIndex == other.fIndex; }
    void increment() { ++fIndex; }
    void decrement() { --fIndex; }
    void advance(std::ptrdiff_t n) { fIndex += n; }
    std::ptrdiff_t distance_to(const TElementIterator& other) const
    {
        return static_cast<std::ptrdiff_t>(other.fIndex) - static_cast<std::ptrdiff_t>(fIndex);
    }

    const TCIMValue* fValue;
    std::size_t fIndex;
};

} // namespace NQOVKSV20
