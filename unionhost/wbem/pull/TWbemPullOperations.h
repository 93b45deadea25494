#pragma once

#include <string>
#include <vector>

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
    // Up to count entries from the context's next one on: the paths, and
    // the instances read again for an instance context. fEnd: it holds the last.
    struct TBatch {
        std::vector<TCIMReference> fPaths;
        TWbemInstanceScope::TInstances fInstances;
        bool fEnd = false;
    };
    static TBatch NextBatch(TWbemEnumerationContexts::TContext& context, unsigned long long count,
                            TWbemInstanceScope& scope);
    // withPaths false writes INSTANCEs without paths.
    static void WriteBatch(const TBatch& batch, const TClassFlags& flags, bool withPaths,
                           const TCimXmlWriter::TNamespacePath& where, TCimXmlWriter& out);
    static void WriteEnd(const std::string& contextName, bool endOfSequence, TCimXmlWriter& out);

    const TWbemInstanceOperations& fInstances;
    TWbemEnumerationContexts& fContexts;
};

} // namespace NQOVKSV20
