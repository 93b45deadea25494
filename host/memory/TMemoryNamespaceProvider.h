#pragma once

#include <string>

#include <boost/enable_shared_from_this.hpp>

#include "host/INamespaceProvider.h"

namespace NQOVKSV20 {

// A provider of in-memory namespaces under a name of the caller's choice
// ("plugin", "repository"...), so hosts and tests can attach namespaces of
// any provider. It keeps no reference to the namespaces it makes.
class TMemoryNamespaceProvider : public INamespaceProvider,
                                 public boost::enable_shared_from_this<TMemoryNamespaceProvider> {
public:
    explicit TMemoryNamespaceProvider(const std::string& name) : fName(name) {}

    const std::string& GetName(TContextMap context) const override;
    // A new, empty TMemoryNamespace served by this provider; the flag and the
    // string are not used. The provider must be owned by a shared pointer.
    boost::shared_ptr<ICIMNamespace> AllocateNamespace(TContextMap context, bool create,
                                                       std::string name) const override;
    int GetType(TContextMap context) const override;
    bool IsIndicationsSupported(TContextMap context) const override;

private:
    std::string fName;
};

} // namespace NQOVKSV20
