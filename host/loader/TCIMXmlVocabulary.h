#pragma once

#include <cstddef>

namespace NQOVKSV20 {

// The CIM-XML elements a declaration file may hold, and where each may stand.
class TCIMXmlVocabulary {
public:
    enum EElement {
        kDocument, // the parent of the root element
        kCim,
        kDeclaration,
        kDeclGroup,
        kDeclGroupWithName,
        kDeclGroupWithPath,
        kQualifierDeclaration,
        kScope,
        kValue,
        kValueArray,
        kValueReference,
        kValueNull,
        kValueObject,
        kValueNamedObject,
        kValueObjectWithPath,
        kValueObjectWithLocalPath,
        kNamespacePath,
        kLocalNamespacePath,
        kHost,
        kNamespace,
        kClassPath,
        kLocalClassPath,
        kClassName,
        kInstancePath,
        kLocalInstancePath,
        kInstanceName,
        kKeyBinding,
        kKeyValue,
        kClass,
        kInstance,
        kQualifier,
        kProperty,
        kPropertyArray,
        kPropertyReference,
        kMethod,
        kParameter,
        kParameterReference,
        kParameterArray,
        kParameterRefArray,
        kUnknown,
    };

    // kUnknown for a name outside the vocabulary.
    static EElement Find(const char* name);
    // The element of that name where it may stand in parent, else kUnknown
    // (Find then tells whether it is unknown or misplaced): one search at
    // every start tag.
    static EElement FindIn(const char* name, EElement parent);
    static const char* GetName(EElement element);
    // Whether character data inside the element carries content.
    static bool HoldsText(EElement element) { return element == kValue || element == kKeyValue || element == kHost; }
};

} // namespace NQOVKSV20
