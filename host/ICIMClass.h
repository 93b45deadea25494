#pragma once

#include <string>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "host/ICIMElement.h"
#include "host/ICIMNamedElement.h"
#include "host/TCIMValue.h"
#include "host/TContextMap.h"

namespace NQOVKSV20 {

class ICIMInstance;
class ICIMMethodDecl;
class ICIMNamespace;
class ICIMProperty;
class ICIMPropertyDecl;

// A CIM class. The virtual operations are declared in the host's slot order
// (ICIMElement's table continues here from slot 2); do not reorder them.
// Enumerations call their callback synchronously, once per element, before
// they return, and stop after the callback answers false.
class ICIMClass : public ICIMElement, public ICIMNamedElement {
public:
    typedef boost::function<bool(boost::shared_ptr<ICIMClass>)> TClassCallback;

    // 2-4: place the class in its namespace, take it out, replace its
    // declarations with those of another class of the same name.
    virtual void AddToNamespace(TContextMap context) = 0;
    virtual void RemoveFromNamespace(TContextMap context) = 0;
    virtual void ModifyClass(boost::shared_ptr<ICIMClass> source, TContextMap context) = 0;
    // 5-9
    virtual const std::string& GetName(TContextMap context) const = 0;
    virtual boost::shared_ptr<ICIMNamespace> GetNamespace(TContextMap context) const = 0;
    virtual bool IsAssociation(TContextMap context) const = 0;
    virtual bool IsAbstract(TContextMap context) const = 0;
    virtual bool IsRootClass(TContextMap context) const = 0;
    // 10-12: empty pointer for a root class; deep false gives the direct subclasses only.
    virtual boost::shared_ptr<ICIMClass> GetSuperClass(TContextMap context) const = 0;
    virtual void EnumerateSubClasses(const TClassCallback& callback, bool deep, TContextMap context) = 0;
    virtual bool IsSubclassOf(boost::shared_ptr<const ICIMClass> other, TContextMap context) const = 0;
    // 13: classes associated with this one through association classes;
    // filters are association class, result class, role, result role ("" for none).
    virtual void EnumerateAssociatedClasses(const TClassCallback& callback, const std::string& assocClass,
                                            const std::string& resultClass, const std::string& role,
                                            const std::string& resultRole, TContextMap context) = 0;
    // 14: association classes that refer to this one; filters are result class and role.
    virtual void EnumerateAssociationClasses(const TClassCallback& callback, const std::string& resultClass,
                                             const std::string& role, TContextMap context) = 0;
    // 15-21: the string pointer is valid during the callback only.
    virtual void EnumerateKeyNames(const boost::function<bool(const std::string*)>& callback,
                                   TContextMap context) const = 0;
    // Declares a property whose type, array-ness and default come from the value.
    virtual boost::shared_ptr<ICIMPropertyDecl> AllocatePropertyDecl(const std::string& name, const TCIMValue& value,
                                                                     TContextMap context) = 0;
    virtual boost::shared_ptr<ICIMPropertyDecl> GetPropertyDecl(const std::string& name, TContextMap context) const = 0;
    virtual void EnumeratePropertyDecls(const boost::function<bool(boost::shared_ptr<ICIMPropertyDecl>)>& callback,
                                        TContextMap context) const = 0;
    virtual boost::shared_ptr<ICIMProperty> GetProperty(const std::string& name, TContextMap context) = 0;
    virtual void SetPropertyValue(const std::string& name, const TCIMValue& value, TContextMap context) = 0;
    virtual void EnumerateStaticProperties(const boost::function<bool(boost::shared_ptr<ICIMProperty>)>& callback,
                                           TContextMap context) = 0;
    // 22-23: a new instance of this class, not yet added; deep includes subclasses' instances.
    virtual boost::shared_ptr<ICIMInstance> AllocateInstance(TContextMap context) = 0;
    virtual void EnumerateInstances(const boost::function<bool(boost::shared_ptr<ICIMInstance>)>& callback, bool deep,
                                    TContextMap context) = 0;
    // 24-27
    virtual boost::shared_ptr<ICIMMethodDecl>
    AllocateMethodDecl(const std::string& name, TCIMValue::TCIMType returnType, TContextMap context) = 0;
    virtual boost::shared_ptr<ICIMMethodDecl> GetMethodDecl(const std::string& name, TContextMap context) const = 0;
    virtual void EnumerateMethodDecls(const boost::function<bool(boost::shared_ptr<ICIMMethodDecl>)>& callback,
                                      TContextMap context) const = 0;
    virtual TCIMValue InvokeMethod(const std::string& name, TContextMap& parameters, TContextMap context) = 0;
    // 28-30
    virtual bool operator==(ICIMClass& other) const = 0;
    virtual bool operator<(ICIMClass& other) const = 0;
    virtual ICIMClass& operator=(const ICIMClass& other) = 0;
    // 31-32
    virtual bool hasCollected() { return false; }
    virtual void SetCollected() {}
    // 33-42: the structural mutators of the object model; no context.
    virtual void AddChildClass(boost::shared_ptr<ICIMClass> child) = 0;
    virtual void RemoveChildClass(boost::shared_ptr<ICIMClass> child) = 0;
    virtual void AddInstance(boost::shared_ptr<ICIMInstance> instance) = 0;
    virtual void RemoveInstance(boost::shared_ptr<ICIMInstance> instance) = 0;
    virtual void AddAssociationClass(boost::shared_ptr<ICIMClass> association) = 0;
    virtual void RemoveAssociationClass(boost::shared_ptr<ICIMClass> association) = 0;
    virtual void AddPropertyDecl(boost::shared_ptr<ICIMPropertyDecl> decl) = 0;
    virtual void RemovePropertyDecl(boost::shared_ptr<ICIMPropertyDecl> decl) = 0;
    virtual void AddMethodDecl(boost::shared_ptr<ICIMMethodDecl> decl) = 0;
    virtual void RemoveMethodDecl(boost::shared_ptr<ICIMMethodDecl> decl) = 0;
};

} // namespace NQOVKSV20
