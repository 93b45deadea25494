#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "unionhost/mof/TMofSchema.h"
#include "unionhost/mof/TMofTextBuffer.h"

namespace NQOVKSV20 {

// Writes a resolved schema as CIM-XML (DSP0201) documents, the shape the
// loader reads and DMTF publishes: one class a document with its inherited
// members PROPAGATED and their CLASSORIGIN, the qualifier declarations in
// one, instances in others. An inherited member is the same element in
// every subclass: it is serialized once and kept, and copied from there
// into each document that shows it.
class TMofXmlWriter {
public:
    std::string QualifierDeclarations(const std::vector<TMofSchema::TQualifierDecl>& decls);
    std::string Class(const TMofSchema::TClass& cimClass);
    std::string Instances(const std::vector<const TMofSchema::TInstance*>& instances);

private:
    void Begin();
    void End();
    void Attribute(std::string_view name, std::string_view value);
    void Type(std::string_view name);
    void Text(std::string_view text);
    void Value(const TCIMValue& value);
    void Flavor(unsigned int flavor);
    void Qualifier(const TMofSchema::TQualifier& qualifier, bool propagated);
    void Qualifiers(const TMofSchema::TQualifierUses& uses);
    void Qualifiers(const std::vector<TMofSchema::TQualifier>& qualifiers);
    void Origin(const std::string& classOrigin, bool propagated);
    const char* PropertyStart(const TMofSchema::TProperty& property);
    void Property(const TMofSchema::TUse<TMofSchema::TProperty>& use);
    void Parameter(const TMofSchema::TProperty& parameter);
    void Method(const TMofSchema::TUse<TMofSchema::TMethod>& use);
    void Instance(const TMofSchema::TInstance& instance);
    template <class TWrite> void Inherited(const void* member, bool propagated, TWrite write);
    std::string Document();

    // A kept element that goes into the document at a place of fOut: its
    // bytes are copied once, from where they are kept into the document.
    struct TSplice {
        std::size_t fAt;   // in fOut
        std::size_t fFrom; // in fInheritedText
        std::size_t fSize;
    };

    TMofTextBuffer fOut;
    std::vector<TSplice> fSplices;
    // Each inherited member's element: where it is in fInheritedText, and its length.
    std::unordered_map<const void*, std::pair<std::size_t, std::size_t>> fInheritedMembers;
    std::string fInheritedText;
};

} // namespace NQOVKSV20
