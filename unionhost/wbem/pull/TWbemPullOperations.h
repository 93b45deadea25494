#pragma once

#include <string>

#include "unionhost/format/TCimXmlWriter.h"
#include "unionhost/wbem/TWbemRequest.h"
#include "unionhost/wbem/instances/TWbemInstanceScope.h"
#include "unionhost/wbem/pull/TWbemEnumerationContexts.h"

namespace NQOVKSV20 {

class TWbemInstanceOperations;
class TWbemParameterReader;

// The pull operations: OpenEnumerateInstances, OpenEnumerateInstancePaths,
// OpenAssociatorInstances, OpenAssociatorInstancePaths,
// OpenReferenceInstances, OpenReferenceInstancePaths, PullInstancesWithPath,
// PullInstancePaths, PullInstances, CloseEnumeration and EnumerationCount.
// An open keeps the paths it found; each pull answers up to MaxObjectCount
// of them, the instances read again from the path.
class TWbemPullOperations {
public:
    TWbemPullOperations(const TWbemInstanceOperations& instances, TWbemEnumerationContexts& contexts);

    // False when the method is none of them.
    bool Run(const TWbemRequest& request, TWbemInstanceScope& scope, const TCimXmlWriter::TNamespacePath& where,
             TCimXmlWriter& out);

private:
    void Open(const TWbemRequest& request, TWbemInstanceScope& scope, const TCimXmlWriter::TNamespacePath& where,
              TCimXmlWriter& out);
    void Pull(const TWbemRequest& request, TWbemInstanceScope& scope, const TCimXmlWriter::TNamespacePath& where,
              TCimXmlWriter& out);
    void Close(const TWbemRequest& request, TWbemInstanceScope& scope);
    void Count(const TWbemRequest& request, TWbemInstanceScope& scope, TCimXmlWriter& out);
    // Refuses what this server does not do: a filter query, ContinueOnError TRUE.
    static void CheckOpenOptions(const TWbemParameterReader& parameters);
    // Writes up to count entries from the context's next one on; withPaths
    // false writes INSTANCEs without paths. True when it wrote the last one.
    static bool WriteBatch(TWbemEnumerationContexts::TContext& context, unsigned long long count, bool withPaths,
                           TWbemInstanceScope& scope, const TCimXmlWriter::TNamespacePath& where, TCimXmlWriter& out);
    static void WriteEnd(const std::string& contextName, bool endOfSequence, TCimXmlWriter& out);

    const TWbemInstanceOperations& fInstances;
    TWbemEnumerationContexts& fContexts;
};

} // namespace NQOVKSV20
