#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/ICIMNamespace.h"
#include "unionhost/wbem/instances/TWbemInstanceScope.h"

namespace NQOVKSV20 {

// The interop namespace: this server as a CIM_ObjectManager, one
// CIM_Namespace per served namespace and the CIM_NamespaceInManager between
// them, as instances of the repository's classes (made, never added to it).
// Where the repository lacks one of the classes, its instances are missing
// and its name is no class here.
class TWbemInteropScope : public TWbemInstanceScope {
public:
    static const char* const kName; // "interop"

    TWbemInteropScope(boost::shared_ptr<ICIMNamespace> repository, const std::vector<std::string>& namespaces);

    const std::string& GetPath() const override { return fPath; }
    boost::shared_ptr<ICIMClass> GetClass(const std::string& name) override;
    TInstances Enumerate(const std::string& className) override;
    boost::shared_ptr<ICIMInstance> Get(const TCIMReference& path) override;
    TInstances AssociationInstances() override;

private:
    typedef std::vector<std::pair<std::string, std::string>> TValues;

    // An instance of the repository's class with the values its class
    // declares; empty when the repository lacks the class.
    boost::shared_ptr<ICIMInstance> Make(const std::string& className, const TValues& values);

    std::string fPath;
    boost::shared_ptr<ICIMNamespace> fRepository;
    TInstances fInstances;
};

} // namespace NQOVKSV20
