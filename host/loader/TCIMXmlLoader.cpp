/*
 * Reads one CIM-XML document with expat and puts its classes, instances and qualifier declarations
 * into a namespace through a journal that can undo them. Load feeds the parser, whose static
 * callbacks lead to StartElement and EndElement; a stack of open elements tells what each tag
 * means, and state filled at a start tag is used up at the matching end tag. An exception in a
 * callback is kept in fFault and thrown again by Check once expat has returned. A propagated
 * property or method whose text matches its origin's fingerprint takes the origin's content over,
 * and the parser jumps past that text where it can.
 */
#include "host/loader/TCIMXmlLoader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include <boost/make_shared.hpp>
#include <expat.h>

#include "host/ICIMClass.h"
#include "host/ICIMInstance.h"
#include "host/ICIMMethodDecl.h"
#include "host/ICIMNamespace.h"
#include "host/ICIMPropertyDecl.h"
#include "host/ICIMQualifier.h"
#include "host/ILogger.h"
#include "host/TKSVException.h"
#include "host/TRootObject.h"
#include "host/memory/ExactCast.h"
#include "host/memory/TMemoryClass.h"
#include "host/memory/TMemoryMethodDecl.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryPropertyDecl.h"
#include "host/memory/TMemoryQualifierDecl.h"
#include "host/memory/TNoCase.h"
#include "host/memory/TSourceFingerprint.h"

namespace NQOVKSV20 {

namespace {

typedef TCIMXmlVocabulary V;
typedef TCIMValue::TCIMType T;

// XML_Parse takes an int length; larger texts go in pieces.
const std::size_t kMaxPiece = std::size_t(1) << 30;

// Attribute names are compared by the dozen at every start tag, and most
// differ in their first letters: compared inline, without a library call.
// The first difference ends the loop, so a shorter text is never read past.
bool IsText(const char* text, const char* expected)
{
    for (; *expected != '\0'; ++text, ++expected) {
        if (*text != *expected) {
            return false;
        }
    }
    return *text == '\0';
}

bool SameName(const std::string& a, const std::string& b)
{
    // Without the size test a prefix would pass: CIM_A and CIM_AB agree in the first five
    // characters, which is all that would be compared.
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// ASCII tests without the locale: names are checked at every start tag.
bool IsNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// DSP0004 names: a letter or underscore, then letters, digits and underscores
// (non-ASCII letters pass as UTF-8 bytes).
bool IsCIMName(const char* name)
{
    const unsigned char* c = reinterpret_cast<const unsigned char*>(name);
    // An empty name fails here too, as its first byte is the terminator, which starts no name.
    if (!IsNameStart(*c)) {
        return false;
    }
    for (++c; *c != '\0'; ++c) {
        if (!IsNameStart(*c) && !IsDigit(*c)) {
            return false;
        }
    }
    return true;
}

bool IsBlank(const char* text, int length)
{
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Every blank sorts at or below the space: one test for most other characters.
        if (c > ' ' || (c != ' ' && c != '\t' && c != '\r' && c != '\n')) {
            return false;
        }
    }
    return true;
}

bool IsPropertyElement(V::EElement element)
{
    return element == V::kProperty || element == V::kPropertyArray || element == V::kPropertyReference;
}

bool IsParameterElement(V::EElement element)
{
    return element == V::kParameter || element == V::kParameterReference || element == V::kParameterArray ||
           element == V::kParameterRefArray;
}

TContextMap NoContext()
{
    return TContextMap();
}

// A start tag (from its '<' to its '>') of PROPERTY, PROPERTY.ARRAY,
// PROPERTY.REFERENCE or METHOD, not empty, with PROPAGATED="true".
bool IsRepeatedMemberAt(const char* tag, const char* tagEnd)
{
    // The view leaves out both angle brackets, so a slash as its last character marks an empty
    // element.
    const std::string_view text(tag + 1, static_cast<std::size_t>(tagEnd - tag - 1));
    std::size_t nameLength = 0;
    if (text.compare(0, 8, "PROPERTY") == 0) {
        nameLength = 8;
    } else if (text.compare(0, 6, "METHOD") == 0) {
        nameLength = 6;
    } else {
        return false;
    }
    // The size test has to come before text[nameLength] is read: a tag that is just METHOD has
    // nothing behind its name.
    if (text.size() <= nameLength || text.back() == '/') {
        return false;
    }
    // The dot lets PROPERTY.ARRAY and PROPERTY.REFERENCE through, while a longer name that merely
    // begins alike, such as METHODCALL, fails.
    const char next = text[nameLength];
    if (next != '.' && next != ' ' && next != '\t' && next != '\n' && next != '\r') {
        return false;
    }
    // A plain text search, so other legal spellings, such as single quotes around true, are
    // missed. That costs only the jump: the attribute itself is read again in StartProperty or
    // StartMethod, and content taken over is then walked through instead of jumped over.
    return text.find("PROPAGATED=\"true\"", nameLength) != std::string_view::npos;
}

} // namespace

// fCanRepeat is true only for a target of the memory model. For another target no fingerprints are
// made or compared, and NextStop cuts the document by size alone.
TCIMXmlLoader::TCIMXmlLoader(boost::shared_ptr<ICIMNamespace> target, const std::string& fileName)
    : fTarget(target), fFileName(fileName), fJournal(target, fileName), fParser(XML_ParserCreate(nullptr)),
      fFaultLine(0), fTextLength(0), fClassLine(0), fClassMemory(nullptr), fHaveObjectPath(false),
      fPropertyMemory(nullptr), fMethodMemory(nullptr), fParameterMemory(nullptr), fPropertyOrigin(nullptr),
      fMethodOrigin(nullptr), fParameterOrigin(nullptr), fFollowed(V::kDocument), fDocument(nullptr),
      fDocumentLength(0), fFedEnd(0), fJumped(0), fJumpedLines(0), fJumpTo(0), fContentStart(0), fSkipDepth(0),
      fCanRepeat(dynamic_cast<TMemoryNamespace*>(target.get()) != nullptr), fEncoding(0), fHaveReference(false),
      fKeyType(T::kNull), fKeyNumeric(false)
{
    if (fParser == nullptr) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kNoBuffer), "no memory for an XML parser");
    }
    // Room for a usual document at once rather than growing in steps: a
    // schema is loaded one file, so one loader, per class.
    fArrayViews.reserve(kUsualArray);
    // The size of fText is the room it has, not the length of the text in it, which is
    // fTextLength. With default_init the new bytes stay unset, so nothing may read past
    // fTextLength.
    fText.resize(kUsualText, boost::container::default_init);
    XML_SetUserData(fParser, this);
    XML_SetElementHandler(fParser, &TCIMXmlLoader::OnStart, &TCIMXmlLoader::OnEnd);
    XML_SetCharacterDataHandler(fParser, &TCIMXmlLoader::OnText);
    // External entities stay unread. Without these two handlers expat would
    // drop a reference to one from the text without a word.
    XML_SetExternalEntityRefHandler(fParser, &TCIMXmlLoader::OnExternalEntity);
    XML_SetExternalEntityRefHandlerArg(fParser, this);
    XML_SetSkippedEntityHandler(fParser, &TCIMXmlLoader::OnSkippedEntity);
    // Schema files declare no entities (a few declared ones can grow one text
    // without bound), nor anything else an internal subset could hold.
    XML_SetStartDoctypeDeclHandler(fParser, &TCIMXmlLoader::OnDoctype);
    XML_SetXmlDeclHandler(fParser, &TCIMXmlLoader::OnXmlDecl);
    // As parameter entities are never parsed, an external subset named by a DOCTYPE is not read.
    // Such a DOCTYPE is accepted, and OnDoctype refuses only one with an internal subset.
    XML_SetParamEntityParsing(fParser, XML_PARAM_ENTITY_PARSING_NEVER);
}

TCIMXmlLoader::~TCIMXmlLoader()
{
    XML_ParserFree(fParser);
}

TNamespacePopulator::TElementList TCIMXmlLoader::Load(const char* text, std::size_t length)
{
    // The loader keeps the caller's pointer, not a copy. The text must stay in place until Load
    // returns, because fingerprints and jumps read it again beside the parser.
    fDocument = text;
    fDocumentLength = length;
    std::size_t at = 0;
    // The body runs once even for an empty document, so that expat gets its final call and reports
    // the missing root element.
    do {
        fFedEnd = NextStop(at);
        const bool last = fFedEnd == length;
        int status = XML_Parse(fParser, text + at, static_cast<int>(fFedEnd - at), last ? XML_TRUE : XML_FALSE);
        at = fFedEnd;
        // The parser was suspended after a start tag whose content is taken over. If the piece
        // ended at 500 and the member's end tag starts at 900, fJumped grows by 400 and feeding
        // goes on at 900. The lines are counted first, while at still marks the start of the gap.
        // The parser has to be resumed before the next XML_Parse, since expat accepts no input
        // while it is suspended.
        if (status == XML_STATUS_SUSPENDED && fJumpTo != 0) {
            CountJumpedLines(at, fJumpTo);
            fJumped += fJumpTo - at;
            at = fJumpTo;
            fJumpTo = 0;
            status = XML_ResumeParser(fParser);
        }
        // Throws on a fault, so the loop goes on only after a piece that was read without one.
        Check(status);
    } while (at < length);
    return fLoaded;
}

void TCIMXmlLoader::Undo()
{
    // Load does not call this when it throws: whether the objects completed before the fault are
    // taken back is up to its caller.
    fJournal.Undo();
    fLoaded.clear();
}

void TCIMXmlLoader::Check(int status)
{
    // The kept fault goes first. Stop aborts the parser, so the status is then an error as well,
    // and reporting that one would hide the real cause.
    if (fFault) {
        Report();
    }
    if (status != XML_STATUS_OK) {
        ReportParseError();
    }
}

// The callbacks: no exception may cross expat's frames, and after a fault
// expat may still deliver a few events, which are dropped.
template <typename TAction> void TCIMXmlLoader::Guard(TAction action)
{
    if (fFault) {
        return;
    }
    try {
        action();
    } catch (...) {
        // Only the first fault is kept, as later events return at the test above.
        Stop(std::current_exception());
    }
}

void TCIMXmlLoader::OnStart(void* self, const char* name, const char** attributes)
{
    TCIMXmlLoader& loader = *static_cast<TCIMXmlLoader*>(self);
    loader.Guard([&] { loader.StartElement(name, attributes); });
}

void TCIMXmlLoader::OnEnd(void* self, const char*)
{
    TCIMXmlLoader& loader = *static_cast<TCIMXmlLoader*>(self);
    loader.Guard([&] { loader.EndElement(); });
}

void TCIMXmlLoader::OnText(void* self, const char* text, int length)
{
    TCIMXmlLoader& loader = *static_cast<TCIMXmlLoader*>(self);
    if (loader.fFault) {
        return;
    }
    // Text outside the root never arrives here; expat rejects it.
    const EElement element = loader.fStack.back();
    // Most pieces outside a value are the line ends and indents between elements.
    if (!V::HoldsText(element)) {
        if (!IsBlank(text, length)) {
            loader.Guard([&] {
                loader.Fail(TKSVStatusCode::kParseError, std::string("text is not allowed in ") + V::GetName(element));
            });
        }
        return;
    }
    // Expat splits a value's text at every entity and line end: most pieces
    // fit the room the buffer has, where nothing can throw.
    if (loader.TextFits(length)) {
        std::memcpy(loader.fText.data() + loader.fTextLength, text, static_cast<std::size_t>(length));
        loader.fTextLength += static_cast<std::size_t>(length);
        return;
    }
    // Only a piece that does not fit comes here. Text has to grow the buffer, which can throw,
    // hence the guard.
    loader.Guard([&] { loader.Text(text, length); });
}

// Inside a member taken over, elements are only counted and text is not
// even handed over; the member's end tag is read as usual.
void TCIMXmlLoader::SkipContent()
{
    // The depth starts at 1 for the member itself, whose start tag has been read already. A member
    // with one qualifier holding one value goes 1, 2, 3, 2, 1, 0 when the parser walks through it,
    // and straight from 1 to 0 when the content is jumped over.
    fSkipDepth = 1;
    XML_SetElementHandler(fParser, &TCIMXmlLoader::OnSkippedStart, &TCIMXmlLoader::OnSkippedEnd);
    XML_SetCharacterDataHandler(fParser, nullptr);
}

void TCIMXmlLoader::OnSkippedStart(void* self, const char*, const char**)
{
    ++static_cast<TCIMXmlLoader*>(self)->fSkipDepth;
}

void TCIMXmlLoader::OnSkippedEnd(void* self, const char* name)
{
    TCIMXmlLoader& loader = *static_cast<TCIMXmlLoader*>(self);
    if (--loader.fSkipDepth != 0) {
        return;
    }
    // The usual handlers come back before the end tag is handled, so the next event is read
    // normally. OnEnd is called by hand because expat has delivered this end tag already and will
    // not send it again.
    XML_SetElementHandler(loader.fParser, &TCIMXmlLoader::OnStart, &TCIMXmlLoader::OnEnd);
    XML_SetCharacterDataHandler(loader.fParser, &TCIMXmlLoader::OnText);
    OnEnd(self, name);
}

void TCIMXmlLoader::OnSkippedEntity(void* self, const char* name, int isParameterEntity)
{
    TCIMXmlLoader& loader = *static_cast<TCIMXmlLoader*>(self);
    loader.Guard([&] {
        loader.Fail(TKSVStatusCode::kParseError, std::string("entity ") + (isParameterEntity ? "%" : "&") + name +
                                                     "; is not defined here (external entities are not read)");
    });
}

void TCIMXmlLoader::OnXmlDecl(void* self, const char*, const char* encoding, int)
{
    TCIMXmlLoader& loader = *static_cast<TCIMXmlLoader*>(self);
    // The encoding goes into the fingerprints made and compared from here on, so equal bytes are
    // matched together with the encoding they are read in. A document without an XML declaration
    // keeps the 0 set in the constructor.
    loader.Guard([&] { loader.fEncoding = TSourceFingerprint::EncodingKey(encoding); });
}

// Told before the subset is read: a parameter entity in it would go unseen.
void TCIMXmlLoader::OnDoctype(void* self, const char* name, const char*, const char*, int hasInternalSubset)
{
    TCIMXmlLoader& loader = *static_cast<TCIMXmlLoader*>(self);
    if (hasInternalSubset) {
        loader.Guard([&] {
            loader.Fail(TKSVStatusCode::kParseError, std::string("DOCTYPE ") + name +
                                                         " has an internal subset: a schema file declares no "
                                                         "entities (or anything else) of its own");
        });
    }
}

// The handler's argument is the loader, set with XML_SetExternalEntityRefHandlerArg.
int TCIMXmlLoader::OnExternalEntity(XML_ParserStruct* self, const char*, const char*, const char* systemId, const char*)
{
    TCIMXmlLoader& loader = *reinterpret_cast<TCIMXmlLoader*>(self);
    loader.Guard([&] {
        loader.Fail(TKSVStatusCode::kParseError,
                    std::string("external entity \"") + (systemId != nullptr ? systemId : "") + "\" is not read");
    });
    // Makes expat give up with an error of its own. Check still reports the fault kept above, with
    // its file and line, because it looks at fFault first.
    return XML_STATUS_ERROR;
}

void TCIMXmlLoader::Stop(std::exception_ptr fault)
{
    // Runs inside the failing callback, while the parser still stands at the event, so the line is
    // the one at fault. Context builds strings and may throw; as nothing may leave a callback,
    // such a failure only empties the context and the fault itself is kept.
    fFault = fault;
    fFaultLine = CurrentLine();
    try {
        fFaultContext = Context();
    } catch (...) {
        fFaultContext.clear();
    }
    // XML_FALSE stops for good, in contrast to the stop in JumpOverContent, which Load resumes.
    XML_StopParser(fParser, XML_FALSE);
}

void TCIMXmlLoader::Report()
{
    // Called after expat has returned, where throwing is allowed. The fault is thrown again just
    // to sort it by type and add file, line and context.
    const std::string where = Where(fFaultLine);
    try {
        std::rethrow_exception(fFault);
    } catch (const TKSVException& fault) {
        // The new exception puts the status phrase in front by itself, so the bare detail is used
        // where there is one; what() would bring the phrase in a second time.
        const std::string detail = fault.GetDetail().empty() ? fault.what() : fault.GetDetail();
        const std::string text = where + detail + fFaultContext;
        TRootObject::GetCoreLogger()->Log(ILogger::kError, text);
        throw TKSVException(fault.GetStatus(), text);
    } catch (const std::exception& fault) {
        TRootObject::GetCoreLogger()->Log(ILogger::kError, where + fault.what() + fFaultContext);
        // Other exceptions keep their type and text for the caller; the place is told only in the
        // log.
        throw;
    } catch (...) {
        TRootObject::GetCoreLogger()->Log(ILogger::kError, where + "unknown exception" + fFaultContext);
        throw;
    }
}

void TCIMXmlLoader::ReportParseError()
{
    // For malformed XML that expat found itself. No callback failed, so there is no kept line, and
    // the parser's present position is used.
    const std::string text = Where(CurrentLine()) + XML_ErrorString(XML_GetErrorCode(fParser));
    TRootObject::GetCoreLogger()->Log(ILogger::kError, text);
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kParseError), text);
}

std::string TCIMXmlLoader::Where(unsigned long line) const
{
    return fFileName + ", line " + std::to_string(line) + ": ";
}

// Names the declarations open at a fault, outermost first.
std::string TCIMXmlLoader::Context() const
{
    // Walks the stack from the root inwards and adds the element name and the declared name of
    // each open declaration. For a qualifier in a property of a class that makes three entries, in
    // that order. Elements without a name are left out, and if none has one the text stays empty,
    // without a closing bracket.
    std::string context;
    for (std::size_t i = 0; i < fStack.size(); ++i) {
        const EElement element = fStack[i];
        const std::string* name = nullptr;
        if (element == V::kClass) {
            name = &fClassName;
        } else if (element == V::kInstance) {
            name = &fInstanceClassName;
        } else if (IsPropertyElement(element)) {
            name = &fProperty.fName;
        } else if (element == V::kMethod) {
            name = &fMethodName;
        } else if (IsParameterElement(element)) {
            name = &fParameter.fName;
        } else if (element == V::kQualifier || element == V::kQualifierDeclaration) {
            name = &fQualifier.fName;
        }
        if (name != nullptr) {
            context += std::string(context.empty() ? " (in " : ", ") + V::GetName(element) + " " + *name;
        }
    }
    return context.empty() ? context : context + ")";
}

void TCIMXmlLoader::Fail(unsigned int status, const std::string& what) const
{
    // Never returns, so the code after a failed check need not handle the bad case, and a switch
    // case ending in Fail needs no break. In the callbacks Guard catches the exception.
    throw TKSVException(TKSVStatusCode(status), what);
}

// ---- Repeated members

// Called once the member's start tag is read; its content starts after it
// (an empty element has none). The origin is non-null only for a feature of
// the memory model.
template <class TFeature> void TCIMXmlLoader::TakeOverRepeatedContent(TFeature* feature, const TFeature* origin)
{
    // Set even without an origin, because ContentSource needs it at the member's end tag.
    // Parameters do not come through here, so a method's start is still in place when the method
    // ends.
    fContentStart = EventEnd();
    if (origin != nullptr && feature->CanTakeContentOf(*origin) && RepeatsContent(origin->GetSource())) {
        // The qualifiers come with the content taken over, so the following begun for this member
        // ends here, and FinishFollowing then does nothing at the end tag.
        fInherited.Stop();
        feature->TakeContentOf(*origin);
        // From here the member's inner elements are ignored in either case. The jump on the next
        // line only spares the parser the walk through them and may decline without harm.
        SkipContent();
        JumpOverContent(origin->GetSource().GetLength());
    }
}

bool TCIMXmlLoader::RepeatsContent(const TSourceFingerprint& source) const
{
    if (!fCanRepeat || !source.IsKnown()) {
        return false;
    }
    const std::size_t from = fContentStart;
    // An empty element has no content to take over.
    if (from < 2 || from > fDocumentLength || fDocument[from - 2] == '/') {
        return false;
    }
    return source.IsStartOf(fDocument + from, fDocumentLength - from, fEncoding);
}

// The member's content and end tag, read now that the end tag is.
TSourceFingerprint TCIMXmlLoader::ContentSource() const
{
    const std::size_t to = EventEnd();
    // With nothing between the start tag and the end of the end tag, as for an empty element, an
    // empty fingerprint is returned.
    if (to > fDocumentLength || to <= fContentStart) {
        return TSourceFingerprint();
    }
    return TSourceFingerprint::Of(fDocument + fContentStart, to - fContentStart, fEncoding);
}

std::size_t TCIMXmlLoader::EventEnd() const
{
    // Expat counts only the bytes it was given, so the bytes jumped over are added to get a place
    // in the document. After a jump of 400 bytes, an event that expat sees at 600 with 10 bytes
    // ends at 1010. This is why Load raises fJumped before it resumes the parser.
    return static_cast<std::size_t>(XML_GetCurrentByteIndex(fParser) + XML_GetCurrentByteCount(fParser)) + fJumped;
}

unsigned long TCIMXmlLoader::CurrentLine() const
{
    return XML_GetCurrentLineNumber(fParser) + fJumpedLines;
}

// The parser is given the document up to just after the start tag of each
// member marked as repeating its origin's: where the parser pauses if that
// member's content is taken over. Any other stop (a '>' inside an attribute
// value, a tag inside a comment) only splits the text once more.
std::size_t TCIMXmlLoader::NextStop(std::size_t at) const
{
    // A piece holds at most 2 to the power of 30 bytes, which fits the int that XML_Parse takes.
    // The result lies past at as long as text remains, so the loop in Load moves on with each
    // round.
    const std::size_t limit = at + std::min(fDocumentLength - at, kMaxPiece);
    if (!fCanRepeat) {
        return limit;
    }
    const char* const end = fDocument + limit;
    const char* from = fDocument + at;
    while (from < end) {
        const char* tag = static_cast<const char*>(std::memchr(from, '<', static_cast<std::size_t>(end - from)));
        if (tag == nullptr) {
            return limit;
        }
        from = tag + 1;
        // Eight characters are the least a METHOD tag takes with its brackets, and the test keeps
        // tag[1] inside the piece. P and M are the only first letters that IsRepeatedMemberAt can
        // accept, so most tags are passed over cheaply.
        if (end - tag < 8 || (tag[1] != 'P' && tag[1] != 'M')) {
            continue;
        }
        const char* tagEnd = static_cast<const char*>(std::memchr(tag, '>', static_cast<std::size_t>(end - tag)));
        // The tag is not closed within this piece. If it goes on in the next one it is missed as a
        // stop, which again costs only the jump.
        if (tagEnd == nullptr) {
            return limit;
        }
        if (IsRepeatedMemberAt(tag, tagEnd)) {
            // One past the closing bracket, the same place that EventEnd gives for this start tag.
            // JumpOverContent relies on the two being equal.
            return static_cast<std::size_t>(tagEnd + 1 - fDocument);
        }
        // Past the tag: a text of many '<' and one late '>' is searched once.
        from = tagEnd + 1;
    }
    return limit;
}

void TCIMXmlLoader::JumpOverContent(std::size_t contentLength)
{
    const std::size_t from = fContentStart;
    // Only when the parser was given nothing past the start tag, and the
    // document goes on past the content.
    if (from != fFedEnd || contentLength == 0 || contentLength >= fDocumentLength - from) {
        return;
    }
    // The content (that the fingerprint matched) ends where its end tag
    // starts: at the last '<' it covers.
    const std::size_t endTag = std::string_view(fDocument + from, contentLength).rfind('<');
    // At 0 the end tag comes first and there is nothing to jump over.
    if (endTag == std::string_view::npos || endTag == 0) {
        return;
    }
    // Always above 0 here, so 0 can stand for no jump in Load.
    fJumpTo = from + endTag;
    // XML_TRUE makes the stop resumable: XML_Parse then returns XML_STATUS_SUSPENDED, which Load
    // waits for.
    XML_StopParser(fParser, XML_TRUE);
}

// As the parser counts them: a line ends at a line feed, a return, or both.
void TCIMXmlLoader::CountJumpedLines(std::size_t from, std::size_t to)
{
    const std::string_view text(fDocument + from, to - from);
    // Without a return in the text, counting line feeds is enough, and the slower loop below is
    // not needed.
    if (text.find('\r') == std::string_view::npos) {
        fJumpedLines += static_cast<unsigned long>(std::count(text.begin(), text.end(), '\n'));
        return;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A return directly before a line feed is not counted, because the line feed is. The text
        // a, return, line feed, b, return, c, line feed thus has three line ends.
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            ++fJumpedLines;
        }
    }
}

// ---- Dispatch

void TCIMXmlLoader::StartElement(const char* name, const char** attributes)
{
    // An empty stack stands for the document itself, so the root element is checked like any
    // other.
    const EElement parent = fStack.empty() ? V::kDocument : fStack.back();
    const EElement element = V::FindIn(name, parent);
    if (element == V::kUnknown) {
        // Looks the name up again without regard to its parent, just to tell an unknown element
        // from one in the wrong place.
        if (V::Find(name) == V::kUnknown) {
            Fail(TKSVStatusCode::kParseError, std::string("unknown element ") + name);
        }
        Fail(TKSVStatusCode::kParseError, std::string(name) + " is not allowed in " + V::GetName(parent));
    }
    // Pushed before the switch, so in the Start methods the top of the stack is the element being
    // started and Parent() is the one around it. The failures above come before the push, so their
    // context names only the elements around the bad one.
    fStack.push_back(element);
    switch (element) {
    case V::kValue:
    case V::kKeyValue:
    case V::kHost:
        // Only the length is reset; the buffer and its room serve each text in turn.
        fTextLength = 0;
        if (element == V::kKeyValue) {
            StartKeyValue(attributes);
        }
        break;
    case V::kValueArray:
        fArrayChars.clear();
        fArrayEnds.clear();
        break;
    case V::kValueReference:
        fHaveReference = false;
        break;
    case V::kValueNull:
        // A null element cannot be kept in a value, and dropping it would shift the others.
        Fail(TKSVStatusCode::kNotSupported, "null array elements (VALUE.NULL) are not supported");
    case V::kQualifier:
        StartQualifier(attributes);
        break;
    case V::kProperty:
    case V::kPropertyArray:
    case V::kPropertyReference:
        StartProperty(element, attributes);
        break;
    case V::kParameter:
    case V::kParameterReference:
    case V::kParameterArray:
    case V::kParameterRefArray:
        StartParameter(element, attributes);
        break;
    case V::kMethod:
        StartMethod(attributes);
        break;
    case V::kClass:
        StartClass(attributes);
        break;
    case V::kInstance:
        StartInstance(attributes);
        break;
    case V::kQualifierDeclaration:
        StartQualifierDeclaration(attributes);
        break;
    case V::kScope:
        StartScope(attributes);
        break;
    case V::kValueObject:
    case V::kValueNamedObject:
    case V::kValueObjectWithPath:
    case V::kValueObjectWithLocalPath:
        StartObject();
        break;
    case V::kInstanceName:
        StartInstanceName(attributes);
        break;
    case V::kKeyBinding:
        StartKeyBinding(attributes);
        break;
    case V::kClassName:
        StartClassName(attributes);
        break;
    case V::kNamespace:
        // The name only has to be there. It is not used further, and the objects go into fTarget
        // whatever it says.
        RequiredAttribute(attributes, "NAME");
        break;
    // These elements only wrap others and need no state. They are listed instead of a default
    // label so that a compiler can point out an element kind the switch does not handle.
    case V::kDocument:
    case V::kCim:
    case V::kDeclaration:
    case V::kDeclGroup:
    case V::kDeclGroupWithName:
    case V::kDeclGroupWithPath:
    case V::kNamespacePath:
    case V::kLocalNamespacePath:
    case V::kClassPath:
    case V::kLocalClassPath:
    case V::kInstancePath:
    case V::kLocalInstancePath:
    case V::kUnknown:
        break;
    }
}

void TCIMXmlLoader::EndElement()
{
    // The ending element is still on top while the End methods run, so Parent() and GrandParent()
    // mean the same as at its start. The pop therefore has to stay the last step.
    switch (fStack.back()) {
    case V::kValue:
        EndValue();
        break;
    case V::kValueArray:
        EndValueArray();
        break;
    case V::kValueReference:
        EndValueReference();
        break;
    case V::kQualifier:
        EndQualifier();
        break;
    case V::kProperty:
    case V::kPropertyArray:
    case V::kPropertyReference:
        EndProperty();
        break;
    case V::kParameter:
    case V::kParameterReference:
    case V::kParameterArray:
    case V::kParameterRefArray:
        // Finishes the following while the parameter and its origin are still set. The two raw
        // pointers are cleared together with the owner, so that nothing later takes them for a
        // parameter being read.
        FinishFollowing(fStack.back(), fParameterMemory, fParameterOrigin);
        fParameterDecl.reset();
        fParameterMemory = nullptr;
        fParameterOrigin = nullptr;
        break;
    case V::kMethod:
        // Does something only for a method without parameters, because StartParameter has ended
        // the method's following otherwise.
        FinishFollowing(V::kMethod, fMethodMemory, fMethodOrigin);
        // A method read in full gets its fingerprint here, so that a class read later can
        // recognize the same text. One that already has a known source keeps it.
        if (fMethodMemory != nullptr && fCanRepeat && !fMethodMemory->GetSource().IsKnown()) {
            fMethodMemory->SetReadFrom(ContentSource());
        }
        fMethod.reset();
        fMethodMemory = nullptr;
        fMethodOrigin = nullptr;
        break;
    case V::kClass:
        EndClass();
        break;
    case V::kInstance:
        EndInstance();
        break;
    case V::kQualifierDeclaration:
        EndQualifierDeclaration();
        break;
    case V::kInstanceName:
        EndInstanceName();
        break;
    case V::kKeyValue:
        EndKeyValue();
        break;
    case V::kDocument:
    case V::kCim:
    case V::kDeclaration:
    case V::kDeclGroup:
    case V::kDeclGroupWithName:
    case V::kDeclGroupWithPath:
    case V::kScope:
    case V::kValueNull:
    case V::kValueObject:
    case V::kValueNamedObject:
    case V::kValueObjectWithPath:
    case V::kValueObjectWithLocalPath:
    case V::kNamespacePath:
    case V::kLocalNamespacePath:
    case V::kHost:
    case V::kNamespace:
    case V::kClassPath:
    case V::kLocalClassPath:
    case V::kClassName:
    case V::kInstancePath:
    case V::kLocalInstancePath:
    case V::kKeyBinding:
    case V::kUnknown:
        break;
    }
    fStack.pop_back();
}

void TCIMXmlLoader::Text(const char* text, int length)
{
    const std::size_t end = fTextLength + static_cast<std::size_t>(length);
    // Doubling keeps the number of copies low for a long text that comes in many pieces, and max
    // covers a piece larger than that. With room for 64, 60 used and 10 more to come, end is 70
    // and the new size 128.
    fText.resize(std::max(end, 2 * fText.size()));
    std::memcpy(fText.data() + fTextLength, text, static_cast<std::size_t>(length));
    fTextLength = end;
}

// A copy of exactly the text's size; the buffer keeps its room.
std::string TCIMXmlLoader::TextRead() const
{
    return std::string(fText.data(), fTextLength);
}

TCIMXmlLoader::EElement TCIMXmlLoader::Parent() const
{
    // A missing ancestor is given as kDocument, so callers need not check the depth first.
    return fStack.size() >= 2 ? fStack[fStack.size() - 2] : V::kDocument;
}

TCIMXmlLoader::EElement TCIMXmlLoader::GrandParent() const
{
    return fStack.size() >= 3 ? fStack[fStack.size() - 3] : V::kDocument;
}

// Whether the property being read belongs to an instance (the stack holds it on top).
bool TCIMXmlLoader::InInstance() const
{
    return Parent() == V::kInstance;
}

// ---- Objects

void TCIMXmlLoader::StartObject()
{
    // Forgets a path left from an earlier object, so that it cannot be attached to the next
    // instance.
    fHaveObjectPath = false;
}

void TCIMXmlLoader::StartClass(const char** attributes)
{
    fClassName = RequiredName(attributes, "NAME");
    const char* superName = Attribute(attributes, "SUPERCLASS");
    // The names are kept in lower case because CIM names ignore case: CIM_A and cim_a count as one
    // class. The test comes before anything is allocated.
    if (!fClassesInFile.insert(TNoCase::Lower(fClassName)).second) {
        Fail(TKSVStatusCode::kAlreadyExists, "class " + fClassName + " is declared twice in this file");
    }
    fClassLine = CurrentLine();
    fExistingClass = fTarget->GetClass(fClassName, NoContext());
    // Runs before the superclass is looked up, so a class that another file declared is reported
    // as such, whatever superclass the new declaration names.
    RefuseRedeclaration();
    boost::shared_ptr<ICIMClass> superClass;
    if (superName != nullptr) {
        if (!IsCIMName(superName)) {
            Fail(TKSVStatusCode::kParseError, std::string("SUPERCLASS \"") + superName + "\" is not a CIM name");
        }
        if (SameName(superName, fClassName)) {
            Fail(TKSVStatusCode::kInvalidSuperClass, "class " + fClassName + " names itself as its superclass");
        }
        // The superclass must be in the namespace already, so a file that declares it has to be
        // loaded before this one.
        superClass = fTarget->GetClass(superName, NoContext());
        if (!superClass) {
            Fail(TKSVStatusCode::kInvalidSuperClass,
                 std::string("superclass ") + superName + " of " + fClassName + " is not in the namespace");
        }
    }
    // The new class stays out of the namespace until EndClass, so a fault halfway through leaves
    // no partial class there.
    fClass = fTarget->AllocateClass(fClassName, superClass, NoContext());
    // Null for a class of another implementation. Its members are then built through the
    // interfaces and have no origin to follow or take content from.
    fClassMemory = dynamic_cast<TMemoryClass*>(fClass.get());
    if (fClassMemory != nullptr) {
        fClassMemory->PrefetchInherited();
    }
}

// A class that another file declared stays as that file made it: two files
// of one list that declare one class are a fault of the list, and the second
// must not quietly change what the first one's subclasses inherit.
void TCIMXmlLoader::RefuseRedeclaration() const
{
    const TMemoryClass* existing = dynamic_cast<const TMemoryClass*>(fExistingClass.get());
    // A class passes when it is new, is not of the memory model, has no file recorded, or came
    // from this same file, which is the case of loading a file again.
    if (existing != nullptr && !existing->GetOriginFile().empty() && existing->GetOriginFile() != fFileName) {
        Fail(TKSVStatusCode::kAlreadyExists,
             "class " + fClassName + " is declared again; " + existing->GetOriginFile() + ", line " +
                 std::to_string(existing->GetOriginLine()) + " declared it, and that declaration stays");
    }
}

// The class is complete: it joins the namespace whole, or updates the class
// already there (from this same file) so that loading a file again changes nothing.
void TCIMXmlLoader::EndClass()
{
    // On a reload the object already in the namespace is the one kept and reported as loaded, not
    // the one just read. As loaded is a reference, it has to be used before the members are reset
    // below.
    const boost::shared_ptr<ICIMClass>& loaded = fExistingClass ? fExistingClass : fClass;
    if (fExistingClass) {
        fJournal.ChangeClass(fExistingClass, fClass);
    } else {
        fJournal.AddClass(fClass);
    }
    if (TMemoryClass* memory = dynamic_cast<TMemoryClass*>(loaded.get())) {
        memory->SetOrigin(fFileName, fClassLine);
    }
    fLoaded.push_back(loaded);
    fClass.reset();
    fClassMemory = nullptr;
    fExistingClass.reset();
}

void TCIMXmlLoader::StartInstance(const char** attributes)
{
    fInstanceClassName = RequiredName(attributes, "CLASSNAME");
    fInstanceClass = fTarget->GetClass(fInstanceClassName, NoContext());
    if (!fInstanceClass) {
        Fail(TKSVStatusCode::kNotFound, "class " + fInstanceClassName + " of the instance is not in the namespace");
    }
    // A path read before the instance must name the same class, case aside. A path naming its
    // superclass or a subclass is refused.
    if (fHaveObjectPath && !SameName(fObjectPath.GetClassName(), fInstanceClassName)) {
        Fail(TKSVStatusCode::kInvalidParameter,
             "the instance path names class " + fObjectPath.GetClassName() + ", not " + fInstanceClassName);
    }
    fInstance = fInstanceClass->AllocateInstance(NoContext());
}

void TCIMXmlLoader::EndInstance()
{
    if (fHaveObjectPath) {
        // The path is set before the journal adds the instance, so the instance arrives in the
        // namespace with it. Clearing the flag keeps the path from being used twice.
        fInstance->SetPath(fObjectPath);
        fHaveObjectPath = false;
    }
    fJournal.AddInstance(fInstanceClass, fInstance);
    fLoaded.push_back(fInstance);
    fInstance.reset();
    fInstanceClass.reset();
}

// ---- Qualifier declarations

void TCIMXmlLoader::StartQualifierDeclaration(const char** attributes)
{
    // The whole state is replaced here, while StartQualifier resets single fields. That also
    // clears the array flags, which EndQualifierDeclaration relies on.
    fQualifier = TQualifierState();
    fQualifier.fName = RequiredName(attributes, "NAME");
    // No SCOPE element leaves the qualifier unrestricted.
    fQualifier.fScope = ICIMQualifierDecl::kScopeAny;
    bool typeGiven = false;
    for (const char** a = attributes; *a != nullptr; a += 2) {
        const char* name = a[0];
        const char* text = a[1];
        if (IsText(name, "TYPE")) {
            fQualifier.fType = TypeAttribute(text);
            typeGiven = true;
        } else if (IsText(name, "ISARRAY")) {
            fQualifier.fArrayGiven = true;
            fQualifier.fArray = BooleanAttribute(name, text);
        } else if (IsText(name, "ARRAYSIZE")) {
            ArraySizeAttribute(text);
        } else {
            // Any other attribute goes to ReadFlavor, which leaves the flavor alone if it does not
            // know the name.
            ReadFlavor(name, text, fQualifier.fFlavor);
        }
    }
    if (!typeGiven) {
        Fail(TKSVStatusCode::kParseError, "QUALIFIER.DECLARATION has no TYPE attribute");
    }
    if (!fQualifierDeclsInFile.insert(TNoCase::Lower(fQualifier.fName)).second) {
        Fail(TKSVStatusCode::kAlreadyExists, "qualifier " + fQualifier.fName + " is declared twice in this file");
    }
}

void TCIMXmlLoader::StartScope(const char** attributes)
{
    struct TScopeName {
        const char* fName;
        ICIMQualifierDecl::EScope fScope;
    };
    static const TScopeName kScopes[] = {
        {"CLASS", ICIMQualifierDecl::kScopeClass},           {"ASSOCIATION", ICIMQualifierDecl::kScopeAssociation},
        {"REFERENCE", ICIMQualifierDecl::kScopeReference},   {"PROPERTY", ICIMQualifierDecl::kScopeProperty},
        {"METHOD", ICIMQualifierDecl::kScopeMethod},         {"PARAMETER", ICIMQualifierDecl::kScopeParameter},
        {"INDICATION", ICIMQualifierDecl::kScopeIndication},
    };
    // A SCOPE element replaces the unrestricted scope: it starts from none and adds a bit for each
    // attribute that is true. CLASS true and PROPERTY false leave only kScopeClass, and a SCOPE
    // without attributes leaves no scope at all.
    int scope = ICIMQualifierDecl::kScopeNone;
    for (const TScopeName& entry : kScopes) {
        const char* text = Attribute(attributes, entry.fName);
        if (text != nullptr && BooleanAttribute(entry.fName, text)) {
            scope |= entry.fScope;
        }
    }
    fQualifier.fScope = static_cast<ICIMQualifierDecl::EScope>(scope);
}

void TCIMXmlLoader::EndQualifierDeclaration()
{
    const TValueSlot& slot = fQualifier.fValue;
    // ISARRAY decides when it is given, else the shape of the default value, and with neither the
    // qualifier is a scalar. A default value that contradicts ISARRAY is a fault, while a missing
    // one becomes a null of the declared type and shape.
    const bool isArray = fQualifier.fArrayGiven ? fQualifier.fArray : slot.fPresent && slot.fValue.IsArray();
    if (slot.fPresent && slot.fValue.IsArray() != isArray) {
        Fail(TKSVStatusCode::kTypeMismatch, std::string("the default value of qualifier ") + fQualifier.fName +
                                                (isArray ? " is not an array" : " is an array, but ISARRAY is false"));
    }
    const TCIMValue value = TakeValue(fQualifier.fValue, fQualifier.fType, isArray);
    boost::shared_ptr<ICIMQualifierDecl> decl =
        fJournal.SetQualifierDecl(fQualifier.fName, value, fQualifier.fScope, fQualifier.fFlavor);
    fLoaded.push_back(decl);
    // Qualifiers met from here on see the new declaration.
    fDeclCache.clear();
}

// ---- Qualifiers

void TCIMXmlLoader::StartQualifier(const char** attributes)
{
    // Resetting the fields one by one lets fName keep its room from one qualifier to the next.
    // Leftovers from the last qualifier must not survive, above all fInherited, which points into
    // another declaration.
    fQualifier.fValue.fPresent = false;
    fQualifier.fValue.fInherited = nullptr;
    fQualifier.fFlavor = ICIMQualifierDecl::kFlavorDefault;
    fQualifier.fPropagated = false;
    fQualifier.fArrayGiven = false;
    const char* name = nullptr;
    const char* type = nullptr;
    for (const char** a = attributes; *a != nullptr; a += 2) {
        if (IsText(a[0], "NAME")) {
            name = a[1];
        } else if (IsText(a[0], "TYPE")) {
            type = a[1];
        } else if (IsText(a[0], "PROPAGATED")) {
            fQualifier.fPropagated = BooleanAttribute(a[0], a[1]);
        } else {
            ReadFlavor(a[0], a[1], fQualifier.fFlavor);
        }
    }
    // Set before the checks, so that the context of a fault can name the qualifier.
    fQualifier.fName = name != nullptr ? name : "";
    if (name == nullptr || type == nullptr) {
        Fail(TKSVStatusCode::kParseError,
             std::string("QUALIFIER has no ") + (name == nullptr ? "NAME" : "TYPE") + " attribute");
    }
    if (!IsCIMName(name)) {
        Fail(TKSVStatusCode::kParseError, std::string("NAME \"") + name + "\" is not a CIM name");
    }
    fQualifier.fType = TypeAttribute(type);
    // Only for a qualifier directly in the feature being followed, since only there can the coming
    // text be compared with the origin's.
    if (Parent() == fFollowed) {
        fInherited.PrefetchNextText();
    }
}

void TCIMXmlLoader::EndQualifier()
{
    // Instances carry no qualifiers of their own.
    const EElement owner = Parent();
    // The value has been read and checked by now and is simply dropped; the next qualifier resets
    // the slot.
    if (owner == V::kInstance || (IsPropertyElement(owner) && GrandParent() == V::kInstance)) {
        return;
    }
    const TValueSlot& slot = fQualifier.fValue;
    const ICIMQualifier* inherited = slot.fInherited;
    // A value marked as inherited is not in the slot itself, so its shape is taken from the
    // origin's qualifier.
    const bool isArray =
        inherited != nullptr ? inherited->GetValue().IsArray() : slot.fPresent && slot.fValue.IsArray();
    const TDeclPtr& decl = QualifierDecl(isArray);
    const TCIMValue& declared = decl->GetDefaultValue();
    // Only a value that is there can have the wrong shape. A qualifier without one gets a null in
    // the declared shape further down.
    if (slot.fPresent && isArray != declared.IsArray()) {
        Fail(TKSVStatusCode::kTypeMismatch,
             "qualifier " + fQualifier.fName + " is declared " + (declared.IsArray() ? "as an array" : "as a scalar"));
    }
    // Has to run before TakeValue. If the text matched but another part did not, it puts the
    // origin's value into the slot, where TakeValue then finds it.
    if (TakeInherited(owner, decl)) {
        return;
    }
    AddQualifier(owner, decl, TakeValue(fQualifier.fValue, fQualifier.fType, declared.IsArray()));
}

// A qualifier the same in every part as the followed origin's next one is
// that one; any other ends the following, and the declaration holds what
// came so far and the new one.
bool TCIMXmlLoader::TakeInherited(EElement owner, const TDeclPtr& decl)
{
    if (!fInherited.IsFollowing() || owner != fFollowed) {
        return false;
    }
    TValueSlot& slot = fQualifier.fValue;
    const ICIMQualifier* inherited = slot.fInherited;
    // Set at the value's end tag when the text matched the origin's next qualifier. A qualifier
    // without a value is never marked, so it ends the following as well.
    if (inherited != nullptr) {
        const TCIMValue& value = inherited->GetValue();
        slot.fPresent = false;
        slot.fInherited = nullptr;
        // The text alone is not enough: flavor, propagation and declared type must agree too
        // before the origin's qualifier object is shared instead of a new one being made.
        if (inherited->GetFlavor() == fQualifier.fFlavor && inherited->IsPropagated() == fQualifier.fPropagated &&
            decl->GetDefaultValue().GetType() == value.GetType()) {
            fInherited.Advance();
            return true;
        }
        // Suppose the origin has qualifiers A, B and C, and C comes with the same text but another
        // flavor. The value is copied into the slot, StopFollowing puts A and B into the feature,
        // and EndQualifier then adds C as a new qualifier, so the order is kept.
        slot.fValue = value;
        slot.fPresent = true;
    }
    StopFollowing();
    return false;
}

// The element on top of the stack is the feature whose origin's qualifiers these are.
void TCIMXmlLoader::StartFollowing(const TInheritedQualifiers::TList* origin)
{
    fInherited.Follow(origin);
    fFollowed = fStack.back();
}

void TCIMXmlLoader::StopFollowing()
{
    // An origin is looked up only where the matching memory pointer is set, so the feature
    // followed is never null here. What is neither property nor parameter is a method.
    TMemoryPropertyDecl* feature = IsPropertyElement(fFollowed)    ? fPropertyMemory
                                   : IsParameterElement(fFollowed) ? fParameterMemory
                                                                   : nullptr;
    if (feature != nullptr) {
        PutFollowed(*feature);
    } else {
        PutFollowed(*fMethodMemory);
    }
    // Comes after PutFollowed, which still reads the matched qualifiers from fInherited.
    fInherited.Stop();
}

// The origin's qualifiers that came again, into the feature.
template <class TFeature> void TCIMXmlLoader::PutFollowed(TFeature& feature)
{
    for (auto qualifier = fInherited.Begin(); qualifier != fInherited.End(); ++qualifier) {
        feature.PutSharedQualifier(*qualifier);
    }
}

// The feature followed ends: it holds its origin's whole list when every
// qualifier came again, else those that did.
template <class TFeature>
void TCIMXmlLoader::FinishFollowing(EElement element, TFeature* feature, const TFeature* origin)
{
    // Returns at once if the following has ended already, through a differing qualifier, a
    // take-over of the content or, for a method, its first parameter. Callers can therefore call
    // it without checking.
    if (!fInherited.IsFollowing() || fFollowed != element || feature == nullptr || origin == nullptr) {
        return;
    }
    // Only a feature that repeated the complete list may take it. If the origin has three
    // qualifiers and just the first two came again, those two are put in one by one and the third
    // stays out.
    if (fInherited.IsWhole()) {
        feature->TakeQualifiersOf(*origin);
    } else {
        PutFollowed(*feature);
    }
    fInherited.Stop();
    feature->ShareWith(*origin);
}

// A scalar's text or an array's texts.
template <class TText> bool TCIMXmlLoader::IsInheritedValue(const TText& text)
{
    // At the end tag of the value the qualifier is the parent and its feature the grandparent.
    // Comparing the raw text here, before a TCIMValue is built, means that a repeated long
    // description costs a comparison and not a copy.
    const ICIMQualifier* next = GrandParent() == fFollowed ? fInherited.Next(fQualifier.fName) : nullptr;
    if (next == nullptr || !TInheritedQualifiers::HasText(*next, fQualifier.fType, text)) {
        return false;
    }
    MarkInherited(fQualifier.fValue, *next);
    return true;
}

void TCIMXmlLoader::MarkInherited(TValueSlot& slot, const ICIMQualifier& inherited)
{
    if (slot.fPresent) {
        Fail(TKSVStatusCode::kParseError, std::string(V::GetName(Parent())) + " holds more than one value");
    }
    // The slot now counts as filled although fValue was not set: the value is still in the
    // origin's qualifier. TakeInherited has to settle that before TakeValue may read the slot.
    slot.fPresent = true;
    slot.fInherited = &inherited;
}

// The memory model's features take the value over; other elements, and
// classes, whose qualifiers are few, get a copy through their interface.
void TCIMXmlLoader::AddQualifier(EElement owner, const TDeclPtr& decl, TCIMValue&& value)
{
    TMemoryPropertyDecl* feature = IsPropertyElement(owner)    ? fPropertyMemory
                                   : IsParameterElement(owner) ? fParameterMemory
                                                               : nullptr;
    if (feature != nullptr) {
        feature->TakeQualifier(decl, std::move(value), fQualifier.fFlavor, fQualifier.fPropagated);
        return;
    }
    if (owner == V::kMethod && fMethodMemory != nullptr) {
        fMethodMemory->TakeQualifier(decl, std::move(value), fQualifier.fFlavor, fQualifier.fPropagated);
        return;
    }
    ICIMNamedElement& element = QualifierOwner();
    // Here value is passed as an lvalue and so is not moved from, unlike in the two branches
    // above.
    boost::shared_ptr<ICIMQualifier> qualifier =
        element.AllocateQualifier(decl, value, fQualifier.fFlavor, NoContext());
    if (fQualifier.fPropagated) {
        qualifier->SetPropagated(true);
    }
    element.AddQualifier(std::move(qualifier), NoContext());
}

ICIMNamedElement& TCIMXmlLoader::QualifierOwner()
{
    const EElement owner = Parent();
    if (owner == V::kClass) {
        return *fClass;
    }
    if (owner == V::kMethod) {
        return *fMethod;
    }
    if (IsParameterElement(owner)) {
        return *fParameterDecl;
    }
    return *fPropertyDecl;
}

TCIMXmlLoader::TDeclCacheEntry& TCIMXmlLoader::DeclCacheEntry()
{
    // The names are compared with case, so the same qualifier in another spelling gets an entry
    // and a namespace lookup of its own.
    for (TDeclCacheEntry& entry : fDeclCache) {
        if (entry.fName == fQualifier.fName) {
            return entry;
        }
    }
    fDeclCache.emplace_back();
    fDeclCache.back().fName = fQualifier.fName;
    return fDeclCache.back();
}

// The namespace's declaration of the qualifier, or, as the DMTF ships its
// declarations apart from the classes, one made from the qualifier's own type.
const TCIMXmlLoader::TDeclPtr& TCIMXmlLoader::QualifierDecl(bool isArray)
{
    // The result is a reference into this cache entry, not a copy. It is meant for the qualifier
    // being finished and must not be kept past a change of the cache.
    TDeclCacheEntry& entry = DeclCacheEntry();
    // The flag also remembers a lookup that found nothing, so an undeclared qualifier does not ask
    // the namespace again each time it appears.
    if (!entry.fLookedUp) {
        entry.fDeclared = fTarget->GetQualifierDecl(fQualifier.fName, NoContext());
        entry.fLookedUp = true;
    }
    if (entry.fDeclared) {
        if (entry.fDeclared->GetDefaultValue().GetType() != fQualifier.fType) {
            Fail(TKSVStatusCode::kTypeMismatch, "qualifier " + fQualifier.fName + " is declared as " +
                                                    entry.fDeclared->GetDefaultValue().GetType().GetName() + ", not " +
                                                    T(fQualifier.fType).GetName());
        }
        return entry.fDeclared;
    }
    // One made-up declaration is kept for each type and shape. A string scalar and a string array
    // of the same name thus get separate ones, and later qualifiers reuse them.
    for (const TDeclPtr& transient : entry.fTransient) {
        const TCIMValue& declared = transient->GetDefaultValue();
        if (declared.GetType() == fQualifier.fType && declared.IsArray() == isArray) {
            return transient;
        }
    }
    // The declaration has the flavor of the first qualifier that needed it. Later ones are not
    // affected, as each is added with its own flavor.
    entry.fTransient.push_back(
        boost::make_shared<TMemoryQualifierDecl>(fQualifier.fName, TCIMValue::Null(fQualifier.fType, isArray),
                                                 ICIMQualifierDecl::kScopeAny, fQualifier.fFlavor));
    return entry.fTransient.back();
}

// ---- Properties, methods, parameters

void TCIMXmlLoader::StartProperty(EElement element, const char** attributes)
{
    fProperty.fValue.fPresent = false;
    fProperty.fArray = element == V::kPropertyArray;
    // A reference has its type from the element itself. For the other two kinds kNull means that
    // no TYPE has been seen, which is checked after the loop.
    fProperty.fType = element == V::kPropertyReference ? T::kReference : T::kNull;
    const char* name = nullptr;
    const char* classOrigin = nullptr;
    const char* referenceClass = nullptr;
    const char* arraySize = nullptr;
    bool propagated = false;
    for (const char** a = attributes; *a != nullptr; a += 2) {
        if (IsText(a[0], "NAME")) {
            name = a[1];
        } else if (IsText(a[0], "TYPE") && element != V::kPropertyReference) {
            fProperty.fType = TypeAttribute(a[1]);
        } else if (IsText(a[0], "CLASSORIGIN")) {
            classOrigin = a[1];
        } else if (IsText(a[0], "PROPAGATED")) {
            propagated = BooleanAttribute(a[0], a[1]);
        } else if (IsText(a[0], "REFERENCECLASS") && element == V::kPropertyReference) {
            referenceClass = a[1];
        } else if (IsText(a[0], "ARRAYSIZE") && element == V::kPropertyArray) {
            arraySize = a[1];
        }
    }
    // Set ahead of the checks, so that a fault's context can name the property.
    fProperty.fName = name != nullptr ? name : "";
    if (name == nullptr) {
        Fail(TKSVStatusCode::kParseError, std::string(V::GetName(element)) + " has no NAME attribute");
    }
    if (!IsCIMName(name)) {
        Fail(TKSVStatusCode::kParseError, std::string("NAME \"") + name + "\" is not a CIM name");
    }
    if (fProperty.fType == T::kNull) {
        Fail(TKSVStatusCode::kParseError, std::string(V::GetName(element)) + " has no TYPE attribute");
    }
    const unsigned int size = arraySize != nullptr ? ArraySizeAttribute(arraySize) : 0;
    if (InInstance()) {
        // A property of an instance needs no declaration. EndProperty sets its value by name, so
        // only name, type and shape are kept, and the other attributes are merely checked or
        // passed over.
        return;
    }
    const TCIMValue none = TCIMValue::Null(fProperty.fType, fProperty.fArray);
    if (fClassMemory != nullptr) {
        boost::shared_ptr<TMemoryPropertyDecl> decl = fClassMemory->AllocateMemoryPropertyDecl(fProperty.fName, none);
        fPropertyMemory = decl.get();
        fPropertyDecl = std::move(decl);
    } else {
        fPropertyDecl = fClass->AllocatePropertyDecl(fProperty.fName, none, NoContext());
        fPropertyMemory = ExactCast<TMemoryPropertyDecl>(fPropertyDecl.get());
    }
    // The count minus one is the place of the property just allocated. For the third property the
    // count is 3 and its place 2, while the prefetch below asks for place 3, that of the next
    // property. Without PROPAGATED there is no origin, and the property is read in full.
    fPropertyOrigin =
        propagated && fPropertyMemory != nullptr && fClassMemory != nullptr
            ? fClassMemory->InheritedPropertyDecl(fProperty.fName, fClassMemory->GetOwnPropertyCount() - 1)
            : nullptr;
    // The next repeated property's origin, while this one is read.
    if (fPropertyOrigin != nullptr) {
        fClassMemory->PrefetchInheritedQualifiers(fClassMemory->GetOwnPropertyCount());
    }
    StartFollowing(fPropertyOrigin != nullptr ? &fPropertyOrigin->GetQualifierItems() : nullptr);
    if (referenceClass != nullptr) {
        fPropertyDecl->SetReferenceClass(referenceClass);
    }
    // The class usually is the origin, which the new declaration names
    // already; else mostly the inherited declaration's.
    if (classOrigin != nullptr && fPropertyDecl->GetClassOrigin() != classOrigin) {
        if (fPropertyOrigin != nullptr && fPropertyOrigin->GetClassOrigin() == classOrigin) {
            fPropertyMemory->ShareClassOriginOf(*fPropertyOrigin);
        } else {
            fPropertyDecl->SetClassOrigin(classOrigin);
        }
    }
    if (propagated) {
        // Follows the class origin, and both are set before the take-over below, so that what the
        // start tag says is on the declaration first.
        fPropertyDecl->SetPropagated(true);
    }
    if (size != 0) {
        fPropertyDecl->SetArraySize(size);
    }
    // The last step, because it may exchange the parser's handlers and suspend the parser.
    TakeOverRepeatedContent(fPropertyMemory, fPropertyOrigin);
}

void TCIMXmlLoader::EndProperty()
{
    const TValueSlot& slot = fProperty.fValue;
    if (InInstance()) {
        // A property without a value sets a null of its type and shape on the instance; it is not
        // passed over.
        fInstance->SetPropertyValue(fProperty.fName, TakeValue(fProperty.fValue, fProperty.fType, fProperty.fArray));
        return;
    }
    // An empty slot leaves the default as it is: the null given at allocation or, after a
    // take-over, whatever came with the origin's content.
    if (slot.fPresent) {
        TCIMValue value = TakeValue(fProperty.fValue, fProperty.fType, fProperty.fArray);
        if (fPropertyMemory != nullptr) {
            fPropertyMemory->SetDefaultValue(std::move(value));
        } else {
            fPropertyDecl->SetDefaultValue(value);
        }
    }
    FinishFollowing(fStack.back(), fPropertyMemory, fPropertyOrigin);
    // Only a member without a known source gets a fingerprint of the text just read. A later class
    // that repeats this member is compared with it.
    if (fPropertyMemory != nullptr && fCanRepeat && !fPropertyMemory->GetSource().IsKnown()) {
        fPropertyMemory->SetSource(ContentSource());
    }
    fPropertyDecl.reset();
    fPropertyMemory = nullptr;
    fPropertyOrigin = nullptr;
}

void TCIMXmlLoader::StartMethod(const char** attributes)
{
    fMethodName = RequiredName(attributes, "NAME");
    const char* type = Attribute(attributes, "TYPE");
    const char* classOrigin = Attribute(attributes, "CLASSORIGIN");
    const char* propagated = Attribute(attributes, "PROPAGATED");
    const bool isPropagated = propagated != nullptr && BooleanAttribute("PROPAGATED", propagated);
    // TYPE may be missing on a method, unlike on a property or parameter; the return type is then
    // kNull.
    fMethod = fClass->AllocateMethodDecl(fMethodName, type != nullptr ? TypeAttribute(type) : T::kNull, NoContext());
    fMethodMemory = ExactCast<TMemoryMethodDecl>(fMethod.get());
    // The same search as for a property: the place is that of the method just allocated, and only
    // a propagated one has an origin.
    fMethodOrigin = isPropagated && fMethodMemory != nullptr && fClassMemory != nullptr
                        ? fClassMemory->InheritedMethodDecl(fMethodName, fClassMemory->GetOwnMethodCount() - 1)
                        : nullptr;
    StartFollowing(fMethodOrigin != nullptr ? &fMethodOrigin->GetQualifierItems() : nullptr);
    if (classOrigin != nullptr && fMethod->GetClassOrigin() != classOrigin) {
        fMethod->SetClassOrigin(classOrigin);
    }
    if (isPropagated) {
        fMethod->SetPropagated(true);
    }
    // May suspend the parser, so it comes last, once the attributes are on the declaration.
    TakeOverRepeatedContent(fMethodMemory, fMethodOrigin);
}

void TCIMXmlLoader::StartParameter(EElement element, const char** attributes)
{
    const bool isReference = element == V::kParameterReference || element == V::kParameterRefArray;
    fParameter.fArray = element == V::kParameterArray || element == V::kParameterRefArray;
    fParameter.fName = RequiredName(attributes, "NAME");
    fParameter.fType = isReference ? T::kReference : TypeAttribute(RequiredAttribute(attributes, "TYPE"));
    const char* referenceClass = isReference ? Attribute(attributes, "REFERENCECLASS") : nullptr;
    const char* arraySize = fParameter.fArray ? Attribute(attributes, "ARRAYSIZE") : nullptr;
    const unsigned int size = arraySize != nullptr ? ArraySizeAttribute(arraySize) : 0;
    // The method's qualifiers come before its parameters.
    FinishFollowing(V::kMethod, fMethodMemory, fMethodOrigin);
    // fInherited follows one feature at a time. The method's following was finished just above,
    // before the parameter's own can begin, and from there on the method's qualifiers are settled.
    fParameterDecl =
        fMethod->AllocateParameter(fParameter.fName, TCIMValue::Null(fParameter.fType, fParameter.fArray), NoContext());
    fParameterMemory = ExactCast<TMemoryPropertyDecl>(fParameterDecl.get());
    // No PROPAGATED mark is read for a parameter: if the method has an origin, the origin's
    // parameter of the same name is used. If there is none, the parameter simply follows nothing.
    fParameterOrigin =
        fMethodOrigin != nullptr && fParameterMemory != nullptr
            ? ExactCast<const TMemoryPropertyDecl>(fMethodOrigin->GetParameter(fParameter.fName, NoContext()).get())
            : nullptr;
    StartFollowing(fParameterOrigin != nullptr ? &fParameterOrigin->GetQualifierItems() : nullptr);
    if (referenceClass != nullptr) {
        fParameterDecl->SetReferenceClass(referenceClass);
    }
    if (size != 0) {
        fParameterDecl->SetArraySize(size);
    }
}

// ---- Values

TCIMXmlLoader::TValueSlot& TCIMXmlLoader::ValueSlotOf(EElement owner)
{
    // Everything that is no qualifier uses the property's slot. The two are separate because the
    // qualifiers inside a property are read while the property's own value is pending.
    return owner == V::kQualifier || owner == V::kQualifierDeclaration ? fQualifier.fValue : fProperty.fValue;
}

TCIMValue::ECIMType TCIMXmlLoader::ValueTypeOf(EElement owner) const
{
    return owner == V::kQualifier || owner == V::kQualifierDeclaration ? fQualifier.fType : fProperty.fType;
}

// The value read, moved out of its slot (descriptions are long), or a null.
TCIMValue TCIMXmlLoader::TakeValue(TValueSlot& slot, TCIMValue::ECIMType type, bool isArray)
{
    // The slot is empty after the first call, so a second one would give a null.
    if (!slot.fPresent) {
        return TCIMValue::Null(type, isArray);
    }
    slot.fPresent = false;
    return std::move(slot.fValue);
}

void TCIMXmlLoader::SetValue(TValueSlot& slot, TCIMValue value)
{
    // A second value in the same element is refused, so it cannot silently replace the first.
    if (slot.fPresent) {
        Fail(TKSVStatusCode::kParseError, std::string(V::GetName(Parent())) + " holds more than one value");
    }
    slot.fValue = std::move(value);
    slot.fPresent = true;
    slot.fInherited = nullptr;
}

void TCIMXmlLoader::EndValue()
{
    const EElement owner = Parent();
    if (owner == V::kValueArray) {
        // Within an array nothing is converted yet. The text is added to a shared buffer, and only
        // the place where it ends is noted.
        fArrayChars.append(fText.data(), fTextLength);
        fArrayEnds.push_back(fArrayChars.size());
        return;
    }
    if (owner == V::kQualifier && IsInheritedValue(std::string_view(fText.data(), fTextLength))) {
        return;
    }
    SetValue(ValueSlotOf(owner), TCIMValue::FromText(ValueTypeOf(owner), TextRead()));
}

void TCIMXmlLoader::EndValueArray()
{
    const EElement owner = Parent();
    // The elements' texts stay in one buffer until the value packs them.
    fArrayViews.clear();
    // Each element starts where the one before it ended. The texts ab, an empty one and cde are
    // stored as abcde with the ends 2, 2 and 5, which gives views of length 2, 0 and 3. The views
    // are made only now because adding text can move the buffer.
    std::size_t start = 0;
    for (const std::size_t end : fArrayEnds) {
        fArrayViews.emplace_back(fArrayChars.data() + start, end - start);
        start = end;
    }
    if (owner == V::kQualifier && IsInheritedValue(fArrayViews)) {
        return;
    }
    SetValue(ValueSlotOf(owner), TCIMValue::FromTextViews(ValueTypeOf(owner), fArrayViews));
}

void TCIMXmlLoader::EndValueReference()
{
    if (!fHaveReference) {
        Fail(TKSVStatusCode::kParseError, "VALUE.REFERENCE holds no path");
    }
    // Cleared so that each VALUE.REFERENCE has to bring its own path. With nested references the
    // inner one ends first, and the outer INSTANCENAME sets the flag again at its own end.
    fHaveReference = false;
    TCIMValue value = TCIMValue::FromPath(fReference);
    if (Parent() == V::kPropertyReference) {
        SetValue(fProperty.fValue, std::move(value));
    } else {
        // Outside a property the reference is a key of the path still open around it.
        AddKey(value);
    }
}

// ---- Object paths

void TCIMXmlLoader::StartInstanceName(const char** attributes)
{
    // Each path nested in another is one level; deeper ones stop before they are read.
    if (fPaths.size() > TCIMReference::kMaxNesting) {
        Fail(TKSVStatusCode::kInvalidParameter,
             "references nest deeper than " + std::to_string(TCIMReference::kMaxNesting) + " levels");
    }
    // A key can itself be a reference with a path in it, so the open paths form a stack and the
    // innermost is at the back.
    fPaths.push_back(TPathState());
    fPaths.back().fPath.SetClassName(RequiredName(attributes, "CLASSNAME"));
}

void TCIMXmlLoader::EndInstanceName()
{
    // Copied out before the pop, which destroys the entry.
    TCIMReference path = fPaths.back().fPath;
    fPaths.pop_back();
    const EElement parent = Parent();
    // The path names the object that follows if it stands directly in VALUE.NAMEDOBJECT, or in an
    // instance path that is not inside a VALUE.REFERENCE. Otherwise it is the target of a
    // reference and is kept apart, so that it cannot replace the object's own path.
    const bool namesObject =
        parent == V::kValueNamedObject ||
        ((parent == V::kInstancePath || parent == V::kLocalInstancePath) && GrandParent() != V::kValueReference);
    if (namesObject) {
        fObjectPath = path;
        fHaveObjectPath = true;
    } else {
        fReference = path;
        fHaveReference = true;
    }
}

void TCIMXmlLoader::StartKeyBinding(const char** attributes)
{
    // The name is kept with its path. A reference used as this key's value pushes and pops a path
    // of its own, after which the outer key name is still in place.
    fPaths.back().fKeyName = RequiredName(attributes, "NAME");
}

void TCIMXmlLoader::StartKeyValue(const char** attributes)
{
    const char* type = Attribute(attributes, "TYPE");
    const char* valueType = Attribute(attributes, "VALUETYPE");
    fKeyNumeric = false;
    // TYPE wins over VALUETYPE, and with neither the key is a string.
    if (type != nullptr) {
        fKeyType = TypeAttribute(type);
    } else if (valueType == nullptr || std::strcmp(valueType, "string") == 0) {
        fKeyType = T::kString;
    } else if (std::strcmp(valueType, "boolean") == 0) {
        fKeyType = T::kBoolean;
    } else if (std::strcmp(valueType, "numeric") == 0) {
        // Only provisional: with fKeyNumeric set, EndKeyValue chooses the type from the text.
        fKeyType = T::kSint64;
        fKeyNumeric = true;
    } else {
        Fail(TKSVStatusCode::kParseError,
             std::string("VALUETYPE \"") + valueType + "\" is not string, boolean or numeric");
    }
}

void TCIMXmlLoader::EndKeyValue()
{
    if (!fKeyNumeric) {
        AddKey(TCIMValue::FromText(fKeyType, TextRead()));
        return;
    }
    // An untyped number: the narrowest reading that fits.
    const std::string text = TextRead();
    // Tried in this order, a kind being given up when a TKSVException comes back. 42 is read as
    // sint64, 18446744073709551615 is too large for that and is read as uint64, and 1.5 is left
    // for real64. A text that is no number at all fails in the last call, which is not caught
    // here.
    const T::ECIMType kinds[] = {T::kSint64, T::kUint64};
    for (T::ECIMType kind : kinds) {
        try {
            AddKey(TCIMValue::FromText(kind, text));
            return;
        } catch (const TKSVException&) {
        }
    }
    AddKey(TCIMValue::FromText(T::kReal64, text));
}

// A key of the path being built; a bare KEYVALUE or VALUE.REFERENCE in
// INSTANCENAME belongs to the class's only key.
void TCIMXmlLoader::AddKey(const TCIMValue& value)
{
    // The innermost open path. A nested one has been popped by the time its reference is added as
    // a key.
    TPathState& state = fPaths.back();
    if (Parent() == V::kKeyBinding) {
        state.fPath.AddKeyBinding(state.fKeyName, value);
        return;
    }
    const std::string& className = state.fPath.GetClassName();
    const boost::shared_ptr<ICIMClass> cls = fTarget->GetClass(className, NoContext());
    // Stays empty if the class is not in the namespace, so that case fails the same test as a
    // class with no key or with several.
    std::vector<std::string> keys;
    if (cls) {
        cls->EnumerateKeyNames(
            [&keys](const std::string* key) {
                keys.push_back(*key);
                return true;
            },
            NoContext());
    }
    if (keys.size() != 1) {
        Fail(TKSVStatusCode::kInvalidParameter,
             "a key without a name needs a class with exactly one key, which " + className + " is not");
    }
    state.fPath.AddKeyBinding(keys.front(), value);
}

void TCIMXmlLoader::StartClassName(const char** attributes)
{
    const char* name = RequiredName(attributes, "NAME");
    const EElement parent = Parent();
    // A class name counts as a reference only inside VALUE.REFERENCE, directly or one level down
    // in a class path. Elsewhere it is merely checked to be a CIM name.
    if (parent == V::kValueReference || GrandParent() == V::kValueReference) {
        fReference = TCIMReference(name);
        fHaveReference = true;
    }
}

// ---- Attributes

const char* TCIMXmlLoader::Attribute(const char** attributes, const char* name) const
{
    // Expat gives names and values in turn, ended by a null pointer. The strings belong to the
    // parser and last only for the callback, so whatever is needed later has to be copied.
    for (const char** a = attributes; *a != nullptr; a += 2) {
        if (IsText(a[0], name)) {
            return a[1];
        }
    }
    return nullptr;
}

const char* TCIMXmlLoader::RequiredAttribute(const char** attributes, const char* name) const
{
    // An attribute that is there but empty passes; only a missing one fails. The element named in
    // the message is the one just started, as StartElement has pushed it already.
    const char* text = Attribute(attributes, name);
    if (text == nullptr) {
        Fail(TKSVStatusCode::kParseError, std::string(V::GetName(fStack.back())) + " has no " + name + " attribute");
    }
    return text;
}

const char* TCIMXmlLoader::RequiredName(const char** attributes, const char* attribute) const
{
    const char* name = RequiredAttribute(attributes, attribute);
    if (!IsCIMName(name)) {
        Fail(TKSVStatusCode::kParseError, std::string(attribute) + " \"" + name + "\" is not a CIM name");
    }
    return name;
}

bool TCIMXmlLoader::BooleanAttribute(const char* name, const char* text) const
{
    // Only the exact lower-case words count, so TRUE or 1 is a fault.
    if (IsText(text, "true")) {
        return true;
    }
    if (std::strcmp(text, "false") != 0) {
        Fail(TKSVStatusCode::kParseError, std::string(name) + "=\"" + text + "\" is neither true nor false");
    }
    return false;
}

TCIMValue::ECIMType TCIMXmlLoader::TypeAttribute(const char* text) const
{
    // Every property, parameter and qualifier names its type: the common
    // ones are tried first, and the full lookup only for the rest.
    struct TCommonType {
        const char* fName;
        T::ECIMType fType;
    };
    static const TCommonType kCommon[] = {
        {"string", T::kString}, {"boolean", T::kBoolean}, {"uint16", T::kUint16}, {"uint32", T::kUint32}};
    for (const TCommonType& common : kCommon) {
        if (IsText(text, common.fName)) {
            return common.fType;
        }
    }
    // A reference type is refused here because references have elements of their own, which set
    // kReference without reading TYPE.
    TCIMValue::ECIMType type = T::kNull;
    if (!T::FromName(text, type) || type == T::kReference) {
        Fail(TKSVStatusCode::kParseError, std::string("TYPE \"") + text + "\" is not a CIM type");
    }
    return type;
}

unsigned int TCIMXmlLoader::ArraySizeAttribute(const char* text) const
{
    char* end = nullptr;
    errno = 0;
    const unsigned long size = std::strtoul(text, &end, 10);
    // strtoul alone would accept too much: it skips leading blanks and turns -1 into a huge
    // number, so the first character must be a digit. The test of end refuses 12x, and the last
    // one matters where unsigned long is wider than unsigned int. A size of 0 passes, and the
    // callers treat it like no size.
    if (!std::isdigit(static_cast<unsigned char>(*text)) || *end != '\0' || errno == ERANGE || size > UINT_MAX) {
        Fail(TKSVStatusCode::kParseError, std::string("ARRAYSIZE \"") + text + "\" is not an array size");
    }
    return static_cast<unsigned int>(size);
}

void TCIMXmlLoader::ReadFlavor(const char* name, const char* text, ICIMQualifierDecl::EFlavor& flavor) const
{
    struct TFlavorName {
        const char* fName;
        ICIMQualifierDecl::EFlavor fFlavor;
    };
    static const TFlavorName kFlavors[] = {
        {"OVERRIDABLE", ICIMQualifierDecl::kFlavorOverridable},
        {"TOSUBCLASS", ICIMQualifierDecl::kFlavorToSubclass},
        {"TOINSTANCE", ICIMQualifierDecl::kFlavorToInstance},
        {"TRANSLATABLE", ICIMQualifierDecl::kFlavorTranslatable},
    };
    for (const TFlavorName& entry : kFlavors) {
        if (IsText(name, entry.fName)) {
            // Changes only the bit of this attribute, so flavors that the document does not
            // mention keep their defaults. TOSUBCLASS false clears that one bit and leaves the
            // other three as they were.
            const int bits = BooleanAttribute(name, text) ? (flavor | entry.fFlavor) : (flavor & ~entry.fFlavor);
            flavor = static_cast<ICIMQualifierDecl::EFlavor>(bits);
            return;
        }
    }
}

} // namespace NQOVKSV20
