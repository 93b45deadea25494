#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/TXmlParser.h"

// Writes each callback as one line with the line number GetCurLine gives at
// that moment, e.g. "start r [a=1 b=2] @1". Adjacent character data is
// joined into one "text" line, since expat splits it where it likes.
class RecordingXmlParser : public TXmlParser {
public:
    RecordingXmlParser(bool reportInstructions = false, bool reportText = true)
        : fReportInstructions(reportInstructions), fReportText(reportText)
    {
    }

    void StartElement(const char* name, std::map<std::string, std::string>& attributes) override
    {
        std::string line = std::string("start ") + name + " [";
        for (auto it = attributes.begin(); it != attributes.end(); ++it) {
            line += (it == attributes.begin() ? "" : " ") + it->first + "=" + it->second;
        }
        Record(line + "]");
    }
    void EndElement(const char* name) override { Record(std::string("end ") + name); }
    void processingInstruction(const char* target, const char* data) override
    {
        Record(std::string("pi ") + target + " '" + data + "'");
    }
    void characters(const char* text, unsigned int length) override
    {
        if (fInText) {
            Hook("text");
            std::string& last = fEvents.back();
            last.insert(last.rfind("' @"), text, length);
            return;
        }
        Record("text '" + std::string(text, length) + "'");
        fInText = true;
    }
    void notationDecl(const char* name, const char* systemId, const char* publicId) override
    {
        Record(std::string("notation ") + name + " '" + systemId + "' '" + publicId + "'");
    }
    void FatalError(const char* message) override { Record(std::string("error ") + message); }
    bool ParseJSSP() override { return fReportInstructions; }
    bool ParseCharData() override { return fReportText; }

    std::vector<std::string> fEvents;
    // Called with the event, without its line, before it is recorded (with
    // "text" for each further piece of character data); may throw.
    std::function<void(const std::string&)> fOnEvent;

private:
    void Record(const std::string& event)
    {
        fInText = false;
        Hook(event);
        fEvents.push_back(event + " @" + std::to_string(GetCurLine()));
    }
    void Hook(const std::string& event)
    {
        if (fOnEvent) {
            fOnEvent(event);
        }
    }

    bool fReportInstructions;
    bool fReportText;
    bool fInText = false;
};
