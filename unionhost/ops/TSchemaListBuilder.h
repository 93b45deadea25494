#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "unionhost/ops/TSchemaFileFacts.h"

namespace NQOVKSV20 {

// Orders the files of a schema directory so that the list loads in one pass:
// qualifier declarations first, then every file after the files that declare
// the superclasses of its classes and the classes of its instances, ties
// broken by file name. Finds what no order can fix, naming the files.
class TSchemaListBuilder {
public:
    struct TResult {
        std::vector<std::string> fFiles;    // the order; complete only without problems
        std::vector<std::string> fProblems; // each blocks the list
        std::vector<std::string> fSkipped;  // files that are not CIM-XML, with why
    };

    // The files as TSchemaDirectoryScanner gives them, sorted by name.
    static TResult Build(const std::vector<TSchemaFileFacts>& files);

private:
    typedef TSchemaFileFacts::TClassFact TClassFact;
    // Where a class is declared.
    struct TDeclaration {
        std::size_t fFile;
        const TClassFact* fFact;
    };
    // Why one file has to follow another.
    struct TDependency {
        std::size_t fOn;
        std::string fWhy;
    };

    explicit TSchemaListBuilder(const std::vector<TSchemaFileFacts>& files);

    TResult Run();
    std::string Where(std::size_t file, unsigned long line) const;
    bool IsUsable(std::size_t file) const;
    int Rank(std::size_t file) const;
    void CollectDeclarations();
    void FindCycles();
    void Depend(std::size_t file, const std::string& className, unsigned long line, const std::string& role,
                const std::string& what);
    void CollectDependencies();
    void Order();
    void ReportFileCycle(const std::vector<bool>& placed);

    const std::vector<TSchemaFileFacts>& fFiles;
    TResult fResult;
    std::unordered_map<std::string, std::vector<TDeclaration>> fDeclarations;
    std::set<std::string> fInCycle;
    std::vector<std::vector<TDependency>> fNeeds;
};

} // namespace NQOVKSV20
