#include "unionhost/mof/TMofCompiler.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>

#include "unionhost/mof/TMofParser.h"
#include "unionhost/mof/TMofResolver.h"
#include "unionhost/mof/TMofXmlWriter.h"

namespace NQOVKSV20 {

namespace {

const std::size_t kMaxIncludeDepth = 64;

} // namespace

TMofCompiler::TMofCompiler(std::size_t errorLimit, TReader reader)
    : fDiagnostics(errorLimit), fReader(reader ? std::move(reader) : TReader(&TMofCompiler::ReadFile))
{
}

bool TMofCompiler::ReadFile(const std::string& path, std::string& text, std::string& error)
{
    // Not a device or a pipe either: /dev/zero would be read for ever.
    std::error_code code;
    if (std::filesystem::exists(path, code) && !std::filesystem::is_regular_file(path, code)) {
        error = "it is not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        error = "read error";
        return false;
    }
    text = content.str();
    return true;
}

// The same file however it is named: the canonical path where it exists.
std::string TMofCompiler::Key(const std::string& path)
{
    std::error_code code;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, code);
    return code ? std::filesystem::path(path).lexically_normal().string() : canonical.string();
}

void TMofCompiler::AddFile(const std::string& path)
{
    std::string text;
    std::string error;
    if (!fReader(path, text, error)) {
        fDiagnostics.Error(path + ": cannot be read: " + error);
        return;
    }
    Parse(path, Key(path), text);
}

void TMofCompiler::AddText(const std::string& name, std::string_view text)
{
    Parse(name, Key(name), text);
}

void TMofCompiler::Parse(const std::string& name, const std::string& key, std::string_view text)
{
    if (std::find(fParsed.begin(), fParsed.end(), key) != fParsed.end()) {
        return;
    }
    fParsed.push_back(key);
    fStack.push_back(key);
    const unsigned int file = fDiagnostics.AddFile(name);
    TMofParser parser(
        text, file, fSchema, fDiagnostics,
        [this, &name](const std::string& path, const TMofPosition& where) { Include(name, path, where); });
    parser.Parse();
    fStack.pop_back();
}

void TMofCompiler::Include(const std::string& includer, const std::string& path, const TMofPosition& where)
{
    const std::string resolved =
        (std::filesystem::path(includer).parent_path() / std::filesystem::path(path)).lexically_normal().string();
    const std::string key = Key(resolved);
    const auto open = std::find(fStack.begin(), fStack.end(), key);
    if (open != fStack.end()) {
        std::string cycle;
        for (auto it = open; it != fStack.end(); ++it) {
            cycle += std::filesystem::path(*it).filename().string() + " -> ";
        }
        fDiagnostics.Error(where, "include cycle: " + cycle + std::filesystem::path(key).filename().string());
        return;
    }
    if (fStack.size() >= kMaxIncludeDepth) {
        fDiagnostics.Error(where, "includes nested more than " + std::to_string(kMaxIncludeDepth) + " deep");
        return;
    }
    if (std::find(fParsed.begin(), fParsed.end(), key) != fParsed.end()) {
        return;
    }
    std::string text;
    std::string error;
    if (!fReader(resolved, text, error)) {
        fDiagnostics.Error(where, "cannot read the included file " + resolved + ": " + error);
        return;
    }
    Parse(resolved, key, text);
}

bool TMofCompiler::Resolve()
{
    fWriter = std::make_unique<TMofXmlWriter>(fSchema.fMembers);
    fFiles.clear();
    TMofResolver(fSchema, fDiagnostics).Resolve([this](const TMofSchema::TClass& cimClass) { WriteClass(cimClass); });
    return fDiagnostics.GetErrorCount() == 0;
}

// Nothing is written once an error is found: the documents would not be used.
void TMofCompiler::WriteClass(const TMofSchema::TClass& cimClass)
{
    if (fDiagnostics.GetErrorCount() != 0) {
        fFiles.clear();
        return;
    }
    if (fFiles.empty()) {
        fFiles.reserve(fSchema.fOrder.size());
    }
    fFiles.push_back({cimClass.fName + ".xml", fWriter->Class(cimClass)});
}

// NAME-instances.xml after the MOF file, made unique among the names taken.
std::string TMofCompiler::InstanceFileName(unsigned int file, const std::vector<TFile>& taken) const
{
    const std::string stem = std::filesystem::path(fDiagnostics.GetFileName(file)).stem().string();
    std::string name = stem + "-instances.xml";
    for (int n = 2; std::any_of(taken.begin(), taken.end(), [&name](const TFile& f) { return f.fName == name; }); ++n) {
        name = stem + "-instances-" + std::to_string(n) + ".xml";
    }
    return name;
}

std::vector<TMofCompiler::TFile> TMofCompiler::Write()
{
    // The instance files in the order their MOF files were first read.
    std::map<unsigned int, std::vector<const TMofSchema::TInstance*>> byFile;
    for (const TMofSchema::TInstance& instance : fSchema.fInstances) {
        byFile[instance.fWhere.fFile].push_back(&instance);
    }
    if (!fWriter) {
        fWriter = std::make_unique<TMofXmlWriter>(fSchema.fMembers); // not resolved: no class documents
    }
    std::vector<TFile> files;
    files.reserve(1 + fFiles.size() + byFile.size());
    if (!fSchema.fQualifierDecls.empty()) {
        files.push_back({"qualifiers.xml", fWriter->QualifierDeclarations(fSchema.fQualifierDecls)});
    }
    std::move(fFiles.begin(), fFiles.end(), std::back_inserter(files));
    fFiles.clear();
    for (const auto& entry : byFile) {
        const std::string name = InstanceFileName(entry.first, files);
        files.push_back({name, fWriter->Instances(entry.second)});
    }
    return files;
}

} // namespace NQOVKSV20
