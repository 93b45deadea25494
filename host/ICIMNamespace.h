#pragma once

#include <string>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "host/ICIMQualifierDecl.h"
#include "host/TCIMReference.h"
#include "host/TCIMValue.h"
#include "host/TContextMap.h"

namespace NQOVKSV20 {

class ICIMClass;
class ICIMIndicationFilter;
class ICIMInstance;
class INamespaceProvider;
class IProvider;

// A CIM namespace. The virtual operations are declared in the host's slot
// order; do not reorder them. Not-found is an empty pointer; an unsupported
// operation throws TKSVException.
class ICIMNamespace {
public:
    typedef boost::function<bool(boost::shared_ptr<ICIMClass>)> TClassCallback;
    typedef boost::function<bool(boost::shared_ptr<ICIMInstance>)> TInstanceCallback;

    virtual ~ICIMNamespace();
    // 1-3
    virtual boost::shared_ptr<INamespaceProvider> GetNamespaceProvider(TContextMap context) const = 0;
    virtual void SetUpcallNamespace(boost::shared_ptr<ICIMNamespace> upcall, TContextMap context) = 0;
    virtual void AddUnderlyingNamespace(boost::shared_ptr<ICIMNamespace> underlying, TContextMap context) = 0;
    // 4: a new class under the given superclass (empty for a root class); it
    // joins the namespace when its AddToNamespace is called.
    virtual boost::shared_ptr<ICIMClass> AllocateClass(const std::string& name, boost::shared_ptr<ICIMClass> superClass,
                                                       TContextMap context) = 0;
    // 5-7: GetClass("<root>") gives the root of the class tree, whose subclasses are the root classes.
    virtual boost::shared_ptr<ICIMClass> GetClass(const std::string& name, TContextMap context) = 0;
    virtual void EnumerateRootClasses(const TClassCallback& callback, TContextMap context) = 0;
    virtual void EnumerateProviders(const boost::function<bool(boost::shared_ptr<IProvider>)>& callback,
                                    TContextMap context) = 0;
    // 8-10
    virtual boost::shared_ptr<ICIMQualifierDecl> AllocateQualifierDecl(const std::string& name, const TCIMValue& value,
                                                                       ICIMQualifierDecl::EScope scope,
                                                                       ICIMQualifierDecl::EFlavor flavor,
                                                                       TContextMap context) = 0;
    virtual boost::shared_ptr<ICIMQualifierDecl> GetQualifierDecl(const std::string& name,
                                                                  TContextMap context) const = 0;
    virtual void EnumerateQualifierDecls(const boost::function<bool(boost::shared_ptr<ICIMQualifierDecl>)>& callback,
                                         TContextMap context) const = 0;
    // 11-16
    virtual void Subscribe(boost::shared_ptr<ICIMIndicationFilter> filter, const TInstanceCallback& callback,
                           TContextMap context) = 0;
    virtual boost::shared_ptr<ICIMInstance> GetInstance(const TCIMReference& path, TContextMap context) const = 0;
    virtual void DeleteInstance(const TCIMReference& path, TContextMap context) = 0;
    // The second context holds the new property values by name.
    virtual void ModifyInstance(const TCIMReference& path, TContextMap values, TContextMap context) = 0;
    virtual void ExecuteQuery(const TInstanceCallback& callback, std::string& language, std::string& query,
                              TContextMap context) = 0;
    virtual void ClearInstances() = 0;
};

} // namespace NQOVKSV20
