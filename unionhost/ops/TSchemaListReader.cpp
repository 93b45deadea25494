/*
 * Extracts the file names from a schema list, using fOpenFile to remember between StartElement and
 * EndElement which file element is open.
 */
#include "unionhost/ops/TSchemaListReader.h"

#include <fstream>
#include <iterator>

#include <strings.h>

namespace NQOVKSV20 {

std::vector<std::string> TSchemaListReader::ReadFile(const std::string& listPath)
{
    std::ifstream stream(listPath, std::ios::binary);
    // A list that cannot be opened leaves text empty; &text[0] is then the terminating null.
    std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    TSchemaListReader reader;
    reader.Parse(&text[0]);
    return reader.fNames;
}

bool TSchemaListReader::IsNamed(const char* name, const char* expected)
{
    return strcasecmp(name, expected) == 0;
}

void TSchemaListReader::StartElement(const char* name, std::map<std::string, std::string>& attributes)
{
    if (IsNamed(name, "schema")) {
        // A versioned schema element closes an open file element.
        if (attributes.count("version") != 0) {
            fOpenFile.clear();
        }
        return;
    }
    if (!IsNamed(name, "file")) {
        return;
    }
    const auto found = attributes.find("name");
    // A file element nested in a named one is ignored, because fOpenFile stays set until
    // EndElement or a versioned schema element clears it.
    if (found != attributes.end() && fOpenFile.empty()) {
        fOpenFile = found->second;
        fNames.push_back(fOpenFile);
    }
}

void TSchemaListReader::EndElement(const char* name)
{
    if (IsNamed(name, "file")) {
        fOpenFile.clear();
    }
}

} // namespace NQOVKSV20
