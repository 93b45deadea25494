/*
 * Lets a test compile MOF text without touching the disk and look at what came of it. Constructing
 * a MofRun does the whole job: it feeds the named texts to the compiler through a reader callback,
 * resolves them, keeps the messages and, if resolving succeeded, writes the output files into
 * memory. Tests check fResolved first and then read the results by file name.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "unionhost/mof/TMofCompiler.h"

namespace NQOVKSV20 {
namespace test {

// The qualifier declarations the tests' MOF uses, in DMTF's form.
const char* const kQualifierDecls = R"(
Qualifier Association : boolean = false, Scope(association), Flavor(DisableOverride, ToSubclass);
Qualifier Indication : boolean = false, Scope(class, indication), Flavor(DisableOverride, ToSubclass);
Qualifier Abstract : boolean = false, Scope(class, association, indication), Flavor(EnableOverride, Restricted);
Qualifier Description : string = null, Scope(any), Flavor(EnableOverride, ToSubclass, Translatable);
Qualifier Key : boolean = false, Scope(property, reference), Flavor(DisableOverride, ToSubclass);
Qualifier Override : string = null, Scope(property, reference, method), Flavor(EnableOverride, Restricted);
Qualifier MaxLen : uint32 = null, Scope(property, method, parameter);
Qualifier ValueMap : string[], Scope(property, method, parameter);
Qualifier ArrayType : string = "Bag", Scope(property, parameter), Flavor(DisableOverride, ToSubclass);
Qualifier In : boolean = true, Scope(parameter), Flavor(DisableOverride, ToSubclass);
Qualifier Out : boolean = false, Scope(parameter), Flavor(DisableOverride, ToSubclass);
Qualifier Weak : boolean = false, Scope(reference), Flavor(DisableOverride, ToSubclass);
Qualifier Version : string = null, Scope(class, association, indication), Flavor(EnableOverride, Restricted, Translatable);
)";

// Compiles MOF held in memory: files by name, the first named "main.mof".
class MofRun {
public:
    // The callback captures the map by value, because it is kept in the compiler and callers pass
    // a temporary map. A name that is not in the map fails like a file that is not on disk.
    explicit MofRun(const std::map<std::string, std::string>& files, std::size_t errorLimit = 50)
        : fCompiler(errorLimit, [files](const std::string& path, std::string& text, std::string& error) {
              const auto found = files.find(path);
              if (found == files.end()) {
                  error = "No such file or directory";
                  return false;
              }
              text = found->second;
              return true;
          })
    {
        fCompiler.AddFile("main.mof");
        fResolved = fCompiler.Resolve();
        fMessages = fCompiler.GetDiagnostics().GetMessages();
        // After a failed resolve fFiles stays empty, so Text() returns an empty string for
        // whatever name it is given.
        if (fResolved) {
            fFiles = fCompiler.Write();
        }
    }

    // The main file after the qualifier declarations, which it includes.
    static MofRun WithQualifiers(const std::string& text)
    {
        // The include takes up the first line of main.mof, so a position in a message is one line
        // further down than in the text passed in. The result is built in place for the caller.
        return MofRun(
            {{"main.mof", "#pragma include (\"qualifiers.mof\")\n" + text}, {"qualifiers.mof", kQualifierDecls}});
    }

    // An empty result means that no such file was written. A test that looks for the absence of
    // something should therefore first find something that is present.
    std::string Text(const std::string& file) const
    {
        for (const auto& entry : fFiles) {
            if (entry.fName == file) {
                return entry.fDocument.ToString();
            }
        }
        return std::string();
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fFiles) {
            names.push_back(entry.fName);
        }
        return names;
    }

    TMofCompiler fCompiler;
    bool fResolved = false;
    std::vector<std::string> fMessages;
    std::vector<TMofCompiler::TFile> fFiles;
};

} // namespace test
} // namespace NQOVKSV20
