#pragma once

#include <string>

#include "unionhost/format/TCimXmlWriter.h"
#include "unionhost/wbem/TWbemRequest.h"
#include "unionhost/wbem/instances/TWbemInstanceScope.h"

namespace NQOVKSV20 {

class TWbemNameResolver;
class TWbemParameterReader;

// The instance operations of a served path: GetInstance,
// EnumerateInstanceNames, EnumerateInstances and the association operations
// of an instance. The deprecated LocalOnly and IncludeQualifiers of
// instances are read and treated as false: every property the other flags
// let in, no qualifiers.
class TWbemInstanceOperations {
public:
    explicit TWbemInstanceOperations(const TWbemNameResolver& names);

    void GetInstance(const TWbemRequest& request, TWbemInstanceScope& scope, TCimXmlWriter& out);
    void EnumerateInstances(const TWbemRequest& request, TWbemInstanceScope& scope, bool namesOnly, TCimXmlWriter& out);
    void Associators(const TWbemRequest& request, TWbemInstanceScope& scope, bool namesOnly,
                     const TCimXmlWriter::TNamespacePath& where, TCimXmlWriter& out);
    void References(const TWbemRequest& request, TWbemInstanceScope& scope, bool namesOnly,
                    const TCimXmlWriter::TNamespacePath& where, TCimXmlWriter& out);

    // What the operations find, for the pull operations as well: the
    // instances of ClassName (DeepInheritance FALSE leaves out the
    // properties of subclasses, through flags), and the associators and
    // references of the instance the parameter source names.
    TWbemInstanceScope::TInstances Enumerate(const TWbemParameterReader& parameters, TWbemInstanceScope& scope,
                                             TClassFlags& flags) const;
    TWbemInstanceScope::TInstances Associated(const TWbemParameterReader& parameters, TWbemInstanceScope& scope,
                                              const std::string& source) const;
    TWbemInstanceScope::TInstances Referring(const TWbemParameterReader& parameters, TWbemInstanceScope& scope,
                                             const std::string& source) const;
    // PropertyList and IncludeClassOrigin (default FALSE) of an instance answer.
    static TClassFlags InstanceFlags(const TWbemParameterReader& parameters);

private:
    // The path a parameter names, its class in the namespaces' spelling.
    TCIMReference ResolvedPath(const TWbemParameterReader& parameters, const std::string& name) const;
    // The instance a parameter names, which must exist.
    TCIMReference RequireSource(const TWbemParameterReader& parameters, TWbemInstanceScope& scope,
                                const std::string& name) const;
    static void WriteWithPaths(const TWbemInstanceScope::TInstances& instances, bool namesOnly,
                               const TClassFlags& flags, const TCimXmlWriter::TNamespacePath& where,
                               TCimXmlWriter& out);

    const TWbemNameResolver& fNames;
};

} // namespace NQOVKSV20
