/*
 * Scans a directory of XML files with expat and records the classes, instances and qualifier
 * declarations found in each. ScanDirectory lists the names, ScanFile loads one file into the
 * shared buffer, and ScanText runs the parser, whose callback reaches StartElement through the
 * user-data pointer. StartElement writes into the object fFacts points to, which is set only while
 * a parse runs. Parser, buffer and fFacts are shared by successive scans, so one scanner handles
 * one file at a time.
 */
#include "unionhost/ops/TSchemaDirectoryScanner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <new>

#include <dirent.h>
#include <sys/stat.h>

#include <expat.h>

#include "host/TKSVException.h"

namespace NQOVKSV20 {

namespace {

const char* FindAttribute(const char** attributes, const char* wanted)
{
    // Expat passes names and values alternately and ends the array with a null name, hence the
    // step of two.
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
        if (std::strcmp(attribute[0], wanted) == 0) {
            return attribute[1];
        }
    }
    return nullptr;
}

bool EndsWithXml(const std::string& name)
{
    static const std::string kSuffix = ".xml";
    // The strict size test refuses a file called just ".xml".
    return name.size() > kSuffix.size() && name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

bool IsRegularFile(const std::string& path)
{
    struct stat status;
    // stat follows symbolic links, so a link to a regular file counts while a directory named
    // x.xml does not.
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Reads the whole file into buffer; false (with errno kept) when it cannot.
bool ReadWholeFile(const std::string& path, std::string& buffer)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return false;
    }
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    if (size < 0) {
        return false;
    }
    buffer.resize(static_cast<std::size_t>(size));
    stream.seekg(0, std::ios::beg);
    stream.read(&buffer[0], size);
    // A short read counts as failure, so a file that shrank meanwhile is not parsed cut off.
    return stream.gcount() == size;
}

} // namespace

TSchemaDirectoryScanner::TSchemaDirectoryScanner()
    : fParser(XML_ParserCreate(nullptr)), fFacts(nullptr), fSeenRoot(false)
{
    if (fParser == nullptr) {
        throw std::bad_alloc();
    }
}

TSchemaDirectoryScanner::~TSchemaDirectoryScanner()
{
    XML_ParserFree(fParser);
}

std::vector<std::string> TSchemaDirectoryScanner::ListFiles(const std::string& directory)
{
    DIR* handle = ::opendir(directory.c_str());
    if (handle == nullptr) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError),
                            directory + ": cannot list: " + std::strerror(errno));
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(handle)) {
        const std::string name = entry->d_name;
        if (EndsWithXml(name) && IsRegularFile(directory + "/" + name)) {
            names.push_back(name);
        }
    }
    ::closedir(handle);
    // readdir promises no order; TSchemaListBuilder relies on this sort to break ties by name.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<TSchemaFileFacts> TSchemaDirectoryScanner::ScanDirectory(const std::string& directory)
{
    std::vector<TSchemaFileFacts> files;
    for (const std::string& name : ListFiles(directory)) {
        files.push_back(ScanFile(directory + "/" + name, name));
    }
    return files;
}

TSchemaFileFacts TSchemaDirectoryScanner::ScanFile(const std::string& path, const std::string& name)
{
    if (!ReadWholeFile(path, fBuffer)) {
        // fIsCimXml stays false here, so callers have to look at fError first to tell an
        // unreadable file from one that is not CIM-XML.
        TSchemaFileFacts facts;
        facts.fName = name;
        facts.fError = std::string("cannot read: ") + std::strerror(errno);
        return facts;
    }
    return ScanText(fBuffer.data(), fBuffer.size(), name);
}

TSchemaFileFacts TSchemaDirectoryScanner::ScanText(const char* text, std::size_t length, const std::string& name)
{
    TSchemaFileFacts facts;
    facts.fName = name;
    // The reset lets one parser serve many files but also clears its handlers and user data, so
    // both are set again before parsing.
    XML_ParserReset(fParser, nullptr);
    XML_SetUserData(fParser, this);
    XML_SetStartElementHandler(fParser, &TSchemaDirectoryScanner::OnStartElement);
    fFacts = &facts;
    fSeenRoot = false;
    const XML_Status status = XML_Parse(fParser, text, static_cast<int>(length), XML_TRUE);
    fFacts = nullptr;
    if (status != XML_STATUS_OK) {
        // Facts gathered before the error stay in the result. A parse stopped by OnStartElement
        // also ends up here, as an aborted parse.
        facts.fError = "line " + std::to_string(XML_GetCurrentLineNumber(fParser)) + ": " +
                       XML_ErrorString(XML_GetErrorCode(fParser));
    }
    return facts;
}

void TSchemaDirectoryScanner::OnStartElement(void* userData, const char* name, const char** attributes)
{
    TSchemaDirectoryScanner* scanner = static_cast<TSchemaDirectoryScanner*>(userData);
    // Nothing may unwind through expat: a failed allocation ends the parse.
    try {
        scanner->StartElement(name, attributes);
    } catch (...) {
        // XML_FALSE makes the stop final rather than resumable, so XML_Parse returns an error
        // status.
        XML_StopParser(scanner->fParser, XML_FALSE);
    }
}

void TSchemaDirectoryScanner::StartElement(const char* name, const char** attributes)
{
    if (!fSeenRoot) {
        fSeenRoot = true;
        // The root alone decides this, and the comparison is case-sensitive; the parse goes on
        // even when the result is false.
        fFacts->fIsCimXml = std::strcmp(name, "CIM") == 0;
        return;
    }
    // Most elements are qualifiers, properties and values; a first-letter
    // test keeps them cheap.
    if (name[0] != 'C' && name[0] != 'I' && name[0] != 'Q') {
        return;
    }
    // Only for the elements kept: expat counts lines by scanning the text
    // since it last counted.
    if (std::strcmp(name, "CLASS") == 0) {
        const char* className = FindAttribute(attributes, "NAME");
        const char* superClass = FindAttribute(attributes, "SUPERCLASS");
        TSchemaFileFacts::TClassFact fact;
        // A missing NAME is stored as an empty string, which TSchemaListBuilder reports as a
        // problem.
        fact.fName = className != nullptr ? className : "";
        fact.fSuperClass = superClass != nullptr ? superClass : "";
        fact.fLine = XML_GetCurrentLineNumber(fParser);
        fFacts->fClasses.push_back(fact);
    } else if (std::strcmp(name, "INSTANCE") == 0) {
        const char* className = FindAttribute(attributes, "CLASSNAME");
        TSchemaFileFacts::TInstanceFact fact;
        fact.fClassName = className != nullptr ? className : "";
        fact.fLine = XML_GetCurrentLineNumber(fParser);
        fFacts->fInstances.push_back(fact);
    } else if (std::strcmp(name, "QUALIFIER.DECLARATION") == 0) {
        ++fFacts->fQualifierDeclCount;
    }
}

} // namespace NQOVKSV20
