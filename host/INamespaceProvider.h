#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "host/TContextMap.h"

namespace NQOVKSV20 {

class ICIMNamespace;

// A kind of namespace that a plug-in supplies. The virtual operations are
// declared in the host's slot order; do not reorder them.
class INamespaceProvider {
public:
    // The host's provider type codes.
    enum ENamespaceProviderType {
        kTypeMemory = 1,     // namespaces held in memory by the host
        kTypeRepository = 2, // persistent class repository
        kTypeUnion = 3,      // a view over other namespaces
    };

    virtual ~INamespaceProvider();
    // Valid while the provider lives.
    virtual const std::string& GetName(TContextMap context) const = 0;
    // A new namespace; what the flag and the string mean is the provider's.
    virtual boost::shared_ptr<ICIMNamespace> AllocateNamespace(TContextMap context, bool create,
                                                               std::string name) const = 0;
    virtual int GetType(TContextMap context) const = 0;
    virtual bool IsIndicationsSupported(TContextMap context) const = 0;
};

} // namespace NQOVKSV20
