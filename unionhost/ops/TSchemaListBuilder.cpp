/*
 * Turns scanned file facts into a load order by a topological sort over files. Run notes unusable
 * files, then CollectDeclarations indexes classes by name, FindCycles marks classes whose
 * superclass chain loops, CollectDependencies turns class references into needs between files, and
 * Order places the files. This sequence matters, because later steps read what earlier ones left
 * in fDeclarations, fInCycle and fNeeds. Problems go into fResult without stopping the run, so one
 * call can report several.
 */
#include "unionhost/ops/TSchemaListBuilder.h"

#include <algorithm>
#include <functional>
#include <map>
#include <queue>
#include <utility>

namespace NQOVKSV20 {

// fFiles is a reference and fDeclarations keeps pointers into it, so the caller's vector must
// outlive this object and stay unchanged. fNeeds gets one slot per file, under the same index.
TSchemaListBuilder::TSchemaListBuilder(const std::vector<TSchemaFileFacts>& files) : fFiles(files), fNeeds(files.size())
{
}

TSchemaListBuilder::TResult TSchemaListBuilder::Build(const std::vector<TSchemaFileFacts>& files)
{
    return TSchemaListBuilder(files).Run();
}

std::string TSchemaListBuilder::Where(std::size_t file, unsigned long line) const
{
    return fFiles[file].fName + " line " + std::to_string(line);
}

bool TSchemaListBuilder::IsUsable(std::size_t file) const
{
    return fFiles[file].fIsCimXml && fFiles[file].fError.empty();
}

// Qualifier declarations load first, files of instances only last.
int TSchemaListBuilder::Rank(std::size_t file) const
{
    const TSchemaFileFacts& facts = fFiles[file];
    if (facts.fQualifierDeclCount > 0) {
        return 0;
    }
    // A file with neither classes nor instances gets 1, as does one holding both. Rank only
    // chooses among files that are ready, so a rank 0 file still waits for the files it needs.
    return facts.fClasses.empty() && !facts.fInstances.empty() ? 2 : 1;
}

TSchemaListBuilder::TResult TSchemaListBuilder::Run()
{
    for (std::size_t file = 0; file < fFiles.size(); ++file) {
        const TSchemaFileFacts& facts = fFiles[file];
        // The error is tested first because an unreadable file also has fIsCimXml false and would
        // otherwise pass as merely skipped.
        if (!facts.fError.empty()) {
            fResult.fProblems.push_back(facts.fName + ": " + facts.fError);
        } else if (!facts.fIsCimXml) {
            fResult.fSkipped.push_back(facts.fName + ": not CIM-XML");
        }
    }
    CollectDeclarations();
    FindCycles();
    CollectDependencies();
    Order();
    return fResult;
}

void TSchemaListBuilder::CollectDeclarations()
{
    for (std::size_t file = 0; file < fFiles.size(); ++file) {
        if (!IsUsable(file)) {
            continue;
        }
        for (const TClassFact& fact : fFiles[file].fClasses) {
            if (fact.fName.empty()) {
                fResult.fProblems.push_back(Where(file, fact.fLine) + ": CLASS without NAME");
                continue;
            }
            // Files are visited in index order, so front() of an entry is the earliest
            // declaration, the one later steps use.
            fDeclarations[fact.fName].push_back(TDeclaration{file, &fact});
        }
    }
    std::map<std::string, std::string> duplicates; // sorted for a stable report
    for (const auto& entry : fDeclarations) {
        if (entry.second.size() < 2) {
            continue;
        }
        std::string text = "class " + entry.first + " is declared more than once:";
        for (const TDeclaration& declaration : entry.second) {
            text += " " + Where(declaration.fFile, declaration.fFact->fLine) + ",";
        }
        text.pop_back();
        duplicates[entry.first] = text;
    }
    for (const auto& entry : duplicates) {
        fResult.fProblems.push_back(entry.second);
    }
}

// Follows each superclass chain; a chain that comes back to a class still on
// it is a cycle, reported once with the file of each class.
void TSchemaListBuilder::FindCycles()
{
    std::map<std::string, int> state; // 1 on the current chain, 2 done
    std::vector<std::string> names;
    for (const auto& entry : fDeclarations) {
        names.push_back(entry.first);
    }
    // The map is unordered; sorting fixes which class a walk starts from and thus the wording of
    // the reports.
    std::sort(names.begin(), names.end());
    for (const std::string& start : names) {
        std::vector<std::string> chain;
        std::string current = start;
        // The walk ends at a class already visited or at one not in the map, which covers a root's
        // empty superclass since empty names are not stored.
        while (fDeclarations.count(current) != 0 && state[current] == 0) {
            state[current] = 1;
            chain.push_back(current);
            current = fDeclarations[current].front().fFact->fSuperClass;
        }
        // State 1 can only come from this chain, as earlier chains were set to 2. With A under B,
        // B under C and C under B, the chain is A, B, C and current is B, so first is 1 and the
        // report runs B, C, B; A stays out of fInCycle.
        if (fDeclarations.count(current) != 0 && state[current] == 1) {
            std::string text = "superclass cycle:";
            const std::size_t first = std::find(chain.begin(), chain.end(), current) - chain.begin();
            for (std::size_t index = first; index < chain.size(); ++index) {
                const TDeclaration& declaration = fDeclarations[chain[index]].front();
                text += " " + chain[index] + " (" + fFiles[declaration.fFile].fName + ") ->";
                fInCycle.insert(chain[index]);
            }
            fResult.fProblems.push_back(text + " " + current);
        }
        for (const std::string& name : chain) {
            state[name] = 2;
        }
    }
}

void TSchemaListBuilder::Depend(std::size_t file, const std::string& className, unsigned long line,
                                const std::string& role, const std::string& what)
{
    const auto found = fDeclarations.find(className);
    if (found == fDeclarations.end()) {
        fResult.fProblems.push_back(Where(file, line) + ": " + what + ": " + role + " " + className + " is in no file");
        return;
    }
    const TDeclaration& declaration = found->second.front();
    if (declaration.fFile != file) {
        fNeeds[file].push_back(TDependency{declaration.fFile, what + " needs " + className});
    } else if (declaration.fFact->fLine > line) {
        // Within one file the loader goes in file order; no list can help.
        fResult.fProblems.push_back(Where(file, line) + ": " + what + " comes before its " + role + " " + className +
                                    " at line " + std::to_string(declaration.fFact->fLine));
    }
}

void TSchemaListBuilder::CollectDependencies()
{
    for (std::size_t file = 0; file < fFiles.size(); ++file) {
        if (!IsUsable(file)) {
            continue;
        }
        for (const TClassFact& fact : fFiles[file].fClasses) {
            // Needs between cycle classes would leave their files waiting for each other, and the
            // cycle is already reported.
            if (!fact.fSuperClass.empty() && fInCycle.count(fact.fName) == 0) {
                Depend(file, fact.fSuperClass, fact.fLine, "superclass", "class " + fact.fName);
            }
        }
        for (const TSchemaFileFacts::TInstanceFact& fact : fFiles[file].fInstances) {
            Depend(file, fact.fClassName, fact.fLine, "class", "instance of " + fact.fClassName);
        }
    }
}

void TSchemaListBuilder::Order()
{
    std::vector<std::vector<std::size_t>> followers(fFiles.size());
    std::vector<std::size_t> waiting(fFiles.size(), 0);
    for (std::size_t file = 0; file < fFiles.size(); ++file) {
        std::set<std::size_t> distinct;
        for (const TDependency& need : fNeeds[file]) {
            distinct.insert(need.fOn);
        }
        // Counts files, not references: three classes needing one other file give 1, matching the
        // single entry in followers that will lower it.
        waiting[file] = distinct.size();
        for (std::size_t on : distinct) {
            followers[on].push_back(file);
        }
    }
    // Files come sorted by name, so the index breaks ties by name.
    typedef std::pair<int, std::size_t> TKey;
    // std::greater puts the smallest key on top: of (1,4), (0,7) and (1,2), file 7 goes first,
    // then 2, then 4.
    std::priority_queue<TKey, std::vector<TKey>, std::greater<TKey>> ready;
    std::size_t usable = 0;
    for (std::size_t file = 0; file < fFiles.size(); ++file) {
        if (IsUsable(file)) {
            ++usable;
            if (waiting[file] == 0) {
                ready.push(TKey(Rank(file), file));
            }
        }
    }
    std::vector<bool> placed(fFiles.size(), false);
    while (!ready.empty()) {
        const std::size_t file = ready.top().second;
        ready.pop();
        placed[file] = true;
        fResult.fFiles.push_back(fFiles[file].fName);
        for (std::size_t follower : followers[file]) {
            if (--waiting[follower] == 0) {
                ready.push(TKey(Rank(follower), follower));
            }
        }
    }
    // Fewer placed than usable means some files wait in a ring or behind one. The report is left
    // out when a class cycle has already been found.
    if (fResult.fFiles.size() < usable && fInCycle.empty()) {
        ReportFileCycle(placed);
    }
}

// Files can need each other without any class cycle when each holds a class
// the other's classes build on. Walks the needs of an unplaced file until a
// file repeats.
void TSchemaListBuilder::ReportFileCycle(const std::vector<bool>& placed)
{
    std::size_t current = 0;
    while (current < fFiles.size() && (placed[current] || !IsUsable(current))) {
        ++current;
    }
    std::vector<std::size_t> path;
    std::vector<std::string> reasons;
    std::map<std::size_t, std::size_t> position;
    // An unplaced usable file has at least one unplaced need, so each step moves on and some file
    // must repeat in the end. reasons[i] tells why path[i] needs the next file.
    while (position.count(current) == 0) {
        position[current] = path.size();
        path.push_back(current);
        for (const TDependency& need : fNeeds[current]) {
            if (!placed[need.fOn]) {
                reasons.push_back(need.fWhy);
                current = need.fOn;
                break;
            }
        }
    }
    std::string text = "files need each other:";
    // Starting at the repeated file drops the lead-in: for a, b, c and back to b, the position is
    // 1 and the text names b, c, b.
    for (std::size_t index = position[current]; index < path.size(); ++index) {
        text += " " + fFiles[path[index]].fName + " (" + reasons[index] + ") ->";
    }
    fResult.fProblems.push_back(text + " " + fFiles[current].fName);
}

} // namespace NQOVKSV20
