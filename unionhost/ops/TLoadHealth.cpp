/*
 * Works out how a schema load went by matching logged error lines to listed files and counting
 * what the repository holds. Measure reads the list, collects the lines that IsAbout ties to a
 * file's path, keeps the remaining lines apart, and then lets CountRepository fill the class and
 * qualifier counts. WriteText prints these stored results and works out only the wording.
 */
#include "unionhost/ops/TLoadHealth.h"

#include <set>

#include <boost/bind/bind.hpp>

#include "host/ICIMClass.h"
#include "host/ICIMNamespace.h"
#include "unionhost/ops/TSchemaListReader.h"

namespace NQOVKSV20 {

namespace {

// Recurses by handing itself to EnumerateSubClasses as the callback. boost::ref matters here,
// since bind would otherwise copy the counter and the nested calls would add to the copy.
bool CountClass(std::size_t& count, boost::shared_ptr<ICIMClass> cimClass)
{
    ++count;
    cimClass->EnumerateSubClasses(boost::bind(&CountClass, boost::ref(count), boost::placeholders::_1), false,
                                  TContextMap());
    return true;
}

bool CountDecl(std::size_t& count, boost::shared_ptr<ICIMQualifierDecl>)
{
    ++count;
    return true;
}

std::string Count(std::size_t count, const std::string& one, const std::string& many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

std::vector<std::string> TLoadHealth::ReadList(const std::string& listPath)
{
    return TSchemaListReader::ReadFile(listPath);
}

// The loader begins its lines with the path and ", line "; the populator
// with the path and ": " when the file cannot be read.
bool TLoadHealth::IsAbout(const std::string& line, const std::string& path)
{
    // compare stops at the line's end, so a line shorter than the path is unequal, and past this
    // test substr cannot start out of range.
    if (line.compare(0, path.size(), path) != 0) {
        return false;
    }
    // Seven characters are the length of ", line ". Testing what follows the path keeps a.xml from
    // claiming a line about a.xml.bak, where the rest starts with ".bak".
    const std::string rest = line.substr(path.size(), 7);
    return rest == ", line " || rest.compare(0, 2, ": ") == 0;
}

void TLoadHealth::CountRepository(const boost::shared_ptr<ICIMNamespace>& repository)
{
    // Without a repository both counts stay at zero.
    if (!repository) {
        return;
    }
    repository->EnumerateRootClasses(boost::bind(&CountClass, boost::ref(fClassCount), boost::placeholders::_1),
                                     TContextMap());
    repository->EnumerateQualifierDecls(
        boost::bind(&CountDecl, boost::ref(fQualifierDeclCount), boost::placeholders::_1), TContextMap());
}

TLoadHealth TLoadHealth::Measure(const std::string& listPath, const std::string& schemaDirectory,
                                 const std::vector<std::string>& errorLines,
                                 const boost::shared_ptr<ICIMNamespace>& repository)
{
    TLoadHealth health;
    health.fListPath = listPath;
    health.fListed = ReadList(listPath);
    std::vector<bool> attributed(errorLines.size(), false);
    std::set<std::string> failed;
    for (const std::string& name : health.fListed) {
        // A name listed twice is reported as one failure, so its lines are not repeated.
        if (failed.count(name) != 0) {
            continue;
        }
        TFailure failure;
        failure.fFile = name;
        for (std::size_t index = 0; index < errorLines.size(); ++index) {
            if (IsAbout(errorLines[index], schemaDirectory + "/" + name)) {
                failure.fReasons.push_back(errorLines[index]);
                attributed[index] = true;
            }
        }
        if (!failure.fReasons.empty()) {
            failed.insert(name);
            health.fFailures.push_back(failure);
        }
    }
    for (const std::string& name : health.fListed) {
        // Counts list entries, not distinct names: for the list a, b, a with a failed, this gives
        // one loaded and fFailures holds one entry, out of three listed.
        health.fLoadedCount += failed.count(name) == 0;
    }
    for (std::size_t index = 0; index < errorLines.size(); ++index) {
        if (!attributed[index]) {
            health.fOtherErrors.push_back(errorLines[index]);
        }
    }
    health.CountRepository(repository);
    return health;
}

void TLoadHealth::WriteText(std::ostream& out) const
{
    out << "Schema list " << fListPath << ": " << Count(fListed.size(), "file", "files") << " listed, " << fLoadedCount
        << " loaded, " << fFailures.size() << " failed.\n";
    out << "Repository: " << Count(fClassCount, "class", "classes") << ", "
        << Count(fQualifierDeclCount, "qualifier declaration", "qualifier declarations") << ".\n";
    for (const TFailure& failure : fFailures) {
        out << "Failed: " << failure.fFile << "\n";
        for (const std::string& reason : failure.fReasons) {
            out << "  " << reason << "\n";
        }
    }
    if (!fOtherErrors.empty()) {
        out << "Other error lines:\n";
        for (const std::string& line : fOtherErrors) {
            out << "  " << line << "\n";
        }
    }
    if (IsHealthy()) {
        out << "No error lines were logged.\n";
    }
}

} // namespace NQOVKSV20
