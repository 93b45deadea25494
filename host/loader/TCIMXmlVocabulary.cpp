/*
 * Maps CIM-XML tag names to element codes and back, and decides which element may stand inside
 * which. One constant table holds a row per element, with a bit mask of its permitted parents. Two
 * indexes are built from that table on first use and only read afterwards: one by element, for
 * getting a name back, and one by parent, for the lookup that also checks placement. A lookup
 * without a parent scans the table itself. A failed lookup gives kUnknown, so callers test for
 * that value instead of catching an error.
 */
#include "host/loader/TCIMXmlVocabulary.h"

#include <cstddef>
#include <cstdint>

namespace NQOVKSV20 {

namespace {

typedef TCIMXmlVocabulary V;
// One bit per element. The enumeration runs past 32 values (kPropertyArray is 32,
// kParameterRefArray 38), so a 32-bit mask would be too narrow; at most 64 elements fit.
typedef std::uint64_t TMask;

constexpr TMask Bit(V::EElement element)
{
    // The one is widened before the shift, since shifting a plain int by 32 or more is undefined.
    // Bit(kValue), for example, is 1 << 8, or 256.
    return TMask(1) << element;
}

// Parent sets shared by several rows below. Adding a bit here lets every row that uses the set
// stand in that parent too.
constexpr TMask kOwnsValue = Bit(V::kQualifier) | Bit(V::kQualifierDeclaration) | Bit(V::kProperty);
constexpr TMask kOwnsValueArray = Bit(V::kQualifier) | Bit(V::kQualifierDeclaration) | Bit(V::kPropertyArray);
constexpr TMask kHasQualifiers = Bit(V::kClass) | Bit(V::kInstance) | Bit(V::kProperty) | Bit(V::kPropertyArray) |
                                 Bit(V::kPropertyReference) | Bit(V::kMethod) | Bit(V::kParameter) |
                                 Bit(V::kParameterReference) | Bit(V::kParameterArray) | Bit(V::kParameterRefArray);
constexpr TMask kHasParameters = Bit(V::kMethod);
constexpr TMask kHasProperties = Bit(V::kClass) | Bit(V::kInstance);
constexpr TMask kHoldsReference = Bit(V::kPropertyReference) | Bit(V::kKeyBinding) | Bit(V::kInstanceName);

// A row of the table. fLength must equal the length of fName without its terminator, because
// IsNamed relies on it to find where the name has to end.
struct TEntry {
    const char* fName;
    std::size_t fLength;
    V::EElement fElement;
    TMask fParents;
};

// Ordered by how often the elements occur in a schema, so lookups end early.
constexpr TEntry kEntries[] = {
    {"VALUE", 5, V::kValue, kOwnsValue | Bit(V::kValueArray)},
    {"QUALIFIER", 9, V::kQualifier, kHasQualifiers},
    {"VALUE.ARRAY", 11, V::kValueArray, kOwnsValueArray},
    {"PROPERTY", 8, V::kProperty, kHasProperties},
    {"PROPERTY.ARRAY", 14, V::kPropertyArray, kHasProperties},
    {"PARAMETER", 9, V::kParameter, kHasParameters},
    {"METHOD", 6, V::kMethod, Bit(V::kClass)},
    {"PARAMETER.REFERENCE", 19, V::kParameterReference, kHasParameters},
    {"PROPERTY.REFERENCE", 18, V::kPropertyReference, kHasProperties},
    {"PARAMETER.ARRAY", 15, V::kParameterArray, kHasParameters},
    {"PARAMETER.REFARRAY", 18, V::kParameterRefArray, kHasParameters},
    {"CLASS", 5, V::kClass,
     Bit(V::kValueObject) | Bit(V::kValueNamedObject) | Bit(V::kValueObjectWithPath) |
         Bit(V::kValueObjectWithLocalPath)},
    {"VALUE.OBJECT", 12, V::kValueObject, Bit(V::kDeclGroup)},
    {"DECLGROUP", 9, V::kDeclGroup, Bit(V::kDeclaration)},
    {"DECLARATION", 11, V::kDeclaration, Bit(V::kCim)},
    {"CIM", 3, V::kCim, Bit(V::kDocument)},
    {"QUALIFIER.DECLARATION", 21, V::kQualifierDeclaration, Bit(V::kDeclGroup) | Bit(V::kDeclGroupWithName)},
    {"SCOPE", 5, V::kScope, Bit(V::kQualifierDeclaration)},
    {"INSTANCE", 8, V::kInstance,
     Bit(V::kValueObject) | Bit(V::kValueNamedObject) | Bit(V::kValueObjectWithPath) |
         Bit(V::kValueObjectWithLocalPath)},
    {"KEYBINDING", 10, V::kKeyBinding, Bit(V::kInstanceName)},
    {"KEYVALUE", 8, V::kKeyValue, Bit(V::kKeyBinding) | Bit(V::kInstanceName)},
    {"INSTANCENAME", 12, V::kInstanceName,
     Bit(V::kValueNamedObject) | Bit(V::kInstancePath) | Bit(V::kLocalInstancePath) | Bit(V::kValueReference)},
    {"VALUE.REFERENCE", 15, V::kValueReference, kHoldsReference},
    {"VALUE.NULL", 10, V::kValueNull, Bit(V::kValueArray)},
    {"VALUE.NAMEDOBJECT", 17, V::kValueNamedObject, Bit(V::kDeclGroupWithName)},
    {"VALUE.OBJECTWITHPATH", 20, V::kValueObjectWithPath, Bit(V::kDeclGroupWithPath)},
    {"VALUE.OBJECTWITHLOCALPATH", 25, V::kValueObjectWithLocalPath, Bit(V::kDeclGroupWithPath)},
    {"DECLGROUP.WITHNAME", 18, V::kDeclGroupWithName, Bit(V::kDeclaration)},
    {"DECLGROUP.WITHPATH", 18, V::kDeclGroupWithPath, Bit(V::kDeclaration)},
    {"LOCALNAMESPACEPATH", 18, V::kLocalNamespacePath,
     Bit(V::kDeclGroup) | Bit(V::kDeclGroupWithName) | Bit(V::kNamespacePath) | Bit(V::kLocalClassPath) |
         Bit(V::kLocalInstancePath)},
    {"NAMESPACEPATH", 13, V::kNamespacePath,
     Bit(V::kDeclGroup) | Bit(V::kDeclGroupWithName) | Bit(V::kClassPath) | Bit(V::kInstancePath)},
    {"NAMESPACE", 9, V::kNamespace, Bit(V::kLocalNamespacePath)},
    {"HOST", 4, V::kHost, Bit(V::kNamespacePath)},
    {"CLASSPATH", 9, V::kClassPath, Bit(V::kValueObjectWithPath) | Bit(V::kValueReference)},
    {"LOCALCLASSPATH", 14, V::kLocalClassPath, Bit(V::kValueObjectWithLocalPath) | Bit(V::kValueReference)},
    {"CLASSNAME", 9, V::kClassName, Bit(V::kClassPath) | Bit(V::kLocalClassPath) | Bit(V::kValueReference)},
    {"INSTANCEPATH", 12, V::kInstancePath, Bit(V::kValueObjectWithPath) | Bit(V::kValueReference)},
    {"LOCALINSTANCEPATH", 17, V::kLocalInstancePath, Bit(V::kValueObjectWithLocalPath) | Bit(V::kValueReference)},
};

// The entries indexed by element, for the checks made at every start tag.
class TIndex {
public:
    // The array starts out all null, so an element without a row, such as kDocument, yields null
    // rather than a stray pointer.
    TIndex() : fEntries()
    {
        for (const TEntry& entry : kEntries) {
            fEntries[entry.fElement] = &entry;
        }
    }
    // The bound keeps kUnknown, which is one past the last slot, from reading outside the array.
    const TEntry* Get(V::EElement element) const { return element < V::kUnknown ? fEntries[element] : nullptr; }

private:
    const TEntry* fEntries[V::kUnknown];
};

const TEntry* EntryOf(V::EElement element)
{
    // Built at the first call and kept; it points into kEntries, which lives as long as the
    // program.
    static const TIndex index;
    return index.Get(element);
}

// Whether the name is the entry's. The first difference ends the test, so
// it never reads past the end of a shorter name; no library call, as every
// start tag asks it a few times.
bool IsNamed(const char* name, const TEntry& entry)
{
    for (std::size_t i = 0; i < entry.fLength; ++i) {
        if (name[i] != entry.fName[i]) {
            return false;
        }
    }
    // Without this test a prefix would match: PROPERTY.ARRAY agrees with the entry PROPERTY for
    // all 8 characters, but its ninth is a dot, not the end.
    return name[entry.fLength] == '\0';
}

// The whole vocabulary, in the table's order.
const TEntry* Search(const char* name)
{
    for (const TEntry& entry : kEntries) {
        if (IsNamed(name, entry)) {
            return &entry;
        }
    }
    return nullptr;
}

constexpr std::size_t kCount = sizeof(kEntries) / sizeof(kEntries[0]);

// The elements each element may hold, in the table's order: a start tag is
// compared only with what may stand in its parent (a value array holds
// values, a qualifier a value or an array), mostly at the first try.
class TChildren {
public:
    TChildren() : fChildren(), fCounts()
    {
        // Rows are visited in table order, so each parent's list keeps that order. For kValueArray
        // this gives VALUE first, then VALUE.NULL, and a count of 2.
        for (const TEntry& entry : kEntries) {
            for (std::size_t parent = 0; parent < V::kUnknown; ++parent) {
                if ((entry.fParents & Bit(static_cast<V::EElement>(parent))) != 0) {
                    // The count serves as the next free slot and then grows. A row is added at
                    // most once to a given parent, so kCount slots are enough for any of them.
                    fChildren[parent][fCounts[parent]++] = &entry;
                }
            }
        }
    }

    const TEntry* Search(const char* name, V::EElement parent) const
    {
        // An unknown parent has no list, so nothing may stand in it.
        if (parent >= V::kUnknown) {
            return nullptr;
        }
        // Only the first fCounts[parent] slots are filled; those after them are null and must not
        // be dereferenced.
        for (std::size_t i = 0; i < fCounts[parent]; ++i) {
            if (IsNamed(name, *fChildren[parent][i])) {
                return fChildren[parent][i];
            }
        }
        return nullptr;
    }

private:
    const TEntry* fChildren[V::kUnknown][kCount];
    std::size_t fCounts[V::kUnknown];
};

} // namespace

TCIMXmlVocabulary::EElement TCIMXmlVocabulary::Find(const char* name)
{
    // Parents are ignored here, so a name that is known but misplaced is still found.
    const TEntry* entry = Search(name);
    return entry != nullptr ? entry->fElement : kUnknown;
}

TCIMXmlVocabulary::EElement TCIMXmlVocabulary::FindIn(const char* name, EElement parent)
{
    static const TChildren children;
    const TEntry* entry = children.Search(name, parent);
    // SCOPE inside kClass gives kUnknown although the name has a row, because only the children of
    // kClass are compared.
    return entry != nullptr ? entry->fElement : kUnknown;
}

const char* TCIMXmlVocabulary::GetName(EElement element)
{
    // The document is a parent but not a tag, so it has no row and needs its own wording before
    // the lookup.
    if (element == kDocument) {
        return "the document";
    }
    const TEntry* entry = EntryOf(element);
    // The result is never null, so it can go straight into a message.
    return entry != nullptr ? entry->fName : "an unknown element";
}

} // namespace NQOVKSV20
