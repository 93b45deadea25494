#pragma once

#include <functional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/ICIMQualifierDecl.h"
#include "host/TCIMValue.h"

namespace NQOVKSV20 {

class ICIMClass;
class ICIMInstance;
class ICIMNamespace;

// The changes one file makes to a namespace, each made here together with
// what undoes it, so that a file that fails part way leaves the namespace as
// the file found it: a file is loaded whole or not at all.
class TLoadJournal {
public:
    TLoadJournal(boost::shared_ptr<ICIMNamespace> target, const std::string& fileName);

    boost::shared_ptr<ICIMQualifierDecl> SetQualifierDecl(const std::string& name, const TCIMValue& value,
                                                          ICIMQualifierDecl::EScope scope,
                                                          ICIMQualifierDecl::EFlavor flavor);
    void AddClass(const boost::shared_ptr<ICIMClass>& added);
    // existing takes the declarations of source.
    void ChangeClass(const boost::shared_ptr<ICIMClass>& existing, const boost::shared_ptr<ICIMClass>& source);
    void AddInstance(const boost::shared_ptr<ICIMClass>& cimClass, const boost::shared_ptr<ICIMInstance>& instance);

    // Undoes every change, the last first. A step that fails is logged at
    // severity 0 and the others still run.
    void Undo();

private:
    void RestoreQualifierDecl(const std::string& name, const boost::shared_ptr<ICIMQualifierDecl>& previous);

    boost::shared_ptr<ICIMNamespace> fTarget;
    std::string fFileName;
    std::vector<std::function<void()>> fUndo;
};

} // namespace NQOVKSV20
