/*
 * Carries out the instance requests: each one reads its parameters, finds instances through the
 * scope and hands them to the XML writer. Class names from the client go through fNames before the
 * scope sees them. Enumerate, Associated and Referring do the finding and write nothing, so they
 * also serve callers that deliver the results in another way. Because the results are gathered in
 * full before the first write, an unknown class or source throws while the writer is still
 * untouched by the operation.
 */
#include "unionhost/wbem/instances/TWbemInstanceOperations.h"

#include "host/TKSVException.h"
#include "unionhost/format/TClassMembers.h"
#include "unionhost/wbem/TWbemCimError.h"
#include "unionhost/wbem/TWbemErrorMapper.h"
#include "unionhost/wbem/TWbemNameResolver.h"
#include "unionhost/wbem/TWbemParameterReader.h"
#include "unionhost/wbem/instances/TWbemInstanceAssociations.h"

namespace NQOVKSV20 {

namespace {

typedef TWbemErrorMapper M;

const std::vector<std::string> kGetInstanceParameters = {"InstanceName", "LocalOnly", "IncludeQualifiers",
                                                         "IncludeClassOrigin", "PropertyList"};
const std::vector<std::string> kEnumerateInstanceNamesParameters = {"ClassName"};
const std::vector<std::string> kEnumerateInstancesParameters = {
    "ClassName", "LocalOnly", "DeepInheritance", "IncludeQualifiers", "IncludeClassOrigin", "PropertyList"};

// Turns paths into instances in the order given. The result can be shorter than the list of paths.
TWbemInstanceScope::TInstances Fetch(TWbemInstanceScope& scope, const std::vector<TCIMReference>& paths)
{
    TWbemInstanceScope::TInstances instances;
    for (const TCIMReference& path : paths) {
        const boost::shared_ptr<ICIMInstance> instance = scope.Get(path);
        // A reference to an instance the path does not hold leads nowhere.
        if (instance) {
            instances.push_back(instance);
        }
    }
    return instances;
}

} // namespace

TWbemInstanceOperations::TWbemInstanceOperations(const TWbemNameResolver& names) : fNames(names) {}

TClassFlags TWbemInstanceOperations::InstanceFlags(const TWbemParameterReader& parameters)
{
    TClassFlags flags = parameters.GetClassFlags(TClassFlags::ForInstances());
    // Both flags are overwritten after the request has been read, so a TRUE sent by the client has
    // no effect on the answer.
    flags.fLocalOnly = false;
    flags.fIncludeQualifiers = false;
    return flags;
}

void TWbemInstanceOperations::GetInstance(const TWbemRequest& request, TWbemInstanceScope& scope, TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request, kGetInstanceParameters);
    const TClassFlags flags = InstanceFlags(parameters);
    const TCIMReference path = ResolvedPath(parameters, "InstanceName");
    const boost::shared_ptr<ICIMInstance> instance = scope.Get(path);
    if (!instance) {
        // The class is looked up after the instance was not found, just to choose the error: a
        // class the scope knows gives kCimErrNotFound with the whole path, an unknown one
        // kCimErrInvalidClass with the class name. Both carry the status kNotFound.
        const bool known = static_cast<bool>(scope.GetClass(path.GetClassName()));
        throw TWbemCimError(
            known ? M::kCimErrNotFound : M::kCimErrInvalidClass, TKSVStatusCode(TKSVStatusCode::kNotFound),
            (known ? "no instance " + path.ToString() : "no class " + path.GetClassName()) + " in " + scope.GetPath());
    }
    out.WriteInstance(*instance, flags);
}

void TWbemInstanceOperations::EnumerateInstances(const TWbemRequest& request, TWbemInstanceScope& scope, bool namesOnly,
                                                 TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request, namesOnly ? kEnumerateInstanceNamesParameters
                                                             : kEnumerateInstancesParameters);
    // Not const, because Enumerate may narrow the flags to the properties of one class. The loop
    // evaluates Enumerate once before its first pass, so the narrowed flags are in place when the
    // first instance is written.
    TClassFlags flags = InstanceFlags(parameters);
    for (const boost::shared_ptr<ICIMInstance>& instance : Enumerate(parameters, scope, flags)) {
        if (namesOnly) {
            out.WriteInstanceName(instance->GetPath());
        } else {
            out.WriteNamedInstance(*instance, flags);
        }
    }
}

void TWbemInstanceOperations::Associators(const TWbemRequest& request, TWbemInstanceScope& scope, bool namesOnly,
                                          const TCimXmlWriter::TNamespacePath& where, TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request, TWbemParameterReader::AssociatorParameters(namesOnly));
    // Associated and InstanceFlags are evaluated as arguments, so whatever they throw comes before
    // any output.
    WriteWithPaths(Associated(parameters, scope, "ObjectName"), namesOnly, InstanceFlags(parameters), where, out);
}

void TWbemInstanceOperations::References(const TWbemRequest& request, TWbemInstanceScope& scope, bool namesOnly,
                                         const TCimXmlWriter::TNamespacePath& where, TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request, TWbemParameterReader::ReferenceParameters(namesOnly));
    // The same steps as Associators, but the instances written are the associations themselves,
    // not what they lead to.
    WriteWithPaths(Referring(parameters, scope, "ObjectName"), namesOnly, InstanceFlags(parameters), where, out);
}

// Finds the instances of the class ClassName names. The flags are both input and output: the
// caller must write with the same object it passed in, or the effect of DeepInheritance is lost.
TWbemInstanceScope::TInstances TWbemInstanceOperations::Enumerate(const TWbemParameterReader& parameters,
                                                                  TWbemInstanceScope& scope, TClassFlags& flags) const
{
    const std::string name = fNames.Class(parameters.GetClassName("ClassName", true));
    const boost::shared_ptr<ICIMClass> cls = scope.GetClass(name);
    // Tested before enumerating, since an unknown class would otherwise look like a known class
    // that has no instances.
    if (!cls) {
        throw TWbemCimError(M::kCimErrInvalidClass, TKSVStatusCode(TKSVStatusCode::kNotFound),
                            "no class " + name + " in " + scope.GetPath());
    }
    // Instances of subclasses belong to the answer either way; without
    // DeepInheritance they carry only the properties of the class asked for.
    if (!parameters.GetBoolean("DeepInheritance", true)) {
        // The restriction works on property names: the list of instances stays the same, and the
        // properties are left out when the caller writes with these flags.
        std::vector<std::string> names;
        for (const boost::shared_ptr<ICIMPropertyDecl>& decl : TClassMembers::GetPropertyDecls(*cls)) {
            names.push_back(decl->GetName());
        }
        flags.RestrictTo(names);
    }
    return scope.Enumerate(name);
}

// Goes from the source to the paths at the far ends, then from those paths to instances. The
// filters are read before the source is looked up, so an exception from reading a filter comes
// ahead of the one for a missing source.
TWbemInstanceScope::TInstances TWbemInstanceOperations::Associated(const TWbemParameterReader& parameters,
                                                                   TWbemInstanceScope& scope,
                                                                   const std::string& source) const
{
    TWbemInstanceAssociations::TFilters filters;
    filters.fAssocClass = fNames.Class(parameters.GetClassName("AssocClass", false));
    filters.fResultClass = fNames.Class(parameters.GetClassName("ResultClass", false));
    filters.fRole = parameters.GetString("Role", false);
    filters.fResultRole = parameters.GetString("ResultRole", false);
    TWbemInstanceAssociations associations(scope, RequireSource(parameters, scope, source));
    // AssociatorPaths yields each path once, so Fetch asks the scope for no instance twice.
    return Fetch(scope, associations.AssociatorPaths(filters));
}

// Here fResultClass restricts the class of the association instances, while in Associated it
// restricts the class at the far end. fAssocClass and fResultRole stay empty, as References does
// not read them.
TWbemInstanceScope::TInstances TWbemInstanceOperations::Referring(const TWbemParameterReader& parameters,
                                                                  TWbemInstanceScope& scope,
                                                                  const std::string& source) const
{
    TWbemInstanceAssociations::TFilters filters;
    filters.fResultClass = fNames.Class(parameters.GetClassName("ResultClass", false));
    filters.fRole = parameters.GetString("Role", false);
    TWbemInstanceAssociations associations(scope, RequireSource(parameters, scope, source));
    return associations.References(filters);
}

TCIMReference TWbemInstanceOperations::ResolvedPath(const TWbemParameterReader& parameters,
                                                    const std::string& name) const
{
    const TWbemParamValue& value = parameters.GetObjectName(name);
    // An object name may be of another kind than an instance name, so the kind is checked before
    // fInstanceName is read.
    if (value.fKind != TWbemParamValue::kInstanceName) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter),
                            "parameter " + name + ": expected an INSTANCENAME");
    }
    // Works on a copy, so that setting the resolved class name leaves the reader's value as the
    // client sent it.
    TCIMReference path = value.fInstanceName;
    path.SetClassName(fNames.Class(path.GetClassName()));
    return path;
}

// Finds the instance that the association operations start from. Unlike GetInstance it does not
// tell an unknown class from an unknown instance: both end in kCimErrNotFound.
TCIMReference TWbemInstanceOperations::RequireSource(const TWbemParameterReader& parameters, TWbemInstanceScope& scope,
                                                     const std::string& name) const
{
    const TCIMReference path = ResolvedPath(parameters, name);
    const boost::shared_ptr<ICIMInstance> instance = scope.Get(path);
    if (!instance) {
        throw TWbemCimError(M::kCimErrNotFound, TKSVStatusCode(TKSVStatusCode::kNotFound),
                            "no instance " + path.ToString() + " in " + scope.GetPath());
    }
    // Returns the path as the instance itself gives it, not as the client wrote it, because
    // TWbemInstanceAssociations compares it for equality with the paths held in reference
    // properties.
    return instance->GetPath();
}

// Writes the answers of the association operations, in the order found. Each entry goes out with
// the namespace path in where; flags play no part when just names are asked for.
void TWbemInstanceOperations::WriteWithPaths(const TWbemInstanceScope::TInstances& instances, bool namesOnly,
                                             const TClassFlags& flags, const TCimXmlWriter::TNamespacePath& where,
                                             TCimXmlWriter& out)
{
    for (const boost::shared_ptr<ICIMInstance>& instance : instances) {
        if (namesOnly) {
            out.WriteObjectPath(instance->GetPath(), where);
        } else {
            out.WriteObjectWithPath(*instance, where, flags);
        }
    }
}

} // namespace NQOVKSV20
