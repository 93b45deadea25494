#include "host/loader/TCIMXmlVocabulary.h"

#include <cstdint>
#include <cstring>

namespace NQOVKSV20 {

namespace {

typedef TCIMXmlVocabulary V;
typedef std::uint64_t TMask;

constexpr TMask Bit(V::EElement element)
{
    return TMask(1) << element;
}

constexpr TMask kOwnsValue = Bit(V::kQualifier) | Bit(V::kQualifierDeclaration) | Bit(V::kProperty);
constexpr TMask kOwnsValueArray = Bit(V::kQualifier) | Bit(V::kQualifierDeclaration) | Bit(V::kPropertyArray);
constexpr TMask kHasQualifiers = Bit(V::kClass) | Bit(V::kInstance) | Bit(V::kProperty) | Bit(V::kPropertyArray) |
                                 Bit(V::kPropertyReference) | Bit(V::kMethod) | Bit(V::kParameter) |
                                 Bit(V::kParameterReference) | Bit(V::kParameterArray) | Bit(V::kParameterRefArray);
constexpr TMask kHasParameters = Bit(V::kMethod);
constexpr TMask kHasProperties = Bit(V::kClass) | Bit(V::kInstance);
constexpr TMask kHoldsReference = Bit(V::kPropertyReference) | Bit(V::kKeyBinding) | Bit(V::kInstanceName);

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
    TIndex() : fEntries()
    {
        for (const TEntry& entry : kEntries) {
            fEntries[entry.fElement] = &entry;
        }
    }
    const TEntry* Get(V::EElement element) const { return element < V::kUnknown ? fEntries[element] : nullptr; }

private:
    const TEntry* fEntries[V::kUnknown];
};

const TEntry* EntryOf(V::EElement element)
{
    static const TIndex index;
    return index.Get(element);
}

// The most names the table holds of one length (QUALIFIER, PARAMETER... have nine letters).
constexpr std::size_t MostOfOneLength()
{
    std::size_t most = 0;
    for (const TEntry& entry : kEntries) {
        std::size_t same = 0;
        for (const TEntry& other : kEntries) {
            same += other.fLength == entry.fLength ? 1 : 0;
        }
        most = same > most ? same : most;
    }
    return most;
}

// The entries by name length, each length's in the table's order: most
// lengths hold one to three names, the frequent one first. Made by the
// compiler, in place, as every start tag searches it.
class TByLength {
public:
    constexpr TByLength() : fBuckets()
    {
        for (const TEntry& entry : kEntries) {
            TBucket& bucket = fBuckets[entry.fLength];
            bucket.fEntries[bucket.fCount++] = &entry;
        }
    }
    const TEntry* Search(const char* name) const
    {
        const std::size_t length = std::strlen(name);
        if (length >= kLongest) {
            return nullptr;
        }
        const TBucket& bucket = fBuckets[length];
        for (std::size_t i = 0; i < bucket.fCount; ++i) {
            if (std::memcmp(bucket.fEntries[i]->fName, name, length) == 0) {
                return bucket.fEntries[i];
            }
        }
        return nullptr;
    }

private:
    static constexpr std::size_t kLongest = sizeof("VALUE.OBJECTWITHLOCALPATH");
    struct TBucket {
        const TEntry* fEntries[MostOfOneLength()] = {};
        std::size_t fCount = 0;
    };
    TBucket fBuckets[kLongest];
};

constexpr TByLength kByLength;

const TEntry* Search(const char* name)
{
    return kByLength.Search(name);
}

} // namespace

TCIMXmlVocabulary::EElement TCIMXmlVocabulary::Find(const char* name)
{
    const TEntry* entry = Search(name);
    return entry != nullptr ? entry->fElement : kUnknown;
}

TCIMXmlVocabulary::EElement TCIMXmlVocabulary::FindIn(const char* name, EElement parent)
{
    const TEntry* entry = Search(name);
    return entry != nullptr && (entry->fParents & Bit(parent)) != 0 ? entry->fElement : kUnknown;
}

const char* TCIMXmlVocabulary::GetName(EElement element)
{
    if (element == kDocument) {
        return "the document";
    }
    const TEntry* entry = EntryOf(element);
    return entry != nullptr ? entry->fName : "an unknown element";
}

} // namespace NQOVKSV20
