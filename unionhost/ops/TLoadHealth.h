#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace NQOVKSV20 {

class ICIMNamespace;

// How the repository population went: what the schema list names, which
// files failed and why, what the repository holds, and the error lines
// (severity 0) that the plug-in and the loader wrote meanwhile. A fault of a
// file is told by the lines that begin with its path, as the loader writes them.
class TLoadHealth {
public:
    struct TFailure {
        std::string fFile;                 // as the list names it
        std::vector<std::string> fReasons; // the lines about it
    };

    // listPath: the list the plug-in read; schemaDirectory: the folder the
    // plug-in loads the listed names from; errorLines: the severity-0 lines
    // of the allocation, in order.
    static TLoadHealth Measure(const std::string& listPath, const std::string& schemaDirectory,
                               const std::vector<std::string>& errorLines,
                               const boost::shared_ptr<ICIMNamespace>& repository);
    // The names as the plug-in's own reader takes them; its messages were
    // logged at allocation and are not repeated.
    static std::vector<std::string> ReadList(const std::string& listPath);

    const std::string& GetListPath() const { return fListPath; }
    const std::vector<std::string>& GetListedFiles() const { return fListed; }
    std::size_t GetLoadedCount() const { return fLoadedCount; }
    const std::vector<TFailure>& GetFailures() const { return fFailures; }
    // The error lines that belong to no listed file (the list reader's, for one).
    const std::vector<std::string>& GetOtherErrors() const { return fOtherErrors; }
    std::size_t GetClassCount() const { return fClassCount; }
    std::size_t GetQualifierDeclCount() const { return fQualifierDeclCount; }
    bool IsHealthy() const { return fFailures.empty() && fOtherErrors.empty(); }

    void WriteText(std::ostream& out) const;

private:
    static bool IsAbout(const std::string& line, const std::string& path);
    void CountRepository(const boost::shared_ptr<ICIMNamespace>& repository);

    std::string fListPath;
    std::vector<std::string> fListed;
    std::size_t fLoadedCount = 0;
    std::vector<TFailure> fFailures;
    std::vector<std::string> fOtherErrors;
    std::size_t fClassCount = 0;
    std::size_t fQualifierDeclCount = 0;
};

} // namespace NQOVKSV20
