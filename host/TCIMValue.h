#pragma once

#include <new>
#include <string>
#include <utility>
#include <vector>

#include <boost/range/iterator_range_core.hpp>

namespace NQOVKSV20 {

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
        static bool FromName(const std::string& name, ECIMType& type);

    private:
        ECIMType fType;
    };
    typedef TCIMType::ECIMType ECIMType;
    // The element texts, in place: a scalar keeps its one text without a
    // vector, which saves an allocation for most values of a schema.
    typedef boost::iterator_range<const std::string*> TElements;

    TCIMValue(); // null, no type
    TCIMValue(const TCIMValue& other);
    TCIMValue(TCIMValue&& other) noexcept : fType(other.fType), fArray(other.fArray), fNull(other.fNull)
    {
        Construct(std::move(other));
    }
    TCIMValue& operator=(const TCIMValue& other);
    TCIMValue& operator=(TCIMValue&& other) noexcept
    {
        if (this != &other) {
            Destroy();
            fType = other.fType;
            fArray = other.fArray;
            fNull = other.fNull;
            Construct(std::move(other));
        }
        return *this;
    }
    ~TCIMValue() { Destroy(); }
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
    static TCIMValue FromTextArray(ECIMType type, const std::vector<std::string>& texts);
    // Moves each text out; the vector keeps its room for the caller to reuse.
    static TCIMValue FromTextArray(ECIMType type, std::vector<std::string>&& texts);
    static TCIMValue Null(ECIMType type, bool isArray = false);

    TCIMType GetType() const { return TCIMType(fType); }
    bool IsArray() const { return fArray; }
    bool IsNull() const { return fNull; }
    // The element texts: one for a scalar, none for null.
    TElements GetElements() const;

    // Scalars only; an array or null throws TKSVException kTypeMismatch.
    operator std::string() const;
    operator unsigned long long() const;
    std::string ToString() const { return static_cast<std::string>(*this); }
    unsigned long long ToUInt64() const { return static_cast<unsigned long long>(*this); }
    bool ToBool() const;

    bool operator==(const TCIMValue& other) const;
    bool operator!=(const TCIMValue& other) const { return !(*this == other); }

private:
    typedef std::vector<std::string> TTexts;

    // Makes the member that fArray names, from other's when given.
    void Construct(const TCIMValue* other);
    // Values are moved at every step of a load: these stay inline.
    void Construct(TCIMValue&& other) noexcept
    {
        if (fArray) {
            new (&fTexts) TTexts(std::move(other.fTexts));
        } else {
            new (&fText) std::string(std::move(other.fText));
        }
    }
    void Destroy() noexcept
    {
        if (fArray) {
            fTexts.~TTexts();
        } else {
            fText.~basic_string();
        }
    }

    ECIMType fType;
    bool fArray;
    bool fNull;
    // fArray says which one lives here.
    union {
        std::string fText;
        TTexts fTexts;
    };
};

} // namespace NQOVKSV20
