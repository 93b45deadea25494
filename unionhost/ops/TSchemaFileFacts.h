#pragma once

#include <string>
#include <vector>

namespace NQOVKSV20 {

// What ordering a schema list needs to know of one CIM-XML file.
struct TSchemaFileFacts {
    struct TClassFact {
        std::string fName;
        std::string fSuperClass; // empty for a root class
        unsigned long fLine = 0;
    };
    struct TInstanceFact {
        std::string fClassName;
        unsigned long fLine = 0;
    };

    std::string fName; // relative to the scanned directory
    // False for a file whose root element is not CIM (a schema list, for
    // one): it has no place in the list.
    bool fIsCimXml = false;
    // Empty unless the file is not well-formed XML ("line <n>: <what>").
    std::string fError;
    std::vector<TClassFact> fClasses; // in file order
    std::vector<TInstanceFact> fInstances;
    unsigned int fQualifierDeclCount = 0;
};

} // namespace NQOVKSV20
