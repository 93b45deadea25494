#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "unionhost/mof/TMofDiagnostics.h"
#include "unionhost/mof/TMofDocument.h"
#include "unionhost/mof/TMofSchema.h"
#include "unionhost/mof/TMofXmlWriter.h"

namespace NQOVKSV20 {

// Compiles MOF files into CIM-XML documents: one a class (named after it),
// qualifiers.xml with the qualifier declarations, and one for the instances
// of each MOF file that declares some, in the order a schema list loads them.
// Each file is parsed once however often it is included.
class TMofCompiler {
public:
    // Reads a file whole; false with why when it cannot.
    typedef std::function<bool(const std::string& path, std::string& text, std::string& error)> TReader;

    struct TFile {
        std::string fName;
        TMofDocument fDocument;
    };

    // The reader defaults to the file system's.
    explicit TMofCompiler(std::size_t errorLimit = 50, TReader reader = TReader());

    // Parses the file and what it includes.
    void AddFile(const std::string& path);
    // Parses text as the file of that name (its includes are read relative to it).
    void AddText(const std::string& name, std::string_view text);
    // Checks what was added as a whole; false when any error was found.
    // Writes each class's document as it goes, while the class is in cache.
    bool Resolve();
    // The documents, in load order; call once after Resolve gave true. They
    // outlive the compiler.
    std::vector<TFile> Write();

    const TMofDiagnostics& GetDiagnostics() const { return fDiagnostics; }
    const TMofSchema& GetSchema() const { return fSchema; }

    static bool ReadFile(const std::string& path, std::string& text, std::string& error);

private:
    void Parse(const std::string& name, const std::string& key, std::string_view text);
    void Include(const std::string& includer, const std::string& path, const TMofPosition& where);
    static std::string Key(const std::string& path);
    std::string InstanceFileName(unsigned int file, const std::vector<TFile>& taken) const;
    void WriteClass(const TMofSchema::TClass& cimClass);

    TMofDiagnostics fDiagnostics;
    TReader fReader;
    TMofSchema fSchema;
    std::vector<std::string> fParsed; // keys of the files parsed or being parsed
    std::vector<std::string> fStack;  // keys of the files being parsed, outermost first
    std::unique_ptr<TMofXmlWriter> fWriter;
    std::vector<TFile> fFiles; // the class documents written while resolving
};

} // namespace NQOVKSV20
