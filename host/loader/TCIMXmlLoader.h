#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/shared_ptr.hpp>

#include "host/ICIMQualifier.h"
#include "host/ICIMQualifierDecl.h"
#include "host/TCIMReference.h"
#include "host/TCIMValue.h"
#include "host/TNamespacePopulator.h"
#include "host/loader/TCIMXmlVocabulary.h"
#include "host/loader/TInheritedQualifiers.h"
#include "host/loader/TLoadJournal.h"

struct XML_ParserStruct;

namespace NQOVKSV20 {

class ICIMClass;
class ICIMInstance;
class ICIMMethodDecl;
class ICIMNamedElement;
class ICIMNamespace;
class ICIMPropertyDecl;
class TMemoryClass;
class TMemoryMethodDecl;
class TMemoryPropertyDecl;
class TSourceFingerprint;

// One pass of expat over one CIM-XML document. Each declaration goes into the
// namespace as soon as its end tag is read; the first fault stops the parse,
// is logged with the file and line, and is thrown from Load (or Parse), and
// then Undo takes back what the document had changed.
class TCIMXmlLoader {
public:
    TCIMXmlLoader(boost::shared_ptr<ICIMNamespace> target, const std::string& fileName);
    ~TCIMXmlLoader();
    TCIMXmlLoader(const TCIMXmlLoader&) = delete;
    TCIMXmlLoader& operator=(const TCIMXmlLoader&) = delete;

    // Once per loader; the text stays where it is until Load returns. The
    // parser is given it up to each member that may repeat its origin, so
    // that the content of one that does is jumped over, not parsed.
    TNamespacePopulator::TElementList Load(const char* text, std::size_t length);
    // After a fault: the namespace as the document found it.
    void Undo();

private:
    typedef TCIMXmlVocabulary::EElement EElement;
    typedef boost::shared_ptr<const ICIMQualifierDecl> TDeclPtr;

    // A value read from VALUE, VALUE.ARRAY or VALUE.REFERENCE, kept until its owner ends.
    struct TValueSlot {
        bool fPresent = false;
        // When the value is that of the inherited qualifier followed, and not made: that qualifier.
        const ICIMQualifier* fInherited = nullptr;
        TCIMValue fValue;
    };
    // A QUALIFIER or QUALIFIER.DECLARATION being read.
    struct TQualifierState {
        std::string fName;
        TCIMValue::ECIMType fType = TCIMValue::TCIMType::kNull;
        ICIMQualifierDecl::EFlavor fFlavor = ICIMQualifierDecl::kFlavorDefault;
        bool fPropagated = false;
        bool fArrayGiven = false;
        bool fArray = false;
        ICIMQualifierDecl::EScope fScope = ICIMQualifierDecl::kScopeNone;
        TValueSlot fValue;
    };
    // A property of a class or an instance, or a parameter.
    struct TFeatureState {
        std::string fName;
        TCIMValue::ECIMType fType = TCIMValue::TCIMType::kNull;
        bool fArray = false;
        TValueSlot fValue;
    };
    // An object path under construction: INSTANCENAME nests through VALUE.REFERENCE.
    struct TPathState {
        TCIMReference fPath;
        std::string fKeyName;
    };
    // The transient declarations made for one qualifier name, by type and array-ness.
    struct TDeclCacheEntry {
        std::string fName;
        bool fLookedUp = false;
        TDeclPtr fDeclared;
        // Mostly one type a name: kept in place.
        boost::container::small_vector<TDeclPtr, 2> fTransient;
    };

    static void OnStart(void* self, const char* name, const char** attributes);
    static void OnEnd(void* self, const char* name);
    static void OnText(void* self, const char* text, int length);
    void SkipContent();
    static void OnSkippedStart(void* self, const char* name, const char** attributes);
    static void OnSkippedEnd(void* self, const char* name);
    static void OnSkippedEntity(void* self, const char* name, int isParameterEntity);
    static void OnXmlDecl(void* self, const char* version, const char* encoding, int standalone);
    static void OnDoctype(void* self, const char* name, const char* systemId, const char* publicId,
                          int hasInternalSubset);
    static int OnExternalEntity(XML_ParserStruct* self, const char* context, const char* base, const char* systemId,
                                const char* publicId);
    // Runs one callback's work unless a fault came first; a fault stops the parse.
    template <typename TAction> void Guard(TAction action);
    // Reports the fault or the parse error that ended a piece.
    void Check(int status);
    void Stop(std::exception_ptr fault);
    void Report();
    [[noreturn]] void ReportParseError();
    std::string Where(unsigned long line) const;
    std::string Context() const;

    // A member whose content repeats, byte for byte, what its origin's was
    // read from holds what the origin holds: the content is not read, only
    // counted through to the member's end tag.
    template <class TFeature> void TakeOverRepeatedContent(TFeature* feature, const TFeature* origin);
    bool RepeatsContent(const TSourceFingerprint& source) const;
    TSourceFingerprint ContentSource() const;
    // Where the parser is to be given the text up to next, from at.
    std::size_t NextStop(std::size_t at) const;
    // Asks the parser to pause after the start tag of a member taken over,
    // when nothing after the tag was given to it, to go on at its end tag.
    void JumpOverContent(std::size_t contentLength);
    void CountJumpedLines(std::size_t from, std::size_t to);
    // Where the event being reported ends, in the document.
    std::size_t EventEnd() const;
    // The parser counts only the lines it was given.
    unsigned long CurrentLine() const;

    void StartElement(const char* name, const char** attributes);
    void EndElement();
    // A piece of an element's text that does not fit the buffer's room.
    void Text(const char* text, int length);
    // Whether the text buffer has room for length more.
    bool TextFits(int length) const { return fTextLength + static_cast<std::size_t>(length) <= fText.size(); }
    std::string TextRead() const;

    void StartObject();
    void StartClass(const char** attributes);
    void RefuseRedeclaration() const;
    void EndClass();
    void StartInstance(const char** attributes);
    void EndInstance();
    void StartQualifierDeclaration(const char** attributes);
    void StartScope(const char** attributes);
    void EndQualifierDeclaration();
    void StartQualifier(const char** attributes);
    void EndQualifier();
    void StartProperty(EElement element, const char** attributes);
    void EndProperty();
    void StartMethod(const char** attributes);
    void StartParameter(EElement element, const char** attributes);
    void EndValue();
    void EndValueArray();
    void EndValueReference();
    void StartInstanceName(const char** attributes);
    void EndInstanceName();
    void StartKeyBinding(const char** attributes);
    void StartKeyValue(const char** attributes);
    void EndKeyValue();
    void StartClassName(const char** attributes);

    EElement Parent() const;
    EElement GrandParent() const;
    bool InInstance() const;
    TValueSlot& ValueSlotOf(EElement owner);
    TCIMValue::ECIMType ValueTypeOf(EElement owner) const;
    void SetValue(TValueSlot& slot, TCIMValue value);
    static TCIMValue TakeValue(TValueSlot& slot, TCIMValue::ECIMType type, bool isArray);
    void AddKey(const TCIMValue& value);
    ICIMNamedElement& QualifierOwner();
    void AddQualifier(EElement owner, const TDeclPtr& decl, TCIMValue&& value);
    template <class TText> bool IsInheritedValue(const TText& text);
    void MarkInherited(TValueSlot& slot, const ICIMQualifier& inherited);
    bool TakeInherited(EElement owner, const TDeclPtr& decl);
    void StartFollowing(const TInheritedQualifiers::TList* origin);
    void StopFollowing();
    template <class TFeature> void PutFollowed(TFeature& feature);
    template <class TFeature> void FinishFollowing(EElement element, TFeature* feature, const TFeature* origin);
    TDeclCacheEntry& DeclCacheEntry();
    // Held by the cache until the next qualifier declaration.
    const TDeclPtr& QualifierDecl(bool isArray);

    const char* Attribute(const char** attributes, const char* name) const;
    const char* RequiredAttribute(const char** attributes, const char* name) const;
    const char* RequiredName(const char** attributes, const char* attribute) const;
    bool BooleanAttribute(const char* name, const char* text) const;
    TCIMValue::ECIMType TypeAttribute(const char* text) const;
    unsigned int ArraySizeAttribute(const char* text) const;
    void ReadFlavor(const char* name, const char* text, ICIMQualifierDecl::EFlavor& flavor) const;
    [[noreturn]] void Fail(unsigned int status, const std::string& what) const;

    boost::shared_ptr<ICIMNamespace> fTarget;
    std::string fFileName;
    TLoadJournal fJournal;
    XML_ParserStruct* fParser;
    std::exception_ptr fFault;
    unsigned long fFaultLine;
    std::string fFaultContext;
    TNamespacePopulator::TElementList fLoaded;

    // The buffers of a usual document fit in the loader itself: a schema is
    // loaded one file, so one loader, per class, and each heap buffer would
    // cost an allocation a file.
    static constexpr std::size_t kUsualDepth = 16;
    static constexpr std::size_t kUsualArray = 16;
    static constexpr std::size_t kUsualQualifierNames = 16;
    static constexpr std::size_t kUsualText = 1024;

    boost::container::small_vector<EElement, kUsualDepth> fStack;
    // The text of the innermost element that takes text (VALUE and the
    // like), in a buffer that keeps its room.
    boost::container::small_vector<char, kUsualText> fText;
    std::size_t fTextLength;
    // The texts of a VALUE.ARRAY's elements, one after another, and where each ends.
    std::string fArrayChars;
    boost::container::small_vector<std::size_t, kUsualArray> fArrayEnds;
    std::vector<std::string_view> fArrayViews;

    std::string fClassName;
    unsigned long fClassLine;
    boost::shared_ptr<ICIMClass> fClass;
    TMemoryClass* fClassMemory;
    // The class of that name the namespace held when the class began.
    boost::shared_ptr<ICIMClass> fExistingClass;
    std::unordered_set<std::string> fClassesInFile;
    std::string fInstanceClassName;
    boost::shared_ptr<ICIMClass> fInstanceClass;
    boost::shared_ptr<ICIMInstance> fInstance;
    bool fHaveObjectPath;
    TCIMReference fObjectPath;

    TFeatureState fProperty;
    // Beside each feature, the same object when it is the memory model's,
    // which takes values over instead of copying them; null for others.
    boost::shared_ptr<ICIMPropertyDecl> fPropertyDecl;
    TMemoryPropertyDecl* fPropertyMemory;
    std::string fMethodName;
    boost::shared_ptr<ICIMMethodDecl> fMethod;
    TMemoryMethodDecl* fMethodMemory;
    TFeatureState fParameter;
    boost::shared_ptr<ICIMPropertyDecl> fParameterDecl;
    TMemoryPropertyDecl* fParameterMemory;
    // What a PROPAGATED feature of the memory model repeats, when its
    // superclass holds it: its qualifiers are followed instead of made anew.
    const TMemoryPropertyDecl* fPropertyOrigin;
    const TMemoryMethodDecl* fMethodOrigin;
    const TMemoryPropertyDecl* fParameterOrigin;
    TInheritedQualifiers fInherited;
    // The element whose qualifiers are followed.
    EElement fFollowed;
    // The document given to Load, what of it the parser was given (up to
    // fFedEnd, less the fJumped bytes and fJumpedLines lines jumped over),
    // and where the parser is to go on after a pause for a jump (0: none).
    const char* fDocument;
    std::size_t fDocumentLength;
    std::size_t fFedEnd;
    std::size_t fJumped;
    unsigned long fJumpedLines;
    std::size_t fJumpTo;
    // Where the content of the member being read starts in the document.
    std::size_t fContentStart;
    // Open elements inside a repeated member, and the member itself.
    unsigned int fSkipDepth;
    // Only the memory model tells the loader of edits that make fingerprints stale.
    bool fCanRepeat;
    // The document's encoding, as its fingerprints know it.
    std::uint64_t fEncoding;

    TQualifierState fQualifier;
    // A file uses a few qualifier names many times: searched in order, not hashed.
    boost::container::small_vector<TDeclCacheEntry, kUsualQualifierNames> fDeclCache;
    std::unordered_set<std::string> fQualifierDeclsInFile;

    std::vector<TPathState> fPaths;
    bool fHaveReference;
    TCIMReference fReference;
    TCIMValue::ECIMType fKeyType;
    bool fKeyNumeric;
};

} // namespace NQOVKSV20
