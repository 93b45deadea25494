// Out-of-line destructors give each interface's vtable and type information
// one home, so dynamic_cast and exceptions work across a loaded plug-in.
#include "host/ICIMElement.h"
#include "host/ICIMIndicationFilter.h"
#include "host/ICIMNamedElement.h"
#include "host/ICIMNamespace.h"
#include "host/ILogger.h"
#include "host/INamespaceProvider.h"
#include "host/INamespaceProviderManager.h"
#include "host/IProvider.h"

namespace NQOVKSV20 {

ICIMElement::~ICIMElement() = default;
ICIMNamedElement::~ICIMNamedElement() = default;
ICIMNamespace::~ICIMNamespace() = default;
ICIMIndicationFilter::~ICIMIndicationFilter() = default;
ILogger::~ILogger() = default;
INamespaceProvider::~INamespaceProvider() = default;
INamespaceProviderManager::~INamespaceProviderManager() = default;
IProvider::~IProvider() = default;

} // namespace NQOVKSV20
