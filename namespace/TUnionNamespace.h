#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "host/ICIMNamespace.h"

namespace NQOVKSV20 {

class TUnionClass;

// One view over a repository namespace (classes, qualifier declarations) and
// any number of attached underlying namespaces (instances). Always owned by
// boost::shared_ptr; calls on one object must not overlap.
class TUnionNamespace : public ICIMNamespace, public boost::enable_shared_from_this<TUnionNamespace> {
public:
    typedef std::map<std::string, boost::shared_ptr<TUnionClass>> TUnionClassMap;

    // Takes the repository from the context entry "repository": type 8, the
    // address of a live boost::shared_ptr<ICIMNamespace>. Throws status 38 otherwise.
    explicit TUnionNamespace(TContextMap context);
    ~TUnionNamespace() override;

    boost::shared_ptr<INamespaceProvider> GetNamespaceProvider(TContextMap context) const override;
    void SetUpcallNamespace(boost::shared_ptr<ICIMNamespace> upcall, TContextMap context) override;
    void AddUnderlyingNamespace(boost::shared_ptr<ICIMNamespace> underlying, TContextMap context) override;
    boost::shared_ptr<ICIMClass> AllocateClass(const std::string& name, boost::shared_ptr<ICIMClass> superClass,
                                               TContextMap context) override;
    boost::shared_ptr<ICIMClass> GetClass(const std::string& name, TContextMap context) override;
    void EnumerateRootClasses(const TClassCallback& callback, TContextMap context) override;
    void EnumerateProviders(const boost::function<bool(boost::shared_ptr<IProvider>)>& callback,
                            TContextMap context) override;
    boost::shared_ptr<ICIMQualifierDecl> AllocateQualifierDecl(const std::string& name, const TCIMValue& value,
                                                               ICIMQualifierDecl::EScope scope,
                                                               ICIMQualifierDecl::EFlavor flavor,
                                                               TContextMap context) override;
    boost::shared_ptr<ICIMQualifierDecl> GetQualifierDecl(const std::string& name, TContextMap context) const override;
    void EnumerateQualifierDecls(const boost::function<bool(boost::shared_ptr<ICIMQualifierDecl>)>& callback,
                                 TContextMap context) const override;
    void Subscribe(boost::shared_ptr<ICIMIndicationFilter> filter, const TInstanceCallback& callback,
                   TContextMap context) override;
    boost::shared_ptr<ICIMInstance> GetInstance(const TCIMReference& path, TContextMap context) const override;
    void DeleteInstance(const TCIMReference& path, TContextMap context) override;
    void ModifyInstance(const TCIMReference& path, TContextMap values, TContextMap context) override;
    void ExecuteQuery(const TInstanceCallback& callback, std::string& language, std::string& query,
                      TContextMap context) override;
    void ClearInstances() override;
    // Changes nothing; returns this object.
    virtual ICIMNamespace& operator=(ICIMNamespace& other);
    // Likewise, so that assigning one union namespace to another copies nothing.
    TUnionNamespace& operator=(const TUnionNamespace& other);

    // Populates the repository from the schema list; called once by the provider.
    void Initialize();

    // Read-only views for hosts and tests.
    const TUnionClassMap& GetUnionClassMap() const { return fUnionClassMap; }
    const std::vector<boost::shared_ptr<ICIMNamespace>>& GetUnderlyingNamespaces() const
    {
        return fUnderlyingNamespaces;
    }
    const boost::shared_ptr<TUnionClass>& GetUnionRootClass() const { return fUnionRootClass; }
    boost::weak_ptr<ICIMNamespace> GetRepositoryNamespace() const { return fUnionRepositoryNamespace; }

private:
    friend class TCallbackUpdateUnionClassMap;

    TUnionClassMap fUnionClassMap;
    std::vector<boost::shared_ptr<ICIMNamespace>> fUnderlyingNamespaces;
    boost::weak_ptr<ICIMNamespace> fUnionRepositoryNamespace;
    boost::shared_ptr<TUnionClass> fUnionRootClass;
};

} // namespace NQOVKSV20
