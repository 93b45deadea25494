#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/ILogger.h"
#include "host/TXmlParser.h"

// Reads the schema list file: <schema version="..."> elements and
// <file name="..."/> elements, in any nesting. Collects the names in document
// order and logs every departure from that vocabulary; throws nothing.
class TSchemaParser : public TXmlParser {
public:
    TSchemaParser();
    ~TSchemaParser() override;

    void StartElement(const char* name, std::map<std::string, std::string>& attributes) override;
    void EndElement(const char* name) override;
    void processingInstruction(const char* target, const char* data) override;
    void characters(const char* text, unsigned int length) override;
    void notationDecl(const char* name, const char* systemId, const char* publicId) override;
    // Logs "SCHEMA Parser line <n>:<message>" at severity 0 and returns.
    void FatalError(const char* message) override;

    std::vector<std::string> GetRequestedData();
    void DebugOutput(NQOVKSV20::ILogger::EKSVLogSeverity severity, std::string message);

private:
    std::vector<std::string> fRequestedData;
    std::string fCurrentElement;
    std::string fCurrentFile;
};
