#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/ICIMClass.h"
#include "host/ICIMInstance.h"
#include "host/TCIMReference.h"

namespace NQOVKSV20 {

// The instances one served namespace path answers with. Class names come
// resolved to the namespaces' spelling. Lists hold each path once.
class TWbemInstanceScope {
public:
    typedef std::vector<boost::shared_ptr<ICIMInstance>> TInstances;

    virtual ~TWbemInstanceScope();

    // "root/union", as answers name it.
    virtual const std::string& GetPath() const = 0;
    // The class as this path defines it; empty when it does not.
    virtual boost::shared_ptr<ICIMClass> GetClass(const std::string& name) = 0;
    // The instances of a class and of its subclasses.
    virtual TInstances Enumerate(const std::string& className) = 0;
    // Empty when the path holds no such instance.
    virtual boost::shared_ptr<ICIMInstance> Get(const TCIMReference& path) = 0;
    // The instances of every association class.
    virtual TInstances AssociationInstances() = 0;

    // The class, or one of its superclasses, is named ancestor (without case).
    static bool IsSameOrSubclass(const ICIMClass& cls, const std::string& ancestor);
};

} // namespace NQOVKSV20
