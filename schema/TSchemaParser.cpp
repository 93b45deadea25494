/*
 * Collects file names from parse events: StartElement appends each one to fRequestedData, which
 * GetRequestedData hands out after the parse. A non-empty fCurrentFile means a file element is
 * open, and EndElement or a new schema element clears it. Anything unexpected goes through
 * FatalError, which logs it with the parser's line and returns, so later elements can still be
 * handled.
 */
#include "schema/TSchemaParser.h"

#include <cctype>

#include "host/TRootObject.h"

namespace {

// Makes element names case-blind, so "FILE" matches "file"; attribute names are compared as
// written. The unsigned char cast keeps bytes above 127 from reaching tolower as negative values.
void AssignLowerCase(std::string& target, const char* name)
{
    target = name;
    for (char& c : target) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
}

} // namespace

TSchemaParser::TSchemaParser() = default;

TSchemaParser::~TSchemaParser() = default;

void TSchemaParser::StartElement(const char* name, std::map<std::string, std::string>& attributes)
{
    AssignLowerCase(fCurrentElement, name);
    if (fCurrentElement == "schema") {
        // The version's value means nothing here; its presence closes an open file element.
        for (const auto& attribute : attributes) {
            if (attribute.first == "version") {
                fCurrentFile.clear();
                return;
            }
        }
        FatalError("No Version Specified for Schema identifier");
        return;
    }
    if (fCurrentElement != "file") {
        FatalError("Unrecognized identifier");
        return;
    }
    // Attributes that sort after the taken name are never looked at.
    for (const auto& attribute : attributes) {
        if (attribute.first != "name") {
            FatalError("Unrecognized Attribute.");
        } else if (!fCurrentFile.empty()) {
            // The open file's name is kept and the new one dropped; the loop then runs on to the
            // final message as well.
            FatalError("Expecting End of Name Before Beginning New Name.");
        } else {
            fCurrentFile = attribute.second;
            fRequestedData.push_back(fCurrentFile);
            return;
        }
    }
    FatalError("No Name Specified for Name identifier");
}

void TSchemaParser::EndElement(const char* name)
{
    AssignLowerCase(fCurrentElement, name);
    if (fCurrentElement == "schema") {
        return;
    }
    if (fCurrentElement == "file") {
        if (!fCurrentFile.empty()) {
            fCurrentFile.clear();
        } else {
            FatalError("File Identifier Ended Unexpectedly.");
        }
    } else {
        FatalError("Unrecognized identifier");
    }
    fCurrentElement.clear();
}

void TSchemaParser::processingInstruction(const char* /*target*/, const char* /*data*/) {}

void TSchemaParser::characters(const char* /*text*/, unsigned int /*length*/) {}

void TSchemaParser::notationDecl(const char* /*name*/, const char* /*systemId*/, const char* /*publicId*/) {}

void TSchemaParser::FatalError(const char* message)
{
    // A null message becomes empty text, since building a std::string from null is undefined.
    DebugOutput(NQOVKSV20::ILogger::kError, message != nullptr ? message : "");
}

std::vector<std::string> TSchemaParser::GetRequestedData()
{
    // Returns a copy, so the names outlive the parser.
    return fRequestedData;
}

void TSchemaParser::DebugOutput(NQOVKSV20::ILogger::EKSVLogSeverity severity, std::string message)
{
    NQOVKSV20::TRootObject::GetCoreLogger()->Log(severity,
                                                 "SCHEMA Parser line " + std::to_string(GetCurLine()) + ":" + message);
}
