#pragma once

#include <string>
#include <vector>

namespace NQOVKSV20 {

// What a host description file says, with every path made absolute.
struct THostDescription {
    // One underlying namespace, attached in the order of the description.
    struct TUnderlying {
        std::string fName;     // namespace path; "<union name>/<provider>" when not given
        std::string fProvider; // the namespace provider that serves it
        std::vector<std::string> fClassFiles;
        std::vector<std::string> fInstanceFiles;
        std::vector<std::string> fInstanceProviders; // what its EnumerateProviders reports
        unsigned int fLine = 0;                      // where the description declares it
    };

    std::string fPath;       // the description file itself
    std::string fRootPath;   // the host's root directory
    std::string fPluginPath; // empty: not given, the program's default applies
    std::string fUnionName = "root/union";
    std::vector<TUnderlying> fUnderlying;
};

} // namespace NQOVKSV20
