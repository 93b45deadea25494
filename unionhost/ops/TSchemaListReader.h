#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/TXmlParser.h"

namespace NQOVKSV20 {

// The file names of a schema list, taken as the plug-in takes them (a file
// element's name when no file element is open, in document order), without
// the plug-in's log lines: those were written when the host started. A
// malformed list ends the names where the parser stopped, as for the plug-in.
class TSchemaListReader : public TXmlParser {
public:
    static std::vector<std::string> ReadFile(const std::string& listPath);

    void StartElement(const char* name, std::map<std::string, std::string>& attributes) override;
    void EndElement(const char* name) override;

    const std::vector<std::string>& GetNames() const { return fNames; }

private:
    static bool IsNamed(const char* name, const char* expected);

    std::vector<std::string> fNames;
    std::string fOpenFile;
};

} // namespace NQOVKSV20
