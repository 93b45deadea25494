#include "host/TXmlParser.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include <expat.h>

#include "host/xml/TXmlParserTestHooks.h"

namespace {

void* Allocate(size_t size)
{
    return TXmlParserTestHooks::AllocationFails() ? nullptr : std::malloc(size);
}

void* Reallocate(void* block, size_t size)
{
    return TXmlParserTestHooks::AllocationFails() ? nullptr : std::realloc(block, size);
}

void Release(void* block)
{
    std::free(block);
}

const XML_Memory_Handling_Suite kMemorySuite = {Allocate, Reallocate, Release};

// One parse in progress: expat's parser, the handler it reports to, and the
// exception a callback threw, kept until expat has been left.
struct TParseContext {
    explicit TParseContext(TXmlParser& handler)
        : fHandler(handler), fParser(XML_ParserCreate_MM(nullptr, &kMemorySuite, nullptr))
    {
        if (fParser == nullptr) {
            throw std::bad_alloc();
        }
    }
    ~TParseContext() { XML_ParserFree(fParser); }
    TParseContext(const TParseContext&) = delete;
    TParseContext& operator=(const TParseContext&) = delete;

    TXmlParser& fHandler;
    XML_Parser fParser;
    std::exception_ptr fPending;
};

// Runs a callback so that no exception unwinds through expat. Once one was
// thrown the parser is stopped, and the few events expat still delivers after
// a stop are dropped.
template <typename TCall> void Dispatch(void* data, TCall call)
{
    TParseContext& context = *static_cast<TParseContext*>(data);
    if (context.fPending) {
        return;
    }
    try {
        call(context.fHandler);
    } catch (...) {
        context.fPending = std::current_exception();
        XML_StopParser(context.fParser, XML_FALSE);
    }
}

void OnStartElement(void* data, const XML_Char* name, const XML_Char** attributes)
{
    Dispatch(data, [name, attributes](TXmlParser& handler) {
        std::map<std::string, std::string> sorted;
        for (const XML_Char** entry = attributes; *entry != nullptr; entry += 2) {
            sorted.emplace(entry[0], entry[1]);
        }
        handler.StartElement(name, sorted);
    });
}

void OnEndElement(void* data, const XML_Char* name)
{
    Dispatch(data, [name](TXmlParser& handler) { handler.EndElement(name); });
}

void OnCharacters(void* data, const XML_Char* text, int length)
{
    Dispatch(data,
             [text, length](TXmlParser& handler) { handler.characters(text, static_cast<unsigned int>(length)); });
}

void OnProcessingInstruction(void* data, const XML_Char* target, const XML_Char* text)
{
    Dispatch(data, [target, text](TXmlParser& handler) { handler.processingInstruction(target, text); });
}

// An absent system or public identifier is passed as an empty string, so a
// handler can copy both without a check.
void OnNotationDecl(void* data, const XML_Char* name, const XML_Char* /*base*/, const XML_Char* systemId,
                    const XML_Char* publicId)
{
    Dispatch(data, [name, systemId, publicId](TXmlParser& handler) {
        handler.notationDecl(name, systemId != nullptr ? systemId : "", publicId != nullptr ? publicId : "");
    });
}

} // namespace

// The parse in progress, if any, for GetCurLine.
struct TXmlParser::TState {
    TParseContext* fCurrent = nullptr;
};

namespace {

// Makes a parse the current one for its duration; a parse started from a
// callback puts the outer one back when it ends.
class TCurrentParse {
public:
    TCurrentParse(TParseContext*& slot, TParseContext& context) : fSlot(slot), fOuter(slot) { fSlot = &context; }
    ~TCurrentParse() { fSlot = fOuter; }
    TCurrentParse(const TCurrentParse&) = delete;
    TCurrentParse& operator=(const TCurrentParse&) = delete;

private:
    TParseContext*& fSlot;
    TParseContext* fOuter;
};

} // namespace

TXmlParser::TXmlParser() : fState(new TState()) {}

TXmlParser::~TXmlParser() = default;

bool TXmlParser::Parse(char* text)
{
    TParseContext context(*this);
    TCurrentParse current(fState->fCurrent, context);
    XML_Parser parser = context.fParser;
    XML_SetUserData(parser, &context);
    // Entities from outside the text are never read: no external entity
    // handler, no parameter entities. Expat's amplification limit stays on.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetElementHandler(parser, OnStartElement, OnEndElement);
    XML_SetNotationDeclHandler(parser, OnNotationDecl);
    if (ParseCharData()) {
        XML_SetCharacterDataHandler(parser, OnCharacters);
    }
    if (ParseJSSP()) {
        XML_SetProcessingInstructionHandler(parser, OnProcessingInstruction);
    }

    // Fed in pieces, since expat takes an int length and the text may be longer.
    const char* next = text != nullptr ? text : "";
    std::size_t remaining = std::strlen(next);
    const std::size_t chunkSize = std::min<std::size_t>(TXmlParserTestHooks::GetChunkSize(), INT_MAX);
    XML_Status status = XML_STATUS_OK;
    bool last = false;
    while (status == XML_STATUS_OK && !last) {
        const std::size_t length = std::min(remaining, chunkSize);
        last = length == remaining;
        status = XML_Parse(parser, next, static_cast<int>(length), last ? XML_TRUE : XML_FALSE);
        next += length;
        remaining -= length;
    }

    if (context.fPending) {
        std::rethrow_exception(context.fPending);
    }
    if (status != XML_STATUS_OK) {
        const XML_LChar* message = XML_ErrorString(XML_GetErrorCode(parser));
        FatalError(message != nullptr ? message : "unknown error");
        return false;
    }
    return true;
}

unsigned int TXmlParser::GetCurLine() const
{
    if (fState->fCurrent == nullptr) {
        return 0;
    }
    const XML_Size line = XML_GetCurrentLineNumber(fState->fCurrent->fParser);
    return line > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(line);
}

void TXmlParser::StartElement(const char* /*name*/, std::map<std::string, std::string>& /*attributes*/) {}

void TXmlParser::EndElement(const char* /*name*/) {}

void TXmlParser::processingInstruction(const char* /*target*/, const char* /*data*/) {}

void TXmlParser::characters(const char* /*text*/, unsigned int /*length*/) {}

void TXmlParser::notationDecl(const char* /*name*/, const char* /*systemId*/, const char* /*publicId*/) {}

void TXmlParser::FatalError(const char* /*message*/) {}

bool TXmlParser::ParseJSSP()
{
    return false;
}

bool TXmlParser::ParseCharData()
{
    return true;
}
