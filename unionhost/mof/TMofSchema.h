#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/TCIMValue.h"
#include "unionhost/mof/TMofDiagnostics.h"
#include "unionhost/mof/TMofName.h"
#include "unionhost/mof/TMofValue.h"

namespace NQOVKSV20 {

// What a compile knows: the declarations as parsed, the values and flavors
// the resolver gives them, and each class's members with the inherited ones.
// Inherited members and qualifiers point to their declarations (TUse), so a
// deep hierarchy costs pointers rather than copies.
struct TMofSchema {
    typedef TCIMValue::ECIMType EType;

    // A literal as written; its type is known only where it is used.
    struct TLiteral {
        enum EKind { kNone, kNull, kString, kChar16, kInteger, kReal, kBoolean, kAlias, kArray };
        EKind fKind = kNone;
        std::string fText; // decoded string, decimal digits with sign, "true"/"false", alias name
        std::vector<TLiteral> fElements;
        TMofPosition fWhere;
    };

    static constexpr unsigned int kNoDecl = ~0U;
    static constexpr unsigned int kNoLiteral = ~0U;

    // Flavor bits of ICIMQualifierDecl::EFlavor (they fit a byte). What the
    // writer reads comes first, in as few cache lines as it can: the model
    // is cold by then. Every byte counts: there are some fifty thousand.
    struct TQualifier {
        TQualifier() : fValid(false), fConverted(false), fTrue(false) {}

        TMofName fName; // the declaration's spelling once resolved
        TMofValue fValue;
        unsigned int fDecl = kNoDecl; // the index of its declaration once resolved
        unsigned char fFlavor = 0;
        // Flavors written after a colon, and those they switch off
        // (Restricted, DisableOverride).
        unsigned char fFlavorSet = 0;
        unsigned char fFlavorCleared = 0;
        bool fValid : 1;
        bool fConverted : 1; // by the parser, which knew the declaration
        bool fTrue : 1;      // written without a value or as true, as Association may be
        // The value as written, for the resolver (see Literal), where the
        // parser could not convert it (its declaration came later, or it may
        // not fit); kNoLiteral when only the name is given or when fValue
        // holds it already.
        unsigned int fLiteral = kNoLiteral;
        TMofPosition fWhere;
    };

    // A list in one of the schema's pools; its elements may be changed
    // through it (the resolver fills in their values).
    template <class T> struct TList {
        T* fBegin = nullptr;
        T* fEnd = nullptr;
        T* begin() const { return fBegin; }
        T* end() const { return fEnd; }
        std::size_t size() const { return static_cast<std::size_t>(fEnd - fBegin); }
        bool empty() const { return fBegin == fEnd; }
        T& operator[](std::size_t index) const { return fBegin[index]; }
    };

    // Where lists of one kind live, as long as the schema: in large blocks,
    // each list in one, in the order parsed, rather than an allocation a
    // list. A list is made in place (Open, Add each, Close), one at a time;
    // one abandoned by a syntax error is left behind, unused.
    template <class T> class TPool {
    public:
        // Not copied: a copy's last block would be this one's.
        TPool() = default;
        TPool(const TPool&) = delete;
        TPool& operator=(const TPool&) = delete;
        void Open() { fOpen = fLast == nullptr ? 0 : fLast->size(); }
        T& Add()
        {
            MakeRoom();
            return fLast->emplace_back();
        }
        T& Add(T&& element)
        {
            MakeRoom();
            return fLast->emplace_back(std::move(element));
        }
        TList<T> Close()
        {
            if (fLast == nullptr) {
                return TList<T>();
            }
            return TList<T>{fLast->data() + fOpen, fLast->data() + fLast->size()};
        }

    private:
        void MakeRoom()
        {
            if (fLast == nullptr || fLast->size() == fLast->capacity()) {
                NewBlock();
            }
        }
        // Within its capacity a block's elements stay where they are; the
        // open list moves to the new block whole.
        void NewBlock()
        {
            const std::size_t open = fLast == nullptr ? 0 : fLast->size() - fOpen;
            std::vector<T>* const full = fLast;
            fLast = &fBlocks.emplace_back();
            fLast->reserve(std::max(kBlock, 2 * open));
            if (open != 0) {
                std::move(full->end() - static_cast<std::ptrdiff_t>(open), full->end(), std::back_inserter(*fLast));
            }
            fOpen = 0;
        }

        static constexpr std::size_t kBlock = 1024;
        std::deque<std::vector<T>> fBlocks; // which stay where they are as more are added
        std::vector<T>* fLast = nullptr;    // the last of them, which every Add reads
        std::size_t fOpen = 0;              // where the open list starts in the last block
    };

    // Where the names of classes, members and qualifiers and the texts of
    // values live, as long as the schema: dense in the order parsed, which
    // the resolver and writer read them in, and in a few large blocks rather
    // than an allocation a text (freeing those was a good part of freeing
    // the model).
    class TNames {
    public:
        TMofName Add(std::string_view text)
        {
            if (text.empty()) {
                return TMofName();
            }
            char* at = Room(text.size());
            std::copy(text.begin(), text.end(), at);
            return TMofName(std::string_view(at, text.size()));
        }
        // An array's texts packed as a value packs them.
        std::string_view Packed(const std::vector<std::string_view>& texts)
        {
            const std::size_t size = TCIMValue::PackedSize(texts);
            char* at = Room(size);
            TCIMValue::PackInto(texts, at);
            return std::string_view(at, size);
        }
        // The same from texts that lie one after another in chars, each ending at its entry of ends.
        std::string_view Packed(std::string_view chars, const std::vector<std::size_t>& ends)
        {
            const std::size_t size = TCIMValue::PackedSize(ends.size(), chars.size());
            char* at = Room(size);
            TCIMValue::PackInto(chars, ends, at);
            return std::string_view(at, size);
        }

    private:
        char* Room(std::size_t size)
        {
            if (fLeft < size) {
                NewBlock(size);
            }
            char* at = fFree;
            fFree += size;
            fLeft -= size;
            return at;
        }
        void NewBlock(std::size_t size)
        {
            const std::size_t bytes = std::max(kBlock, size);
            fBlocks.emplace_back(new char[bytes]);
            fFree = fBlocks.back().get();
            fLeft = bytes;
        }

        static constexpr std::size_t kBlock = 64 * 1024;
        std::vector<std::unique_ptr<char[]>> fBlocks;
        char* fFree = nullptr;
        std::size_t fLeft = 0;
    };

    typedef TList<TQualifier> TQualifierList;
    typedef TPool<TQualifier> TQualifierPool;

    struct TQualifierDecl {
        TMofName fName;
        EType fType = EType::kNull;
        bool fArray = false;
        unsigned int fArraySize = 0;
        TLiteral fDefault;
        unsigned int fScope = 0;
        unsigned int fFlavor = 0;
        TMofPosition fWhere;
        TMofValue fValue;
    };

    // What the resolver asks of an inherited qualifier is here, not in the
    // qualifier, which is cold by the time its subclasses are resolved.
    struct TQualifierUse {
        const TQualifier* fQualifier;
        unsigned int fDecl; // the qualifier's: one declaration, one name
        bool fPropagated;
        bool fToSubclass;
        bool fOverridable;
    };

    // A list in one of the resolver's pools (TListPool), read only.
    template <class TItem> using TPoolList = TList<const TItem>;

    // Where the resolver's lists live, as long as the schema: in large
    // blocks, each list in one, rather than an allocation a list. A list is
    // made in place: Open gives room for as many items as it may have,
    // Close keeps those written, one list at a time.
    template <class TItem> class TListPool {
    public:
        TItem* Open(std::size_t most)
        {
            if (most == 0 && fBlocks.empty()) {
                return nullptr;
            }
            if (fBlocks.empty() || fSize - fUsed < most) {
                fSize = std::max(kBlock, most);
                fBlocks.emplace_back(static_cast<TItem*>(::operator new(fSize * sizeof(TItem))));
                fUsed = 0;
            }
            return fBlocks.back().get() + fUsed;
        }
        TPoolList<TItem> Close(const TItem* end)
        {
            if (fBlocks.empty()) {
                return TPoolList<TItem>();
            }
            const TItem* begin = fBlocks.back().get() + fUsed;
            if (end == begin) {
                return TPoolList<TItem>();
            }
            fUsed = static_cast<std::size_t>(end - fBlocks.back().get());
            return TPoolList<TItem>{begin, end};
        }

    private:
        // Items are written whole before they are read: a block is raw
        // memory, not made item by item first (that was a pass over it).
        static_assert(std::is_trivially_copyable<TItem>::value && std::is_trivially_destructible<TItem>::value,
                      "pool items are raw memory written by assignment");
        struct TFree {
            void operator()(TItem* block) const { ::operator delete(block); }
        };
        static constexpr std::size_t kBlock = 4096;
        std::vector<std::unique_ptr<TItem, TFree>> fBlocks;
        std::size_t fUsed = 0;
        std::size_t fSize = 0;
    };

    typedef TPoolList<TQualifierUse> TQualifierUses;

    // A property, a reference or a method's parameter.
    // Written fields first, as in TQualifier; two cache lines.
    struct TProperty {
        TMofName fName;
        EType fType = EType::kNull;
        bool fArray = false;
        unsigned int fArraySize = 0;
        unsigned int fIndex = 0;  // of a class's property: see fMembers
        TMofName fReferenceClass; // for kReference
        TMofValue fValue;
        TQualifierList fQualifiers;
        // The default as written where the parser could not convert it into
        // fValue (see TQualifier::fLiteral); kNoLiteral otherwise.
        unsigned int fDefault = kNoLiteral;
        TMofPosition fWhere;
        // Of a class's property, its name's hash without case
        // (TMofNoCaseName::THash), taken while the parser has the name at hand.
        std::size_t fNameHash = 0;
        // Where its type was written: in the same file as its name.
        TMofPosition TypeWhere() const { return TMofPosition{fWhere.fFile, fTypeLine, fTypeColumn}; }
        void SetTypeWhere(const TMofPosition& where)
        {
            fTypeLine = where.fLine;
            fTypeColumn = where.fColumn;
        }

    private:
        unsigned int fTypeLine = 0;
        unsigned int fTypeColumn = 0;
    };

    struct TMethod {
        TMofName fName;
        unsigned int fIndex = 0; // see fMembers
        EType fReturnType = EType::kNull;
        TQualifierList fQualifiers;
        TList<TProperty> fParameters;
        TMofPosition fWhere;
        std::size_t fNameHash = 0; // as TProperty's
    };

    // A member of a class as its file shows it. Every subclass below the
    // first shows an inherited member with the same qualifiers: they share the list.
    template <class TMember> struct TUse {
        const TMember* fMember;
        const TMofName* fClassOrigin;
        bool fPropagated;
        unsigned int fIndex; // the member's, here so that the writer need not read the member for it
        TQualifierUses fQualifiers;
        std::size_t fNameHash; // of the name without case: most names a lookup passes differ in it
    };

    struct TClass {
        TMofName fName;
        TMofName fSuperClass;
        // Their hashes without case, as TProperty's fNameHash.
        std::size_t fNameHash = 0;
        std::size_t fSuperHash = 0;
        TQualifierList fQualifiers;
        TList<TProperty> fProperties;
        TList<TMethod> fMethods;
        TMofPosition fWhere;
        TMofPosition fSuperWhere;
        // Filled by the resolver.
        TQualifierUses fUses;
        TPoolList<TUse<TProperty>> fAllProperties;
        TPoolList<TUse<TMethod>> fAllMethods;
        bool fAssociation = false;
        bool fIndication = false;
    };

    struct TPropertyValue {
        std::string fName;
        TLiteral fLiteral;
        TMofPosition fWhere;
        // Filled by the resolver.
        const TProperty* fProperty = nullptr;
        bool fConverted = false;
        TMofValue fValue; // a reference's paths in the untyped WBEM URI form
    };

    struct TInstance {
        std::string fClassName;
        std::string fAlias;
        TQualifierList fQualifiers;
        std::vector<TPropertyValue> fValues;
        TMofPosition fWhere;
        TMofPosition fAliasWhere;
    };

    TNames fNames;
    TQualifierPool fQualifiers;
    TPool<TProperty> fProperties; // of classes
    TPool<TProperty> fParameters; // of methods
    TPool<TMethod> fMethods;
    std::deque<TLiteral> fLiterals; // those the resolver converts: see TQualifier::fLiteral
    std::vector<TQualifierDecl> fQualifierDecls;
    std::vector<TClass> fClasses;
    std::vector<TInstance> fInstances;
    // The properties and methods of all classes, numbered from 0 as parsed.
    std::size_t fMembers = 0;
    // Filled by the resolver: the classes, superclasses first.
    std::vector<const TClass*> fOrder;
    TListPool<TQualifierUse> fUses;
    TListPool<TUse<TProperty>> fPropertyUses;
    TListPool<TUse<TMethod>> fMethodUses;

    // A literal kept for the resolver, or null.
    TLiteral* Literal(unsigned int literal) { return literal == kNoLiteral ? nullptr : &fLiterals[literal]; }
};

} // namespace NQOVKSV20
