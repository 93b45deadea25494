#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/ICIMClass.h"
#include "host/ICIMNamespace.h"
#include "unionhost/format/TCimXmlWriter.h"
#include "unionhost/wbem/TWbemAnswerCache.h"
#include "unionhost/wbem/TWbemRequest.h"

namespace NQOVKSV20 {

class TWbemParameterReader;

// Answers the intrinsic operations of a request from the union namespace and
// writes the whole response document. The union namespace path answers the
// class, qualifier and instance-path questions; the path of an underlying
// namespace names its provider, which the operation passes as "nspID", for
// GetClass and the instances of a class. Whatever the union namespace
// refuses or throws becomes the response's ERROR. The union namespace is
// read-only while served, so requests run in parallel without a lock, and
// classes once written and class lists once collected are kept.
class TWbemOperationDispatcher {
public:
    // Namespace path ("root/union/plugin") to the provider it names.
    typedef std::map<std::string, std::string> TProviderPaths;

    // cacheBytes: how much written CIM-XML and how many class lists are
    // kept for the next requests (see TWbemAnswerCache).
    TWbemOperationDispatcher(boost::shared_ptr<ICIMNamespace> unionNamespace, const std::string& unionName,
                             const TProviderPaths& providerPaths, std::size_t cacheBytes = 256 * 1024 * 1024);

    // host goes into the NAMESPACEPATHs of class paths. Writes the response
    // document into out; once out has flushed part of it, an error can no
    // longer become the response and is thrown.
    void Dispatch(const TWbemRequest& request, const std::string& host, TOutputBuffer& out);
    // The same response whole.
    std::string Dispatch(const TWbemRequest& request, const std::string& host);

    const std::string& GetUnionName() const { return fUnionName; }
    // Drops what was kept; for whatever changes the served namespaces.
    void ForgetAnswers() { fCache.Invalidate(); }
    std::size_t GetKeptBytes() const { return fCache.GetBytes(); }

private:
    typedef std::vector<boost::shared_ptr<ICIMClass>> TClassList;

    // The provider a namespace path names: empty for the union namespace
    // path; TWbemCimError CIM_ERR_INVALID_NAMESPACE for any other path.
    std::string ProviderOf(const std::string& namespacePath) const;
    typedef TCimXmlWriter::TNamespacePath TWhere;

    void Run(const TWbemRequest& request, const TWhere& where, TCimXmlWriter& out);
    void RunOnProviderPath(const TWbemRequest& request, const std::string& provider, TCimXmlWriter& out);

    void GetClass(const TWbemRequest& request, const TContextMap& context, TCimXmlWriter& out);
    void EnumerateClasses(const TWbemRequest& request, bool namesOnly, TCimXmlWriter& out);
    void GetInstance(const TWbemRequest& request, TCimXmlWriter& out);
    void EnumerateInstances(const TWbemRequest& request, const TContextMap& context, bool namesOnly,
                            TCimXmlWriter& out);
    void Associators(const TWbemRequest& request, bool namesOnly, const TWhere& where, TCimXmlWriter& out);
    void References(const TWbemRequest& request, bool namesOnly, const TWhere& where, TCimXmlWriter& out);
    void GetQualifier(const TWbemRequest& request, TCimXmlWriter& out);
    void EnumerateQualifiers(const TWbemRequest& request, TCimXmlWriter& out);
    void Refuse(const TWbemRequest& request);

    // The class lookup's answer, or TWbemCimError with cimStatus.
    boost::shared_ptr<ICIMClass> RequireClass(const std::string& name, const TContextMap& context,
                                              unsigned int cimStatus);
    // The class of an association operation's ObjectName; classes only.
    // asInstancePaths: the class was named by a keyless instance path.
    boost::shared_ptr<ICIMClass> SourceClass(const TWbemParameterReader& parameters, bool& asInstancePaths);
    // The root classes (className empty) or the subclasses of a class, with
    // all their subclasses when deep; each name once, as class lookup answers it.
    TClassList CollectClasses(const std::string& className, bool deep);
    void CollectSubClasses(ICIMClass& parent, bool deep, std::set<std::string>& seen, TClassList& classes);
    // OBJECTPATHs or VALUE.OBJECTWITHPATHs, as the association operations
    // answer: with class paths, or with keyless instance paths and empty
    // instances to a client that named the class so.
    void WriteClassesWithPath(const TClassList& classes, bool namesOnly, bool asInstancePaths, const TWhere& where,
                              TCimXmlWriter& out);

    boost::shared_ptr<ICIMNamespace> fUnionNamespace;
    std::string fUnionName;
    TProviderPaths fProviderPaths;
    TWbemAnswerCache fCache;
};

} // namespace NQOVKSV20
