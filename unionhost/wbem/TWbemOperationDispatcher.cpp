/*
 * Takes a parsed request to the operation that answers it and writes either a complete response or
 * a CIM error into the output buffer. Dispatch opens the response and calls Run, which finds the
 * served path, rejects what is not offered, and then tries the class, instance and pull operations
 * in turn until one accepts the method. Failures below Run travel as exceptions to Dispatch. The
 * table of served paths is filled in the constructor and not resized afterwards, so references
 * into it stay valid while requests run.
 */
#include "unionhost/wbem/TWbemOperationDispatcher.h"

#include "host/TKSVException.h"
#include "host/memory/TNoCase.h"
#include "unionhost/wbem/TWbemCimError.h"
#include "unionhost/wbem/TWbemErrorMapper.h"
#include "unionhost/wbem/instances/TWbemInteropScope.h"
#include "unionhost/wbem/instances/TWbemNamespaceScope.h"

namespace NQOVKSV20 {

namespace {

typedef TWbemErrorMapper M;

// The operations that would change a namespace, and the query, as DSP0200
// names them: each is refused with the same text.
const char* const kRefused[] = {"CreateClass",     "ModifyClass",    "DeleteClass",       "CreateInstance",
                                "ModifyInstance",  "DeleteInstance", "SetProperty",       "SetQualifier",
                                "DeleteQualifier", "ExecQuery",      "OpenQueryInstances"};

// The operations served, as DSP0200 names them.
const char* const kServed[] = {"GetClass",
                               "EnumerateClassNames",
                               "EnumerateClasses",
                               "GetQualifier",
                               "EnumerateQualifiers",
                               "GetInstance",
                               "EnumerateInstanceNames",
                               "EnumerateInstances",
                               "AssociatorNames",
                               "Associators",
                               "ReferenceNames",
                               "References",
                               "OpenEnumerateInstances",
                               "OpenEnumerateInstancePaths",
                               "OpenAssociatorInstances",
                               "OpenAssociatorInstancePaths",
                               "OpenReferenceInstances",
                               "OpenReferenceInstancePaths",
                               "PullInstancesWithPath",
                               "PullInstancePaths",
                               "PullInstances",
                               "CloseEnumeration",
                               "EnumerationCount"};

// The method's name as DSP0200 spells it; empty when it is none of these.
template <std::size_t N> std::string Canonical(const std::string& method, const char* const (&names)[N])
{
    for (const char* name : names) {
        // The match ignores case but the table's spelling is returned, because the code further on
        // compares method names exactly: "getclass" becomes "GetClass".
        if (TNoCase::Equal(method, name)) {
            return name;
        }
    }
    return std::string();
}

void WriteError(const TWbemRequest& request, const std::exception& error, TOutputBuffer& out)
{
    // The static type is std::exception, so this picks the general Map, which recovers a host or
    // CIM exception from the object itself.
    const TWbemErrorMapper::TCimError cimError = TWbemErrorMapper::Map(error);
    TCimXmlWriter writer(out);
    TWbemClassOperations::Configure(writer);
    // Intrinsic and extrinsic calls have different response elements, so the error must take the
    // form that belongs to the request.
    if (request.fIntrinsic) {
        writer.WriteErrorResponse(request.fMethod, cimError.fCode, cimError.fDescription, request.fMessageId);
    } else {
        writer.WriteMethodErrorResponse(request.fMethod, cimError.fCode, cimError.fDescription, request.fMessageId);
    }
}

std::vector<boost::shared_ptr<ICIMNamespace>> NamespacesOf(const TWbemServedNamespaces& served)
{
    // The repository comes first so that its spelling of a name wins over those of the attached
    // namespaces. Without a repository the union namespace takes its place.
    std::vector<boost::shared_ptr<ICIMNamespace>> namespaces = {served.fRepository ? served.fRepository
                                                                                   : served.fUnion};
    for (const TWbemServedNamespaces::TUnderlying& underlying : served.fUnderlying) {
        namespaces.push_back(underlying.fNamespace);
    }
    return namespaces;
}

} // namespace

// fNames and fCache are passed to the operation objects, and fInstances and fContexts to fPull, so
// the declaration order in the class must keep them ahead of their users.
TWbemOperationDispatcher::TWbemOperationDispatcher(const TWbemServedNamespaces& served,
                                                   const TWbemEnumerationContexts::TLimits& limits,
                                                   TWbemEnumerationContexts::TNow now, std::size_t cacheBytes)
    : fServed(served), fNames(NamespacesOf(served)), fCache(cacheBytes), fClasses(served.fUnion, fNames, fCache),
      fInstances(fNames), fContexts(limits, now), fPull(fInstances, fContexts)
{
    std::vector<boost::shared_ptr<ICIMNamespace>> underlying;
    std::vector<std::string> names = {served.fUnionName};
    for (const TWbemServedNamespaces::TUnderlying& entry : served.fUnderlying) {
        underlying.push_back(entry.fNamespace);
        names.push_back(entry.fPath);
    }
    // The union path gets a scope over all attached namespaces, while each attached path below
    // gets one over itself alone. That difference is what makes the same instance operation answer
    // for everything or for one provider.
    fPaths.push_back(TServedPath{served.fUnionName, TServedPath::kUnion, std::string(),
                                 std::make_shared<TWbemNamespaceScope>(served.fUnionName, served.fUnion, underlying)});
    for (const TWbemServedNamespaces::TUnderlying& entry : served.fUnderlying) {
        fPaths.push_back(TServedPath{
            entry.fPath, TServedPath::kUnderlying, entry.fProvider,
            std::make_shared<TWbemNamespaceScope>(entry.fPath, entry.fNamespace,
                                                  std::vector<boost::shared_ptr<ICIMNamespace>>{entry.fNamespace})});
    }
    // Both interop paths share one scope object. It receives the union name followed by the
    // attached paths, but not the interop names themselves.
    const std::shared_ptr<TWbemInstanceScope> interop = std::make_shared<TWbemInteropScope>(served.fRepository, names);
    fPaths.push_back(TServedPath{TWbemInteropScope::kName, TServedPath::kInterop, std::string(), interop});
    fPaths.push_back(TServedPath{"root/interop", TServedPath::kInterop, std::string(), interop});
}

TWbemOperationDispatcher::~TWbemOperationDispatcher() = default;

void TWbemOperationDispatcher::Dispatch(const TWbemRequest& request, const std::string& host, TOutputBuffer& out)
{
    // The response is opened before the operation has run, so a failure can leave a half-written
    // document in the buffer. The writer lives inside the try block and is gone before the handler
    // writes the error with a writer of its own.
    try {
        TCimXmlWriter writer(out);
        TWbemClassOperations::Configure(writer);
        writer.BeginResponse(request.fMethod, request.fMessageId);
        Run(request, host, writer);
        writer.EndResponse();
    } catch (const std::exception& error) {
        // Flushed bytes cannot be taken back, and an ERROR after them would give a broken
        // document. The caller gets the exception instead and has to end the answer itself.
        if (out.GetFlushedSize() > 0) {
            throw;
        }
        // The request is answered with its CIM error and the server goes on.
        out.Discard();
        WriteError(request, error, out);
    }
}

std::string TWbemOperationDispatcher::Dispatch(const TWbemRequest& request, const std::string& host)
{
    TOutputBuffer out;
    Dispatch(request, host, out);
    return out.GetText();
}

TWbemOperationDispatcher::TServedPath& TWbemOperationDispatcher::PathOf(const std::string& namespacePath)
{
    // Paths compare without case and the first match wins, in the order the constructor added
    // them: union, attached namespaces, interop.
    for (TServedPath& path : fPaths) {
        if (TNoCase::Equal(namespacePath, path.fPath)) {
            return path;
        }
    }
    // The error lists the served paths in their stored spelling, so the client can see what it may
    // ask for.
    std::string served;
    for (const TServedPath& path : fPaths) {
        served += (served.empty() ? "" : ", ") + path.fPath;
    }
    throw TWbemCimError(M::kCimErrInvalidNamespace, TKSVStatusCode(TKSVStatusCode::kNotFound),
                        "namespace " + namespacePath + " is not served; served: " + served);
}

void TWbemOperationDispatcher::Run(const TWbemRequest& request, const std::string& host, TCimXmlWriter& out)
{
    // The order of these checks decides which error a client sees. An extrinsic method is refused
    // whatever its namespace, while CreateClass on an unserved path reports the invalid namespace,
    // 3, and not the refusal, 7.
    if (!request.fIntrinsic) {
        throw TWbemCimError(M::kCimErrNotSupported, TKSVStatusCode(TKSVStatusCode::kNotSupported),
                            "extrinsic method " + request.fMethod + " is not served");
    }
    TServedPath& path = PathOf(request.fNamespace);
    // Refused operations are looked up before served ones to give them their own text and the host
    // status kRefused. Other unknown methods get the same CIM status, 7, with a different text.
    const std::string refused = Canonical(request.fMethod, kRefused);
    if (!refused.empty()) {
        throw TWbemCimError(M::kCimErrNotSupported, TKSVStatusCode(TKSVStatusCode::kRefused),
                            refused + ": the union namespace is read-only");
    }
    const std::string method = Canonical(request.fMethod, kServed);
    if (method.empty()) {
        throw TWbemCimError(M::kCimErrNotSupported, TKSVStatusCode(TKSVStatusCode::kNotSupported),
                            "operation " + request.fMethod + " is not served");
    }
    // Answers carry the stored spelling of the path, not the one the client typed.
    const TCimXmlWriter::TNamespacePath where{host, path.fPath};
    // Evaluation stops at the first group that returns true, so a group must return false only if
    // it has written nothing. Class operations go first because they pick out the association
    // requests that name a class; "OpenEnumerateInstances" passes both of the first groups and
    // reaches fPull.
    const bool answered = RunClassOperation(method, request, path, where, out) ||
                          RunInstanceOperation(method, request, path, where, out) ||
                          fPull.Run(request, *path.fScope, where, out);
    // A name listed in kServed that no group handles ends here, as CIM_ERR_FAILED.
    if (!answered) {
        throw TWbemCimError(M::kCimErrFailed, TKSVStatusCode(TKSVStatusCode::kNotSupported),
                            "operation " + method + " has no answer here");
    }
}

bool TWbemOperationDispatcher::RunClassOperation(const std::string& method, const TWbemRequest& request,
                                                 const TServedPath& path, const TCimXmlWriter::TNamespacePath& where,
                                                 TCimXmlWriter& out)
{
    // These four methods apply to classes and to instances. Unless the request names a class,
    // false is returned so that RunInstanceOperation can take it.
    const bool association =
        method == "AssociatorNames" || method == "Associators" || method == "ReferenceNames" || method == "References";
    if (association && !TWbemClassOperations::NamesClass(request)) {
        return false;
    }
    if (method == "GetClass") {
        // An attached namespace's path answers the class its provider has.
        TContextMap context;
        // GetClass is answered on every served path, which is why it is handled before the check
        // for the union. On the union and interop paths the context stays empty and no provider is
        // selected.
        if (path.fKind == TServedPath::kUnderlying) {
            context["nspID"] = TCIMValue(path.fProvider);
        }
        fClasses.GetClass(request, context, out);
        return true;
    }
    const bool classOperation = association || method == "EnumerateClassNames" || method == "EnumerateClasses" ||
                                method == "GetQualifier" || method == "EnumerateQualifiers";
    if (!classOperation) {
        return false;
    }
    // AskTheUnion does not return, so the branches below run only for the union path.
    // EnumerateClasses on "root/union/plugin" therefore ends in CIM_ERR_NOT_SUPPORTED.
    if (path.fKind != TServedPath::kUnion) {
        AskTheUnion(method, path);
    }
    if (method == "EnumerateClassNames" || method == "EnumerateClasses") {
        // The flag asks for names only; the paired methods below share one call in the same way.
        fClasses.EnumerateClasses(request, method == "EnumerateClassNames", out);
    } else if (method == "GetQualifier") {
        fClasses.GetQualifier(request, out);
    } else if (method == "EnumerateQualifiers") {
        fClasses.EnumerateQualifiers(request, out);
    } else if (method == "AssociatorNames" || method == "Associators") {
        fClasses.Associators(request, method == "AssociatorNames", where, out);
    } else {
        // Only ReferenceNames and References are left here, since classOperation has ruled out
        // other methods.
        fClasses.References(request, method == "ReferenceNames", where, out);
    }
    return true;
}

bool TWbemOperationDispatcher::RunInstanceOperation(const std::string& method, const TWbemRequest& request,
                                                    TServedPath& path, const TCimXmlWriter::TNamespacePath& where,
                                                    TCimXmlWriter& out)
{
    // The scope carries the difference between union, attached and interop paths, so no branch
    // here needs to look at the path's kind.
    TWbemInstanceScope& scope = *path.fScope;
    if (method == "GetInstance") {
        fInstances.GetInstance(request, scope, out);
    } else if (method == "EnumerateInstanceNames" || method == "EnumerateInstances") {
        fInstances.EnumerateInstances(request, scope, method == "EnumerateInstanceNames", out);
    } else if (method == "AssociatorNames" || method == "Associators") {
        fInstances.Associators(request, scope, method == "AssociatorNames", where, out);
    } else if (method == "ReferenceNames" || method == "References") {
        fInstances.References(request, scope, method == "ReferenceNames", where, out);
    } else {
        // The open, pull, close and count operations leave here for fPull, with nothing written.
        return false;
    }
    return true;
}

void TWbemOperationDispatcher::AskTheUnion(const std::string& method, const TServedPath& path) const
{
    // The text names the path that was asked, the union path to use instead and the method, so the
    // client can repeat the request there.
    throw TWbemCimError(M::kCimErrNotSupported, TKSVStatusCode(TKSVStatusCode::kNotSupported),
                        path.fPath + " answers GetClass and the instance operations; ask " + fServed.fUnionName +
                            " for " + method);
}

} // namespace NQOVKSV20
