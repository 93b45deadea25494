#pragma once

#include <map>
#include <memory>
#include <string>

// Event-driven XML parser base of the host's XML library, on expat. A handler
// derives from it and overrides the callbacks; Parse calls them in document
// order. External entities are never loaded. Exceptions thrown by a callback
// stop the parse and leave Parse once the C parser has been left.
class TXmlParser {
public:
    TXmlParser();
    virtual ~TXmlParser();

    // Parses the whole zero-terminated text. A syntax error reaches
    // FatalError with expat's message, at the line where it stands, and ends
    // the parse. Returns false after a syntax error.
    bool Parse(char* text);
    // The line at which the parse stands (1-based); 0 outside a parse.
    unsigned int GetCurLine() const;

    // The callbacks, in the base's slot order. Attributes come sorted by name.
    virtual void StartElement(const char* name, std::map<std::string, std::string>& attributes);
    virtual void EndElement(const char* name);
    virtual void processingInstruction(const char* target, const char* data);
    // Called only when ParseCharData answers true; the text is not terminated.
    virtual void characters(const char* text, unsigned int length);
    virtual void notationDecl(const char* name, const char* systemId, const char* publicId);
    virtual void FatalError(const char* message);
    // Whether processing instructions are reported (false by default).
    virtual bool ParseJSSP();
    // Whether character data is reported (true by default).
    virtual bool ParseCharData();

private:
    TXmlParser(const TXmlParser&) = delete;
    TXmlParser& operator=(const TXmlParser&) = delete;

    struct TState;
    std::unique_ptr<TState> fState;
};
