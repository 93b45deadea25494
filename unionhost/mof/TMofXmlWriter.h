#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "unionhost/mof/TMofDocument.h"
#include "unionhost/mof/TMofSchema.h"
#include "unionhost/mof/TMofTextBuffer.h"

namespace NQOVKSV20 {

// Writes a resolved schema as CIM-XML (DSP0201) documents, the shape the
// loader reads and DMTF publishes: one class a document with its inherited
// members PROPAGATED and their CLASSORIGIN, the qualifier declarations in
// one, instances in others. An inherited member is the same element in
// every subclass: it is serialized once, into the first document that shows
// it, and each later document points at it there.
class TMofXmlWriter {
public:
    // For a schema of that many members (TMofSchema::fMembers).
    explicit TMofXmlWriter(std::size_t members = 0);

    // The documents share the writer's store of texts, which outlives the writer.
    TMofDocument QualifierDeclarations(const std::vector<TMofSchema::TQualifierDecl>& decls);
    TMofDocument Class(const TMofSchema::TClass& cimClass);
    TMofDocument Instances(const std::vector<const TMofSchema::TInstance*>& instances);

private:
    void Begin();
    void End();
    void Attribute(std::string_view name, std::string_view value);
    void Type(std::string_view name);
    void Text(std::string_view text);
    template <std::size_t kBefore, std::size_t kAfter>
    void Enclosed(const char (&before)[kBefore], std::string_view text, const char (&after)[kAfter]);
    void Value(const TMofValue& value);
    void Flavor(unsigned int flavor);
    void Qualifier(const TMofSchema::TQualifier& qualifier, bool propagated);
    void QualifierStart(const TMofSchema::TQualifier& qualifier, bool propagated);
    const std::string* KeptStart(const TMofSchema::TQualifier& qualifier, bool propagated) const;
    std::string* StartToKeep(const TMofSchema::TQualifier& qualifier, bool propagated);
    void Qualifiers(const TMofSchema::TQualifierUses& uses);
    void Qualifiers(const TMofSchema::TQualifierList& qualifiers);
    void Origin(std::string_view classOrigin, bool propagated);
    std::string_view PropertyStart(const TMofSchema::TProperty& property);
    void Property(const TMofSchema::TUse<TMofSchema::TProperty>& use);
    void Parameter(const TMofSchema::TProperty& parameter);
    void Method(const TMofSchema::TUse<TMofSchema::TMethod>& use);
    void Instance(const TMofSchema::TInstance& instance);
    template <class TWrite> void Inherited(std::size_t member, bool propagated, TWrite write);
    TMofDocument Document();

    // A kept element that goes into the document at a place of its own text.
    struct TSplice {
        std::size_t fAt; // in fOut's text
        const char* fFrom;
        std::size_t fSize;
    };
    // An inherited element written in fOut's text, to be kept once the text stays where it is.
    struct TFirst {
        std::size_t fMember;
        std::size_t fAt; // in fOut's text
        std::size_t fSize;
    };
    // An inherited member's element in the document it was first written to.
    struct TKept {
        const char* fText = nullptr;
        std::size_t fSize = 0;
    };

    // The start tags of a declaration's qualifiers, which mostly have its
    // type and one flavor: those of the first qualifier written, kept.
    struct TQualifierStarts {
        bool fSeen = false;
        TMofSchema::EType fType = TMofSchema::EType::kNull;
        unsigned int fFlavor = 0;
        std::string fText[2]; // without, with PROPAGATED
    };

    TMofTextBuffer fOut;                            // each document's own text, written once where it stays
    std::vector<TQualifierStarts> fQualifierStarts; // by the declaration's index
    std::vector<TSplice> fSplices;
    std::vector<TFirst> fFirsts;
    std::vector<TKept> fKept; // by the member's index
    std::string fOriginClass; // the class whose CLASSORIGIN attribute is fOrigin
    std::string fOrigin;
};

} // namespace NQOVKSV20
