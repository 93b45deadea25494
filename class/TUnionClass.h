#pragma once

#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "host/ICIMClass.h"
#include "host/TCIMReference.h"

namespace NQOVKSV20 {

class TUnionNamespace;

// All classes of one name in the underlying namespaces of one union
// namespace. The first class answers single questions; subclasses,
// associations and instances are gathered from all; changes are refused.
class TUnionClass : public ICIMClass, public boost::enable_shared_from_this<TUnionClass> {
public:
    TUnionClass(boost::shared_ptr<TUnionNamespace> unionNamespace, boost::shared_ptr<ICIMClass> firstClass);
    ~TUnionClass() override;

    void AddUnderlyingClass(boost::shared_ptr<ICIMClass> cls);
    const std::vector<boost::shared_ptr<ICIMClass>>& GetUnderlyingClasses() const { return fUnderlyingClasses; }

    // The first underlying namespace, in the order of the classes, that knows the path.
    boost::shared_ptr<ICIMInstance> GetInstance(const TCIMReference& path, TContextMap context);
    // No effect: a union class holds no instances of its own.
    void ClearInstances();

    // ICIMElement
    void Validate(TContextMap context) const override;
    // ICIMClass
    void AddToNamespace(TContextMap context) override;
    void RemoveFromNamespace(TContextMap context) override;
    void ModifyClass(boost::shared_ptr<ICIMClass> source, TContextMap context) override;
    const std::string& GetName(TContextMap context) const override;
    boost::shared_ptr<ICIMNamespace> GetNamespace(TContextMap context) const override;
    bool IsAssociation(TContextMap context) const override;
    bool IsAbstract(TContextMap context) const override;
    bool IsRootClass(TContextMap context) const override;
    boost::shared_ptr<ICIMClass> GetSuperClass(TContextMap context) const override;
    void EnumerateSubClasses(const TClassCallback& callback, bool deep, TContextMap context) override;
    bool IsSubclassOf(boost::shared_ptr<const ICIMClass> other, TContextMap context) const override;
    void EnumerateAssociatedClasses(const TClassCallback& callback, const std::string& assocClass,
                                    const std::string& resultClass, const std::string& role,
                                    const std::string& resultRole, TContextMap context) override;
    void EnumerateAssociationClasses(const TClassCallback& callback, const std::string& resultClass,
                                     const std::string& role, TContextMap context) override;
    void EnumerateKeyNames(const boost::function<bool(const std::string*)>& callback,
                           TContextMap context) const override;
    boost::shared_ptr<ICIMPropertyDecl> AllocatePropertyDecl(const std::string& name, const TCIMValue& value,
                                                             TContextMap context) override;
    boost::shared_ptr<ICIMPropertyDecl> GetPropertyDecl(const std::string& name, TContextMap context) const override;
    void EnumeratePropertyDecls(const boost::function<bool(boost::shared_ptr<ICIMPropertyDecl>)>& callback,
                                TContextMap context) const override;
    boost::shared_ptr<ICIMProperty> GetProperty(const std::string& name, TContextMap context) override;
    void SetPropertyValue(const std::string& name, const TCIMValue& value, TContextMap context) override;
    void EnumerateStaticProperties(const boost::function<bool(boost::shared_ptr<ICIMProperty>)>& callback,
                                   TContextMap context) override;
    boost::shared_ptr<ICIMInstance> AllocateInstance(TContextMap context) override;
    void EnumerateInstances(const boost::function<bool(boost::shared_ptr<ICIMInstance>)>& callback, bool deep,
                            TContextMap context) override;
    boost::shared_ptr<ICIMMethodDecl> AllocateMethodDecl(const std::string& name, TCIMValue::TCIMType returnType,
                                                         TContextMap context) override;
    boost::shared_ptr<ICIMMethodDecl> GetMethodDecl(const std::string& name, TContextMap context) const override;
    void EnumerateMethodDecls(const boost::function<bool(boost::shared_ptr<ICIMMethodDecl>)>& callback,
                              TContextMap context) const override;
    TCIMValue InvokeMethod(const std::string& name, TContextMap& parameters, TContextMap context) override;
    bool operator==(ICIMClass& other) const override;
    bool operator<(ICIMClass& other) const override;
    ICIMClass& operator=(const ICIMClass& other) override;
    void AddChildClass(boost::shared_ptr<ICIMClass> child) override;
    void RemoveChildClass(boost::shared_ptr<ICIMClass> child) override;
    void AddInstance(boost::shared_ptr<ICIMInstance> instance) override;
    void RemoveInstance(boost::shared_ptr<ICIMInstance> instance) override;
    void AddAssociationClass(boost::shared_ptr<ICIMClass> association) override;
    void RemoveAssociationClass(boost::shared_ptr<ICIMClass> association) override;
    void AddPropertyDecl(boost::shared_ptr<ICIMPropertyDecl> decl) override;
    void RemovePropertyDecl(boost::shared_ptr<ICIMPropertyDecl> decl) override;
    void AddMethodDecl(boost::shared_ptr<ICIMMethodDecl> decl) override;
    void RemoveMethodDecl(boost::shared_ptr<ICIMMethodDecl> decl) override;
    // ICIMNamedElement
    void AddQualifier(boost::shared_ptr<ICIMQualifier> qualifier, TContextMap context) override;
    boost::shared_ptr<ICIMQualifier> AllocateQualifier(boost::shared_ptr<const ICIMQualifierDecl> decl,
                                                       const TCIMValue& value, TContextMap context) const override;
    boost::shared_ptr<ICIMQualifier> AllocateQualifier(boost::shared_ptr<const ICIMQualifierDecl> decl,
                                                       const TCIMValue& value, ICIMQualifierDecl::EFlavor flavor,
                                                       TContextMap context) const override;
    boost::shared_ptr<ICIMQualifier> GetQualifier(const std::string& name, TContextMap context) const override;
    void EnumerateQualifiers(const boost::function<bool(boost::shared_ptr<ICIMQualifier>)>& callback,
                             TContextMap context) const override;
    boost::shared_ptr<ICIMQualifier> GetQualifier(const std::string& name, bool& propagated,
                                                  TContextMap context) const override;

private:
    boost::weak_ptr<TUnionNamespace> fUnionNamespace;
    boost::shared_ptr<ICIMClass> fFirstClass;
    std::vector<boost::shared_ptr<ICIMClass>> fUnderlyingClasses;
};

} // namespace NQOVKSV20
