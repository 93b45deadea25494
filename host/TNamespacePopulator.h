#pragma once

#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace NQOVKSV20 {

class ICIMElement;
class ICIMNamespace;

// Loads CIM-XML files (DMTF DSP0201 declarations: qualifier declarations,
// classes, instances) into any namespace through its public operations.
class TNamespacePopulator {
public:
    typedef std::vector<boost::shared_ptr<ICIMElement>> TElementList;
    typedef boost::function<TElementList(boost::shared_ptr<ICIMNamespace>, std::string)> TPopulateFunction;

    // Returns what was loaded, in file order: qualifier declarations, classes
    // and instances. A fault is logged at severity 0 with the file and line,
    // then thrown as TKSVException; the file is loaded whole or not at all,
    // so after a fault the namespace is as the file found it. A class already
    // in the namespace is updated from the file, so loading the same file
    // twice changes nothing; one that another file declared is a fault. Only
    // a regular file is read: a FIFO, device, socket or directory is a fault.
    static TElementList PopulateFromXMLFile(boost::shared_ptr<ICIMNamespace> target, std::string path);

    // Loads from text in memory; fileName names it in messages.
    static TElementList PopulateFromXMLText(boost::shared_ptr<ICIMNamespace> target, const std::string& text,
                                            const std::string& fileName);

    // For tests: replaces what PopulateFromXMLFile does (an empty function
    // restores the loader); returns the previous replacement.
    static TPopulateFunction SetPopulateFunction(TPopulateFunction function);
};

} // namespace NQOVKSV20
