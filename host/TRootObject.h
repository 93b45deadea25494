#pragma once

#include <boost/shared_ptr.hpp>

#include "host/ILogger.h"
#include "host/INamespaceProviderManager.h"

namespace NQOVKSV20 {

// The host's process-wide services. State lives once in the core library, so
// a host program and the plug-ins it loads see the same logger and manager.
class TRootObject {
public:
    // Never empty: a TStderrLogger until a host installs its own.
    static boost::shared_ptr<ILogger> GetCoreLogger();
    // Installs a logger (an empty pointer restores the default); returns the old one.
    static boost::shared_ptr<ILogger> SetCoreLogger(boost::shared_ptr<ILogger> logger);

    static boost::shared_ptr<INamespaceProviderManager> GetNamespaceProviderManager();
    // For tests and embedding hosts: replaces the manager (may be empty); returns the old one.
    static boost::shared_ptr<INamespaceProviderManager>
    SetNamespaceProviderManager(boost::shared_ptr<INamespaceProviderManager> manager);
};

} // namespace NQOVKSV20
