#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "host/ICIMNamespace.h"
#include "host/ICIMQualifierDecl.h"
#include "host/IProvider.h"
#include "host/memory/TNamedList.h"

namespace NQOVKSV20 {

class TMemoryClass;

// A namespace held in memory: the host's repository and underlying
// namespaces. Class names are exact (case-sensitive); qualifier declarations
// are found without case. Calls must not overlap.
class TMemoryNamespace : public ICIMNamespace, public boost::enable_shared_from_this<TMemoryNamespace> {
public:
    static boost::shared_ptr<TMemoryNamespace> Create(boost::shared_ptr<INamespaceProvider> provider);

    boost::shared_ptr<INamespaceProvider> GetNamespaceProvider(TContextMap context) const override;
    // Kept weakly: the upcall namespace usually owns this one.
    void SetUpcallNamespace(boost::shared_ptr<ICIMNamespace> upcall, TContextMap context) override;
    // TKSVException kNotSupported.
    void AddUnderlyingNamespace(boost::shared_ptr<ICIMNamespace> underlying, TContextMap context) override;
    // TKSVException kInvalidParameter for a bad name, kInvalidSuperClass for a
    // superclass that is not a class of this namespace.
    boost::shared_ptr<ICIMClass> AllocateClass(const std::string& name, boost::shared_ptr<ICIMClass> superClass,
                                               TContextMap context) override;
    boost::shared_ptr<ICIMClass> GetClass(const std::string& name, TContextMap context) override;
    void EnumerateRootClasses(const TClassCallback& callback, TContextMap context) override;
    void EnumerateProviders(const boost::function<bool(boost::shared_ptr<IProvider>)>& callback,
                            TContextMap context) override;
    // Adds or replaces the declaration of that name.
    boost::shared_ptr<ICIMQualifierDecl> AllocateQualifierDecl(const std::string& name, const TCIMValue& value,
                                                               ICIMQualifierDecl::EScope scope,
                                                               ICIMQualifierDecl::EFlavor flavor,
                                                               TContextMap context) override;
    boost::shared_ptr<ICIMQualifierDecl> GetQualifierDecl(const std::string& name, TContextMap context) const override;
    // Undoes AllocateQualifierDecl: puts back the declaration it replaced,
    // or drops the name when it replaced none.
    void RestoreQualifierDecl(const std::string& name, boost::shared_ptr<ICIMQualifierDecl> previous);
    void EnumerateQualifierDecls(const boost::function<bool(boost::shared_ptr<ICIMQualifierDecl>)>& callback,
                                 TContextMap context) const override;
    // TKSVException kNotSupported.
    void Subscribe(boost::shared_ptr<ICIMIndicationFilter> filter, const TInstanceCallback& callback,
                   TContextMap context) override;
    // Empty pointer when the path's class or the instance is not here.
    boost::shared_ptr<ICIMInstance> GetInstance(const TCIMReference& path, TContextMap context) const override;
    // TKSVException kNotFound when the class or the instance is not here.
    void DeleteInstance(const TCIMReference& path, TContextMap context) override;
    // Sets every value or none: kNotFound for an unknown class, instance or
    // property, kTypeMismatch for a value that does not fit, kInvalidParameter
    // for a change of a key value.
    void ModifyInstance(const TCIMReference& path, TContextMap values, TContextMap context) override;
    // TKSVException kNotSupported.
    void ExecuteQuery(const TInstanceCallback& callback, std::string& language, std::string& query,
                      TContextMap context) override;
    void ClearInstances() override;

    // What EnumerateProviders reports, in order of addition.
    void AddProvider(boost::shared_ptr<IProvider> provider);
    // Empty when none was set or it has gone.
    boost::shared_ptr<ICIMNamespace> GetUpcallNamespace() const;

    size_t GetClassCount() const { return fClasses.size(); }
    size_t GetQualifierDeclCount() const { return fQualifierDecls.Size(); }
    size_t GetInstanceCount() const;

private:
    friend class TMemoryClass;
    typedef std::vector<boost::weak_ptr<ICIMClass>> TWeakClassList;

    explicit TMemoryNamespace(boost::shared_ptr<INamespaceProvider> provider);

    boost::shared_ptr<TMemoryClass> FindClass(const std::string& name) const;
    boost::shared_ptr<TMemoryClass> FindClassOf(const TCIMReference& path, const char* operation) const;
    boost::shared_ptr<ICIMInstance> FindInstanceOf(const TCIMReference& path, const char* operation) const;
    boost::shared_ptr<TMemoryClass> GetRootClass() const;
    void InsertClass(boost::shared_ptr<TMemoryClass> cimClass);
    void EraseClass(const std::string& name);
    // Associations that refer to a class not (or no longer) in the namespace
    // wait here under its name until it is added.
    void AddPendingAssociation(const std::string& className, boost::shared_ptr<ICIMClass> association);
    void RemovePendingAssociation(const std::string& className, const ICIMClass* association);
    TWeakClassList TakePendingAssociations(const std::string& className);

    boost::shared_ptr<INamespaceProvider> fProvider;
    boost::weak_ptr<ICIMNamespace> fUpcall;
    std::vector<boost::shared_ptr<IProvider>> fProviders;
    std::unordered_map<std::string, boost::shared_ptr<TMemoryClass>> fClasses;
    boost::shared_ptr<TMemoryClass> fRoot;
    TNamedList<ICIMQualifierDecl> fQualifierDecls;
    std::unordered_map<std::string, TWeakClassList> fPendingAssociations;
};

} // namespace NQOVKSV20
