#pragma once

#include <string>
#include <vector>

#include "host/ICIMNamespace.h"
#include "unionhost/wbem/instances/TWbemInstanceScope.h"

namespace NQOVKSV20 {

// The instances of one or more namespaces, in order: a path two of them
// hold comes from the first, as the union namespace's GetInstance answers
// it. GetInstance and the class lookup go to lookup (the union namespace, or
// the one namespace itself), then to the namespaces in order.
class TWbemNamespaceScope : public TWbemInstanceScope {
public:
    TWbemNamespaceScope(const std::string& path, boost::shared_ptr<ICIMNamespace> lookup,
                        const std::vector<boost::shared_ptr<ICIMNamespace>>& namespaces);

    const std::string& GetPath() const override { return fPath; }
    boost::shared_ptr<ICIMClass> GetClass(const std::string& name) override;
    TInstances Enumerate(const std::string& className) override;
    boost::shared_ptr<ICIMInstance> Get(const TCIMReference& path) override;
    TInstances AssociationInstances() override;

private:
    std::string fPath;
    boost::shared_ptr<ICIMNamespace> fLookup;
    std::vector<boost::shared_ptr<ICIMNamespace>> fNamespaces;
};

} // namespace NQOVKSV20
