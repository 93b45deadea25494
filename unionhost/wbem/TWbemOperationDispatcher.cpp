#include "unionhost/wbem/TWbemOperationDispatcher.h"

#include "host/ICIMInstance.h"
#include "host/TKSVException.h"
#include "host/memory/TNoCase.h"
#include "unionhost/wbem/TWbemCimError.h"
#include "unionhost/wbem/TWbemClassAsInstance.h"
#include "unionhost/wbem/TWbemErrorMapper.h"
#include "unionhost/wbem/TWbemParameterReader.h"

namespace NQOVKSV20 {

namespace {

typedef TWbemErrorMapper M;

const std::vector<std::string> kGetClassParameters = {"ClassName", "LocalOnly", "IncludeQualifiers",
                                                      "IncludeClassOrigin", "PropertyList"};
const std::vector<std::string> kEnumerateClassNamesParameters = {"ClassName", "DeepInheritance"};
const std::vector<std::string> kEnumerateClassesParameters = {"ClassName", "DeepInheritance", "LocalOnly",
                                                              "IncludeQualifiers", "IncludeClassOrigin"};
const std::vector<std::string> kGetInstanceParameters = {"InstanceName", "LocalOnly", "IncludeQualifiers",
                                                         "IncludeClassOrigin", "PropertyList"};
const std::vector<std::string> kEnumerateInstanceNamesParameters = {"ClassName"};
const std::vector<std::string> kEnumerateInstancesParameters = {
    "ClassName", "LocalOnly", "DeepInheritance", "IncludeQualifiers", "IncludeClassOrigin", "PropertyList"};
const std::vector<std::string> kAssociatorNamesParameters = {"ObjectName", "AssocClass", "ResultClass", "Role",
                                                             "ResultRole"};
const std::vector<std::string> kAssociatorsParameters = {
    "ObjectName", "AssocClass",        "ResultClass",        "Role",
    "ResultRole", "IncludeQualifiers", "IncludeClassOrigin", "PropertyList"};
const std::vector<std::string> kReferenceNamesParameters = {"ObjectName", "ResultClass", "Role"};
const std::vector<std::string> kReferencesParameters = {"ObjectName",        "ResultClass",        "Role",
                                                        "IncludeQualifiers", "IncludeClassOrigin", "PropertyList"};
const std::vector<std::string> kGetQualifierParameters = {"QualifierName"};

// Every operation that changes the namespace, and the ones the union
// namespace itself refuses whatever they are given.
bool IsChange(const std::string& method)
{
    static const char* const kChanges[] = {"CreateClass",    "ModifyClass",     "DeleteClass", "CreateInstance",
                                           "SetQualifier",   "DeleteQualifier", "SetProperty", "DeleteInstance",
                                           "ModifyInstance", "ExecQuery"};
    for (const char* change : kChanges) {
        if (TNoCase::Equal(method, change)) {
            return true;
        }
    }
    return false;
}

bool Is(const TWbemRequest& request, const char* method)
{
    return TNoCase::Equal(request.fMethod, method);
}

// Keeps every non-empty class a class enumeration reports.
struct TClassCollector {
    TClassCollector(std::vector<boost::shared_ptr<ICIMClass>>& classes) : fClasses(&classes) {}
    bool operator()(boost::shared_ptr<ICIMClass> cls) const
    {
        if (cls) {
            fClasses->push_back(cls);
        }
        return true;
    }
    std::vector<boost::shared_ptr<ICIMClass>>* fClasses;
};

// Writes each instance, as a name or as a named instance, while it is reported.
struct TInstanceWriter {
    TInstanceWriter(TCimXmlWriter& out, bool namesOnly) : fOut(&out), fNamesOnly(namesOnly) {}
    bool operator()(boost::shared_ptr<ICIMInstance> instance) const
    {
        if (!instance) {
            return true;
        }
        if (fNamesOnly) {
            fOut->WriteInstanceName(instance->GetPath());
        } else {
            fOut->WriteNamedInstance(*instance);
        }
        return true;
    }
    TCimXmlWriter* fOut;
    bool fNamesOnly;
};

// Answers go without indentation, so that a class written once reads the
// same wherever it stands; without self-closing tags for wbemcli.
void Configure(TCimXmlWriter& writer)
{
    writer.SetSelfClosing(false);
    writer.SetIndent(false);
}

// A class as answers carry it, alone, to be kept and placed in answers.
std::string WriteAlone(const ICIMClass& cls)
{
    TOutputBuffer text;
    TCimXmlWriter writer(text);
    Configure(writer);
    writer.WriteClass(cls);
    return text.GetText();
}

std::string WriteNames(const std::vector<boost::shared_ptr<ICIMClass>>& classes)
{
    TOutputBuffer text;
    TCimXmlWriter writer(text);
    Configure(writer);
    for (const boost::shared_ptr<ICIMClass>& cls : classes) {
        writer.WriteClassName(cls->GetName(TContextMap()));
    }
    return text.GetText();
}

// The flags of GetClass and EnumerateClasses, with their defaults.
TWbemClassKey ClassKey(const TWbemParameterReader& parameters)
{
    TWbemClassKey key;
    key.fLocalOnly = parameters.GetBoolean("LocalOnly", true);
    key.fIncludeQualifiers = parameters.GetBoolean("IncludeQualifiers", true);
    key.fIncludeClassOrigin = parameters.GetBoolean("IncludeClassOrigin", false);
    return key;
}

struct TQualifierDeclWriter {
    explicit TQualifierDeclWriter(TCimXmlWriter& out) : fOut(&out) {}
    bool operator()(boost::shared_ptr<ICIMQualifierDecl> decl) const
    {
        if (decl) {
            fOut->WriteQualifierDecl(*decl);
        }
        return true;
    }
    TCimXmlWriter* fOut;
};

} // namespace

TWbemOperationDispatcher::TWbemOperationDispatcher(boost::shared_ptr<ICIMNamespace> unionNamespace,
                                                   const std::string& unionName, const TProviderPaths& providerPaths,
                                                   std::size_t cacheBytes)
    : fUnionNamespace(unionNamespace), fUnionName(unionName), fProviderPaths(providerPaths), fCache(cacheBytes)
{
}

void TWbemOperationDispatcher::Dispatch(const TWbemRequest& request, const std::string& host, TOutputBuffer& out)
{
    const TWhere where = {host, fUnionName};
    try {
        TCimXmlWriter writer(out);
        Configure(writer);
        writer.BeginResponse(request.fMethod, request.fMessageId);
        Run(request, where, writer);
        writer.EndResponse();
    } catch (const std::exception& error) {
        if (out.GetFlushedSize() > 0) {
            throw;
        }
        // The request is answered with its CIM error and the server goes on.
        out.Discard();
        const TWbemErrorMapper::TCimError cimError = TWbemErrorMapper::Map(error);
        TCimXmlWriter writer(out);
        Configure(writer);
        if (request.fIntrinsic) {
            writer.WriteErrorResponse(request.fMethod, cimError.fCode, cimError.fDescription, request.fMessageId);
        } else {
            writer.WriteMethodErrorResponse(request.fMethod, cimError.fCode, cimError.fDescription, request.fMessageId);
        }
    }
}

std::string TWbemOperationDispatcher::Dispatch(const TWbemRequest& request, const std::string& host)
{
    TOutputBuffer out;
    Dispatch(request, host, out);
    return out.GetText();
}

std::string TWbemOperationDispatcher::ProviderOf(const std::string& namespacePath) const
{
    if (TNoCase::Equal(namespacePath, fUnionName)) {
        return std::string();
    }
    for (const TProviderPaths::value_type& path : fProviderPaths) {
        if (TNoCase::Equal(namespacePath, path.first)) {
            return path.second;
        }
    }
    throw TWbemCimError(M::kCimErrInvalidNamespace, TKSVStatusCode(TKSVStatusCode::kNotFound),
                        "namespace " + namespacePath + " is not served; ask " + fUnionName +
                            (fProviderPaths.empty() ? std::string() : " or " + fProviderPaths.begin()->first));
}

void TWbemOperationDispatcher::Run(const TWbemRequest& request, const TWhere& where, TCimXmlWriter& out)
{
    if (!request.fIntrinsic) {
        throw TWbemCimError(M::kCimErrNotSupported, TKSVStatusCode(TKSVStatusCode::kNotSupported),
                            "extrinsic method " + request.fMethod + " is not served");
    }
    const std::string provider = ProviderOf(request.fNamespace);
    if (!provider.empty()) {
        RunOnProviderPath(request, provider, out);
    } else if (Is(request, "GetClass")) {
        GetClass(request, TContextMap(), out);
    } else if (Is(request, "EnumerateClassNames")) {
        EnumerateClasses(request, true, out);
    } else if (Is(request, "EnumerateClasses")) {
        EnumerateClasses(request, false, out);
    } else if (Is(request, "GetInstance")) {
        GetInstance(request, out);
    } else if (Is(request, "EnumerateInstanceNames")) {
        EnumerateInstances(request, TContextMap(), true, out);
    } else if (Is(request, "EnumerateInstances")) {
        EnumerateInstances(request, TContextMap(), false, out);
    } else if (Is(request, "AssociatorNames")) {
        Associators(request, true, where, out);
    } else if (Is(request, "Associators")) {
        Associators(request, false, where, out);
    } else if (Is(request, "ReferenceNames")) {
        References(request, true, where, out);
    } else if (Is(request, "References")) {
        References(request, false, where, out);
    } else if (Is(request, "GetQualifier")) {
        GetQualifier(request, out);
    } else if (Is(request, "EnumerateQualifiers")) {
        EnumerateQualifiers(request, out);
    } else {
        Refuse(request);
    }
}

// A provider's path serves what "nspID" changes: the class lookup and the
// instances of the class it finds.
void TWbemOperationDispatcher::RunOnProviderPath(const TWbemRequest& request, const std::string& provider,
                                                 TCimXmlWriter& out)
{
    TContextMap context;
    context["nspID"] = TCIMValue(provider);
    if (Is(request, "GetClass")) {
        GetClass(request, context, out);
    } else if (Is(request, "EnumerateInstanceNames")) {
        EnumerateInstances(request, context, true, out);
    } else if (Is(request, "EnumerateInstances")) {
        EnumerateInstances(request, context, false, out);
    } else if (IsChange(request.fMethod)) {
        Refuse(request);
    } else {
        throw TWbemCimError(M::kCimErrNotSupported, TKSVStatusCode(TKSVStatusCode::kNotSupported),
                            request.fNamespace +
                                " answers GetClass, EnumerateInstances and EnumerateInstanceNames; "
                                "ask " +
                                fUnionName + " for " + request.fMethod);
    }
}

void TWbemOperationDispatcher::GetClass(const TWbemRequest& request, const TContextMap& context, TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request, kGetClassParameters);
    TWbemClassKey key = ClassKey(parameters);
    // The key's property list comes from PropertyList once the writer applies it.
    parameters.CheckStringArray("PropertyList");
    key.fClassName = parameters.GetClassName("ClassName", true);
    const TContextMap::const_iterator provider = context.find("nspID");
    if (provider != context.end()) {
        key.fProvider = provider->second.ToString();
    }
    out.WriteWritten(*fCache.GetClass(
        key, [&]() { return WriteAlone(*RequireClass(key.fClassName, context, M::kCimErrNotFound)); }));
}

void TWbemOperationDispatcher::EnumerateClasses(const TWbemRequest& request, bool namesOnly, TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request,
                                          namesOnly ? kEnumerateClassNamesParameters : kEnumerateClassesParameters);
    TWbemClassKey key;
    if (!namesOnly) {
        key = ClassKey(parameters);
    }
    const bool deep = parameters.GetBoolean("DeepInheritance", false);
    const std::string className = parameters.GetClassName("ClassName", false);
    const TWbemAnswerCache::TClasses classes =
        fCache.GetClassList(className, deep, [&]() { return CollectClasses(className, deep); });
    if (namesOnly) {
        out.WriteWritten(*fCache.GetListText(className, deep, [&]() { return WriteNames(*classes); }));
        return;
    }
    for (const boost::shared_ptr<ICIMClass>& cls : *classes) {
        key.fClassName = cls->GetName(TContextMap());
        out.WriteWritten(*fCache.GetClass(key, [&]() { return WriteAlone(*cls); }));
    }
}

void TWbemOperationDispatcher::GetInstance(const TWbemRequest& request, TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request, kGetInstanceParameters);
    parameters.GetBoolean("LocalOnly", true);
    parameters.GetBoolean("IncludeQualifiers", false);
    parameters.GetBoolean("IncludeClassOrigin", false);
    parameters.CheckStringArray("PropertyList");
    const TCIMReference& path = parameters.GetInstanceName("InstanceName");
    const boost::shared_ptr<ICIMInstance> instance = fUnionNamespace->GetInstance(path, TContextMap());
    if (!instance) {
        throw TWbemCimError(M::kCimErrNotFound, TKSVStatusCode(TKSVStatusCode::kNotFound),
                            "no instance " + path.ToString());
    }
    out.WriteInstance(*instance);
}

void TWbemOperationDispatcher::EnumerateInstances(const TWbemRequest& request, const TContextMap& context,
                                                  bool namesOnly, TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request, namesOnly ? kEnumerateInstanceNamesParameters
                                                             : kEnumerateInstancesParameters);
    if (!namesOnly) {
        parameters.GetBoolean("LocalOnly", true);
        parameters.GetBoolean("DeepInheritance", true);
        parameters.GetBoolean("IncludeQualifiers", false);
        parameters.GetBoolean("IncludeClassOrigin", false);
        parameters.CheckStringArray("PropertyList");
    }
    const boost::shared_ptr<ICIMClass> cls =
        RequireClass(parameters.GetClassName("ClassName", true), context, M::kCimErrInvalidClass);
    // Instances of subclasses belong to the answer whatever DeepInheritance
    // says; the flag only selects properties.
    cls->EnumerateInstances(TInstanceWriter(out, namesOnly), true, context);
}

void TWbemOperationDispatcher::Associators(const TWbemRequest& request, bool namesOnly, const TWhere& where,
                                           TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request, namesOnly ? kAssociatorNamesParameters : kAssociatorsParameters);
    if (!namesOnly) {
        parameters.GetBoolean("IncludeQualifiers", false);
        parameters.GetBoolean("IncludeClassOrigin", false);
        parameters.CheckStringArray("PropertyList");
    }
    const std::string assocClass = parameters.GetClassName("AssocClass", false);
    const std::string resultClass = parameters.GetClassName("ResultClass", false);
    const std::string role = parameters.GetString("Role", false);
    const std::string resultRole = parameters.GetString("ResultRole", false);
    bool asInstancePaths = false;
    const boost::shared_ptr<ICIMClass> source = SourceClass(parameters, asInstancePaths);
    TClassList classes;
    source->EnumerateAssociatedClasses(TClassCollector(classes), assocClass, resultClass, role, resultRole,
                                       TContextMap());
    WriteClassesWithPath(classes, namesOnly, asInstancePaths, where, out);
}

void TWbemOperationDispatcher::References(const TWbemRequest& request, bool namesOnly, const TWhere& where,
                                          TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request, namesOnly ? kReferenceNamesParameters : kReferencesParameters);
    if (!namesOnly) {
        parameters.GetBoolean("IncludeQualifiers", false);
        parameters.GetBoolean("IncludeClassOrigin", false);
        parameters.CheckStringArray("PropertyList");
    }
    const std::string resultClass = parameters.GetClassName("ResultClass", false);
    const std::string role = parameters.GetString("Role", false);
    bool asInstancePaths = false;
    const boost::shared_ptr<ICIMClass> source = SourceClass(parameters, asInstancePaths);
    TClassList classes;
    source->EnumerateAssociationClasses(TClassCollector(classes), resultClass, role, TContextMap());
    WriteClassesWithPath(classes, namesOnly, asInstancePaths, where, out);
}

void TWbemOperationDispatcher::GetQualifier(const TWbemRequest& request, TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request, kGetQualifierParameters);
    const std::string name = parameters.GetString("QualifierName", true);
    const boost::shared_ptr<ICIMQualifierDecl> decl = fUnionNamespace->GetQualifierDecl(name, TContextMap());
    if (!decl) {
        throw TWbemCimError(M::kCimErrNotFound, TKSVStatusCode(TKSVStatusCode::kNotFound),
                            "no qualifier declaration " + name);
    }
    out.WriteQualifierDecl(*decl);
}

void TWbemOperationDispatcher::EnumerateQualifiers(const TWbemRequest& request, TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request, std::vector<std::string>());
    fUnionNamespace->EnumerateQualifierDecls(TQualifierDeclWriter(out), TContextMap());
}

// The operations the union namespace refuses itself are passed to it, so the
// client reads its own refusal; the other changes never reach it, since the
// repository behind it would accept them.
void TWbemOperationDispatcher::Refuse(const TWbemRequest& request)
{
    if (Is(request, "DeleteInstance")) {
        fUnionNamespace->DeleteInstance(TCIMReference(), TContextMap());
    } else if (Is(request, "ModifyInstance")) {
        fUnionNamespace->ModifyInstance(TCIMReference(), TContextMap(), TContextMap());
    } else if (Is(request, "ExecQuery")) {
        std::string language;
        std::string query;
        fUnionNamespace->ExecuteQuery(ICIMNamespace::TInstanceCallback(), language, query, TContextMap());
    }
    if (IsChange(request.fMethod)) {
        throw TWbemCimError(M::kCimErrNotSupported, TKSVStatusCode(TKSVStatusCode::kRefused),
                            "the union namespace refuses changes: " + request.fMethod);
    }
    throw TWbemCimError(M::kCimErrNotSupported, TKSVStatusCode(TKSVStatusCode::kNotSupported),
                        "operation " + request.fMethod + " is not served");
}

boost::shared_ptr<ICIMClass> TWbemOperationDispatcher::RequireClass(const std::string& name, const TContextMap& context,
                                                                    unsigned int cimStatus)
{
    const boost::shared_ptr<ICIMClass> cls = fUnionNamespace->GetClass(name, context);
    if (!cls) {
        const TContextMap::const_iterator provider = context.find("nspID");
        throw TWbemCimError(
            cimStatus, TKSVStatusCode(TKSVStatusCode::kNotFound),
            "no class " + name +
                (provider == context.end() ? std::string() : " for provider " + provider->second.ToString()));
    }
    return cls;
}

boost::shared_ptr<ICIMClass> TWbemOperationDispatcher::SourceClass(const TWbemParameterReader& parameters,
                                                                   bool& asInstancePaths)
{
    const TWbemParamValue& objectName = parameters.GetObjectName("ObjectName");
    // Clients that only send instance paths (wbemcli's ai, ain, ri, rin)
    // name a class by an INSTANCENAME without keys, and read instance paths back.
    asInstancePaths =
        objectName.fKind == TWbemParamValue::kInstanceName && objectName.fInstanceName.GetKeyBindings().empty();
    if (asInstancePaths) {
        return RequireClass(objectName.fInstanceName.GetClassName(), TContextMap(), M::kCimErrNotFound);
    }
    if (objectName.fKind == TWbemParamValue::kInstanceName) {
        throw TWbemCimError(M::kCimErrNotSupported, TKSVStatusCode(TKSVStatusCode::kNotSupported),
                            "associations are answered for classes only, not for instance " +
                                objectName.fInstanceName.ToString());
    }
    return RequireClass(objectName.fText, TContextMap(), M::kCimErrNotFound);
}

TWbemOperationDispatcher::TClassList TWbemOperationDispatcher::CollectClasses(const std::string& className, bool deep)
{
    TClassList classes;
    std::set<std::string> seen;
    if (className.empty()) {
        TClassList roots;
        fUnionNamespace->EnumerateRootClasses(TClassCollector(roots), TContextMap());
        for (const boost::shared_ptr<ICIMClass>& root : roots) {
            if (seen.insert(root->GetName(TContextMap())).second) {
                classes.push_back(root);
                if (deep) {
                    CollectSubClasses(*root, deep, seen, classes);
                }
            }
        }
        return classes;
    }
    const boost::shared_ptr<ICIMClass> parent = RequireClass(className, TContextMap(), M::kCimErrInvalidClass);
    seen.insert(parent->GetName(TContextMap()));
    CollectSubClasses(*parent, deep, seen, classes);
    return classes;
}

void TWbemOperationDispatcher::CollectSubClasses(ICIMClass& parent, bool deep, std::set<std::string>& seen,
                                                 TClassList& classes)
{
    TClassList children;
    parent.EnumerateSubClasses(TClassCollector(children), false, TContextMap());
    for (const boost::shared_ptr<ICIMClass>& child : children) {
        const std::string name = child->GetName(TContextMap());
        if (!seen.insert(name).second) {
            continue;
        }
        const boost::shared_ptr<ICIMClass> answer = fUnionNamespace->GetClass(name, TContextMap());
        if (!answer) {
            continue;
        }
        classes.push_back(answer);
        if (deep) {
            CollectSubClasses(*answer, deep, seen, classes);
        }
    }
}

void TWbemOperationDispatcher::WriteClassesWithPath(const TClassList& classes, bool namesOnly, bool asInstancePaths,
                                                    const TWhere& where, TCimXmlWriter& out)
{
    for (const boost::shared_ptr<ICIMClass>& cls : classes) {
        if (asInstancePaths) {
            const TWbemClassAsInstance view(cls);
            if (namesOnly) {
                out.WriteObjectPath(view.GetPath(), where);
            } else {
                out.WriteObjectWithPath(view, where);
            }
        } else if (namesOnly) {
            out.WriteObjectPath(cls->GetName(TContextMap()), where);
        } else {
            out.WriteObjectWithPath(*cls, where);
        }
    }
}

} // namespace NQOVKSV20
