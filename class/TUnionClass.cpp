#include "class/TUnionClass.h"

#include <utility>

#include "class/TEnumerateInstancesCallbackProxy.h"
#include "host/ICIMInstance.h"
#include "host/ICIMNamespace.h"
#include "host/TKSVException.h"
#include "namespace/TUnionEnumerateClassesCallbackProxy.h"
#include "namespace/TUnionNamespace.h"

namespace NQOVKSV20 {

namespace {

[[noreturn]] void RefuseChange(const char* operation)
{
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kClassReadOnly),
                        std::string("TUnionClass::") + operation + ": a union class can not be changed");
}

// The class enumerations of a union class: every underlying class in turn,
// through one proxy that lets each name through once as the union namespace
// answers it, until the caller's callback answers false.
template <class TEnumerateOne>
void EnumerateThroughProxy(const boost::weak_ptr<TUnionNamespace>& unionNamespace,
                           const std::vector<boost::shared_ptr<ICIMClass>>& classes,
                           const ICIMClass::TClassCallback& callback, TEnumerateOne enumerateOne)
{
    bool result = true;
    TUnionEnumerateClassesCallbackProxy::TReportedNames reportedNames;
    // The proxy holds the namespace weakly and checks it at each report, so an
    // expired namespace fails at the first report, not here.
    const ICIMClass::TClassCallback proxy(
        TUnionEnumerateClassesCallbackProxy(unionNamespace, &callback, &result, &reportedNames));
    for (auto it = classes.begin(); result && it != classes.end(); ++it) {
        enumerateOne(**it, proxy);
    }
}

} // namespace

TUnionClass::TUnionClass(boost::shared_ptr<TUnionNamespace> unionNamespace, boost::shared_ptr<ICIMClass> firstClass)
    : fUnionNamespace(unionNamespace), fFirstClass(firstClass)
{
    fUnderlyingClasses.reserve(1);
    fUnderlyingClasses.push_back(std::move(firstClass));
}

TUnionClass::~TUnionClass() = default;

void TUnionClass::AddUnderlyingClass(boost::shared_ptr<ICIMClass> cls)
{
    fUnderlyingClasses.push_back(std::move(cls));
}

boost::shared_ptr<ICIMInstance> TUnionClass::GetInstance(const TCIMReference& path, TContextMap context)
{
    boost::shared_ptr<ICIMInstance> result;
    for (auto it = fUnderlyingClasses.begin(); !result && it != fUnderlyingClasses.end(); ++it) {
        // A class that reports no namespace fails the pointer check here.
        const boost::shared_ptr<ICIMNamespace> underlyingNamespace = (*it)->GetNamespace(TContextMap());
        result = underlyingNamespace->GetInstance(path, context);
    }
    return result;
}

void TUnionClass::ClearInstances() {}

void TUnionClass::Validate(TContextMap context) const
{
    fFirstClass->Validate(context);
}

void TUnionClass::AddToNamespace(TContextMap)
{
    RefuseChange("AddToNamespace");
}

void TUnionClass::RemoveFromNamespace(TContextMap)
{
    RefuseChange("RemoveFromNamespace");
}

void TUnionClass::ModifyClass(boost::shared_ptr<ICIMClass>, TContextMap)
{
    RefuseChange("ModifyClass");
}

const std::string& TUnionClass::GetName(TContextMap context) const
{
    return fFirstClass->GetName(context);
}

boost::shared_ptr<ICIMNamespace> TUnionClass::GetNamespace(TContextMap) const
{
    return fUnionNamespace.lock();
}

bool TUnionClass::IsAssociation(TContextMap context) const
{
    return fFirstClass->IsAssociation(context);
}

bool TUnionClass::IsAbstract(TContextMap context) const
{
    return fFirstClass->IsAbstract(context);
}

bool TUnionClass::IsRootClass(TContextMap context) const
{
    return fFirstClass->IsRootClass(context);
}

boost::shared_ptr<ICIMClass> TUnionClass::GetSuperClass(TContextMap context) const
{
    const boost::shared_ptr<ICIMClass> superClass = fFirstClass->GetSuperClass(context);
    // A root class has no superclass; that is an answer, not a fault.
    if (!superClass) {
        return boost::shared_ptr<ICIMClass>();
    }
    const std::string name = superClass->GetName(TContextMap());
    // An expired union namespace fails the pointer check here.
    const boost::shared_ptr<ICIMNamespace> unionNamespace = fUnionNamespace.lock();
    return unionNamespace->GetClass(name, TContextMap());
}

void TUnionClass::EnumerateSubClasses(const TClassCallback& callback, bool deep, TContextMap context)
{
    EnumerateThroughProxy(fUnionNamespace, fUnderlyingClasses, callback,
                          [deep, &context](ICIMClass& cls, const TClassCallback& proxy) {
                              cls.EnumerateSubClasses(proxy, deep, context);
                          });
}

bool TUnionClass::IsSubclassOf(boost::shared_ptr<const ICIMClass> other, TContextMap context) const
{
    return fFirstClass->IsSubclassOf(other, context);
}

void TUnionClass::EnumerateAssociatedClasses(const TClassCallback& callback, const std::string& assocClass,
                                             const std::string& resultClass, const std::string& role,
                                             const std::string& resultRole, TContextMap context)
{
    EnumerateThroughProxy(fUnionNamespace, fUnderlyingClasses, callback,
                          [&](ICIMClass& cls, const TClassCallback& proxy) {
                              cls.EnumerateAssociatedClasses(proxy, assocClass, resultClass, role, resultRole, context);
                          });
}

void TUnionClass::EnumerateAssociationClasses(const TClassCallback& callback, const std::string& resultClass,
                                              const std::string& role, TContextMap context)
{
    EnumerateThroughProxy(fUnionNamespace, fUnderlyingClasses, callback,
                          [&](ICIMClass& cls, const TClassCallback& proxy) {
                              cls.EnumerateAssociationClasses(proxy, resultClass, role, context);
                          });
}

void TUnionClass::EnumerateKeyNames(const boost::function<bool(const std::string*)>& callback,
                                    TContextMap context) const
{
    fFirstClass->EnumerateKeyNames(callback, context);
}

boost::shared_ptr<ICIMPropertyDecl> TUnionClass::AllocatePropertyDecl(const std::string&, const TCIMValue&, TContextMap)
{
    RefuseChange("AllocatePropertyDecl");
}

boost::shared_ptr<ICIMPropertyDecl> TUnionClass::GetPropertyDecl(const std::string& name, TContextMap context) const
{
    return fFirstClass->GetPropertyDecl(name, context);
}

void TUnionClass::EnumeratePropertyDecls(const boost::function<bool(boost::shared_ptr<ICIMPropertyDecl>)>& callback,
                                         TContextMap context) const
{
    fFirstClass->EnumeratePropertyDecls(callback, context);
}

boost::shared_ptr<ICIMProperty> TUnionClass::GetProperty(const std::string& name, TContextMap context)
{
    return fFirstClass->GetProperty(name, context);
}

void TUnionClass::SetPropertyValue(const std::string&, const TCIMValue&, TContextMap)
{
    RefuseChange("SetPropertyValue");
}

void TUnionClass::EnumerateStaticProperties(const boost::function<bool(boost::shared_ptr<ICIMProperty>)>& callback,
                                            TContextMap context)
{
    fFirstClass->EnumerateStaticProperties(callback, context);
}

boost::shared_ptr<ICIMInstance> TUnionClass::AllocateInstance(TContextMap context)
{
    return fFirstClass->AllocateInstance(context);
}

void TUnionClass::EnumerateInstances(const boost::function<bool(boost::shared_ptr<ICIMInstance>)>& callback, bool deep,
                                     TContextMap context)
{
    bool result = true;
    const boost::function<bool(boost::shared_ptr<ICIMInstance>)> proxy(
        TEnumerateInstancesCallbackProxy(&callback, &result));
    for (auto it = fUnderlyingClasses.begin(); result && it != fUnderlyingClasses.end(); ++it) {
        (*it)->EnumerateInstances(proxy, deep, context);
    }
}

boost::shared_ptr<ICIMMethodDecl> TUnionClass::AllocateMethodDecl(const std::string&, TCIMValue::TCIMType, TContextMap)
{
    RefuseChange("AllocateMethodDecl");
}

boost::shared_ptr<ICIMMethodDecl> TUnionClass::GetMethodDecl(const std::string& name, TContextMap context) const
{
    return fFirstClass->GetMethodDecl(name, context);
}

void TUnionClass::EnumerateMethodDecls(const boost::function<bool(boost::shared_ptr<ICIMMethodDecl>)>& callback,
                                       TContextMap context) const
{
    fFirstClass->EnumerateMethodDecls(callback, context);
}

TCIMValue TUnionClass::InvokeMethod(const std::string& name, TContextMap& parameters, TContextMap context)
{
    return fFirstClass->InvokeMethod(name, parameters, context);
}

bool TUnionClass::operator==(ICIMClass& other) const
{
    return fFirstClass->GetName(TContextMap()) == other.GetName(TContextMap());
}

bool TUnionClass::operator<(ICIMClass& other) const
{
    return fFirstClass->GetName(TContextMap()).compare(other.GetName(TContextMap())) < 0;
}

ICIMClass& TUnionClass::operator=(const ICIMClass&)
{
    return *this;
}

void TUnionClass::AddChildClass(boost::shared_ptr<ICIMClass> child)
{
    fFirstClass->AddChildClass(child);
}

void TUnionClass::RemoveChildClass(boost::shared_ptr<ICIMClass> child)
{
    fFirstClass->RemoveChildClass(child);
}

void TUnionClass::AddInstance(boost::shared_ptr<ICIMInstance> instance)
{
    fFirstClass->AddInstance(instance);
}

void TUnionClass::RemoveInstance(boost::shared_ptr<ICIMInstance> instance)
{
    fFirstClass->RemoveInstance(instance);
}

void TUnionClass::AddAssociationClass(boost::shared_ptr<ICIMClass> association)
{
    fFirstClass->AddAssociationClass(association);
}

void TUnionClass::RemoveAssociationClass(boost::shared_ptr<ICIMClass> association)
{
    fFirstClass->RemoveAssociationClass(association);
}

void TUnionClass::AddPropertyDecl(boost::shared_ptr<ICIMPropertyDecl> decl)
{
    fFirstClass->AddPropertyDecl(decl);
}

void TUnionClass::RemovePropertyDecl(boost::shared_ptr<ICIMPropertyDecl> decl)
{
    fFirstClass->RemovePropertyDecl(decl);
}

void TUnionClass::AddMethodDecl(boost::shared_ptr<ICIMMethodDecl> decl)
{
    fFirstClass->AddMethodDecl(decl);
}

void TUnionClass::RemoveMethodDecl(boost::shared_ptr<ICIMMethodDecl> decl)
{
    fFirstClass->RemoveMethodDecl(decl);
}

void TUnionClass::AddQualifier(boost::shared_ptr<ICIMQualifier>, TContextMap)
{
    RefuseChange("AddQualifier");
}

boost::shared_ptr<ICIMQualifier> TUnionClass::AllocateQualifier(boost::shared_ptr<const ICIMQualifierDecl>,
                                                                const TCIMValue&, TContextMap) const
{
    RefuseChange("AllocateQualifier");
}

boost::shared_ptr<ICIMQualifier> TUnionClass::AllocateQualifier(boost::shared_ptr<const ICIMQualifierDecl>,
                                                                const TCIMValue&, ICIMQualifierDecl::EFlavor,
                                                                TContextMap) const
{
    RefuseChange("AllocateQualifier");
}

boost::shared_ptr<ICIMQualifier> TUnionClass::GetQualifier(const std::string& name, TContextMap context) const
{
    return fFirstClass->GetQualifier(name, context);
}

void TUnionClass::EnumerateQualifiers(const boost::function<bool(boost::shared_ptr<ICIMQualifier>)>& callback,
                                      TContextMap) const
{
    // Qualifiers are enumerated on the class's own account, not the caller's.
    fFirstClass->EnumerateQualifiers(callback, TContextMap());
}

boost::shared_ptr<ICIMQualifier> TUnionClass::GetQualifier(const std::string&, bool&, TContextMap) const
{
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kRefused),
                        "TUnionClass::GetQualifier: the propagation flag is not offered by a union class");
}

} // namespace NQOVKSV20
