#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "unionhost/ops/TSchemaFileFacts.h"

struct XML_ParserStruct;

namespace NQOVKSV20 {

// Reads CIM-XML files for what a schema list needs: the classes each declares
// with their superclasses, the classes of its instances and how many
// qualifier declarations it holds. Everything else is parsed but not looked
// at, so a scan costs little more than a bare expat pass. One parser serves
// every file of a scanner.
class TSchemaDirectoryScanner {
public:
    TSchemaDirectoryScanner();
    ~TSchemaDirectoryScanner();
    TSchemaDirectoryScanner(const TSchemaDirectoryScanner&) = delete;
    TSchemaDirectoryScanner& operator=(const TSchemaDirectoryScanner&) = delete;

    // Every *.xml file directly in the directory, in byte order of their
    // names. TKSVException kIOError when the directory cannot be listed; a
    // file that cannot be read is a fact of its own (fError).
    std::vector<TSchemaFileFacts> ScanDirectory(const std::string& directory);
    TSchemaFileFacts ScanFile(const std::string& path, const std::string& name);
    TSchemaFileFacts ScanText(const char* text, std::size_t length, const std::string& name);

    // The names ScanDirectory would read, sorted.
    static std::vector<std::string> ListFiles(const std::string& directory);

private:
    static void OnStartElement(void* userData, const char* name, const char** attributes);
    void StartElement(const char* name, const char** attributes);

    XML_ParserStruct* fParser;
    TSchemaFileFacts* fFacts;
    bool fSeenRoot;
    std::string fBuffer;
};

} // namespace NQOVKSV20
