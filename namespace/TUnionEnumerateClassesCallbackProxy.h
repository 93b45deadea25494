#pragma once

#include <map>
#include <string>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "host/ICIMClass.h"

namespace NQOVKSV20 {

class TUnionNamespace;

// Stands between an enumerating source and the caller's callback: lets each
// class name through once, as the union namespace's GetClass answers it, and
// keeps the caller's last answer in the enumeration's flag. Copies share the
// flag and the set, which belong to the enumerating call.
class TUnionEnumerateClassesCallbackProxy {
public:
    typedef boost::shared_ptr<ICIMClass> argument_type;
    typedef bool result_type;
    typedef std::map<std::string, bool> TReportedNames;

    TUnionEnumerateClassesCallbackProxy(boost::weak_ptr<TUnionNamespace> unionNamespace,
                                        const boost::function<bool(boost::shared_ptr<ICIMClass>)>* callback,
                                        bool* result, TReportedNames* reportedNames);
    bool operator()(boost::shared_ptr<ICIMClass> cls) const;

private:
    boost::weak_ptr<TUnionNamespace> fUnionNamespace;
    const boost::function<bool(boost::shared_ptr<ICIMClass>)>* fCallback;
    bool* fResult;
    TReportedNames* fReportedNames;
};

} // namespace NQOVKSV20
