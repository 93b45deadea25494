#include "host/memory/TMemoryNamespaceProvider.h"

#include "host/memory/TMemoryNamespace.h"

namespace NQOVKSV20 {

const std::string& TMemoryNamespaceProvider::GetName(TContextMap) const
{
    return fName;
}

boost::shared_ptr<ICIMNamespace> TMemoryNamespaceProvider::AllocateNamespace(TContextMap, bool, std::string) const
{
    // The namespace refers to its provider, which is not changed through it.
    const boost::shared_ptr<INamespaceProvider> self =
        boost::const_pointer_cast<TMemoryNamespaceProvider>(shared_from_this());
    return TMemoryNamespace::Create(self);
}

int TMemoryNamespaceProvider::GetType(TContextMap) const
{
    return kTypeMemory;
}

bool TMemoryNamespaceProvider::IsIndicationsSupported(TContextMap) const
{
    return false;
}

} // namespace NQOVKSV20
