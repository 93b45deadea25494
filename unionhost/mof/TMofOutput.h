#pragma once

#include <string>
#include <vector>

#include "unionhost/mof/TMofCompiler.h"

namespace NQOVKSV20 {

// Puts a compile's documents and their schema list (schema.xml, in load
// order) into a directory: all of them are written to a new directory beside
// it first, which then takes its place, so a failure leaves the directory as
// it was. The directory holds the compiler's output only.
class TMofOutput {
public:
    // TKSVException kIOError naming what failed.
    static void WriteDirectory(const std::vector<TMofCompiler::TFile>& files, const std::string& directory,
                               const std::string& version);
};

} // namespace NQOVKSV20
