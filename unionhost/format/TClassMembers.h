#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/ICIMClass.h"
#include "host/ICIMMethodDecl.h"
#include "host/ICIMPropertyDecl.h"
#include "host/ICIMQualifier.h"

namespace NQOVKSV20 {

// The members of a class and the qualifiers of an element as lists, in the
// order their enumerations give, for the writers.
class TClassMembers {
public:
    typedef std::vector<boost::shared_ptr<ICIMPropertyDecl>> TPropertyDecls;
    typedef std::vector<boost::shared_ptr<ICIMMethodDecl>> TMethodDecls;
    typedef std::vector<boost::shared_ptr<ICIMQualifier>> TQualifiers;

    static TPropertyDecls GetPropertyDecls(const ICIMClass& cimClass);
    static TMethodDecls GetMethodDecls(const ICIMClass& cimClass);
    static TPropertyDecls GetParameters(const ICIMMethodDecl& method);
    static TQualifiers GetQualifiers(const ICIMNamedElement& element);
};

} // namespace NQOVKSV20
