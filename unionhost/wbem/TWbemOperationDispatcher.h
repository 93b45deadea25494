#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "unionhost/format/TCimXmlWriter.h"
#include "unionhost/wbem/TWbemAnswerCache.h"
#include "unionhost/wbem/TWbemClassOperations.h"
#include "unionhost/wbem/TWbemNameResolver.h"
#include "unionhost/wbem/TWbemRequest.h"
#include "unionhost/wbem/TWbemServedNamespaces.h"
#include "unionhost/wbem/instances/TWbemInstanceOperations.h"
#include "unionhost/wbem/pull/TWbemEnumerationContexts.h"
#include "unionhost/wbem/pull/TWbemPullOperations.h"

namespace NQOVKSV20 {

class TWbemInstanceScope;

// Answers the intrinsic operations of a request and writes the whole
// response document. Served paths: the union namespace's (classes,
// qualifiers, and the instances of all attached namespaces, each path once
// from the first namespace holding it), each attached namespace's
// (GetClass as its provider answers it, and its own instances), and the
// interop namespace ("interop", "root/interop"). Every change operation is
// refused with one text. Whatever an operation throws becomes the
// response's ERROR. The namespaces are read-only while served, so requests
// run in parallel without a lock (the pull operations' contexts keep their
// own), and classes once written and class lists once collected are kept.
class TWbemOperationDispatcher {
public:
    // Namespace path ("root/union/plugin") to the provider it names.
    typedef std::map<std::string, std::string> TProviderPaths;

    // cacheBytes: how much written CIM-XML and how many class lists are
    // kept for the next requests (see TWbemAnswerCache).
    explicit TWbemOperationDispatcher(
        const TWbemServedNamespaces& served,
        const TWbemEnumerationContexts::TLimits& limits = TWbemEnumerationContexts::TLimits(),
        TWbemEnumerationContexts::TNow now = TWbemEnumerationContexts::TClock::now,
        std::size_t cacheBytes = 256 * 1024 * 1024);
    ~TWbemOperationDispatcher();

    // host goes into the NAMESPACEPATHs of paths. Writes the response
    // document into out; once out has flushed part of it, an error can no
    // longer become the response and is thrown.
    void Dispatch(const TWbemRequest& request, const std::string& host, TOutputBuffer& out);
    // The same response whole.
    std::string Dispatch(const TWbemRequest& request, const std::string& host);

    const std::string& GetUnionName() const { return fServed.fUnionName; }
    // Drops what was kept; for whatever changes the served namespaces.
    void ForgetAnswers() { fCache.Invalidate(); }
    std::size_t GetKeptBytes() const { return fCache.GetBytes(); }

private:
    // One served namespace path and what answers on it.
    struct TServedPath {
        enum EKind { kUnion, kUnderlying, kInterop };
        std::string fPath;
        EKind fKind;
        std::string fProvider;
        std::shared_ptr<TWbemInstanceScope> fScope;
    };

    // TWbemCimError CIM_ERR_INVALID_NAMESPACE for a path not served.
    TServedPath& PathOf(const std::string& namespacePath);
    void Run(const TWbemRequest& request, const std::string& host, TCimXmlWriter& out);
    // The class operations, which the union namespace path answers.
    bool RunClassOperation(const std::string& method, const TWbemRequest& request, const TServedPath& path,
                           const TCimXmlWriter::TNamespacePath& where, TCimXmlWriter& out);
    bool RunInstanceOperation(const std::string& method, const TWbemRequest& request, TServedPath& path,
                              const TCimXmlWriter::TNamespacePath& where, TCimXmlWriter& out);
    [[noreturn]] void AskTheUnion(const std::string& method, const TServedPath& path) const;

    TWbemServedNamespaces fServed;
    TWbemNameResolver fNames;
    TWbemAnswerCache fCache;
    TWbemClassOperations fClasses;
    TWbemInstanceOperations fInstances;
    TWbemEnumerationContexts fContexts;
    TWbemPullOperations fPull;
    std::vector<TServedPath> fPaths;
};

} // namespace NQOVKSV20
