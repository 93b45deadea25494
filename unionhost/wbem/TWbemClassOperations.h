#pragma once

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

class TWbemNameResolver;
class TWbemParameterReader;

// The class and qualifier operations, answered by the union namespace:
// GetClass, EnumerateClassNames, EnumerateClasses, the association
// operations of a class, GetQualifier and EnumerateQualifiers. Names come in
// any case and are looked up in the namespaces' spelling. Classes written
// for GetClass and EnumerateClasses, and class lists, are kept in the cache.
class TWbemClassOperations {
public:
    TWbemClassOperations(boost::shared_ptr<ICIMNamespace> unionNamespace, const TWbemNameResolver& names,
                         TWbemAnswerCache& cache);

    // The settings of every answer: no indentation, so that a class written
    // once reads the same wherever it stands; no self-closing tags, for wbemcli.
    static void Configure(TCimXmlWriter& writer);

    // context: "nspID" for the path of an underlying namespace, else empty.
    void GetClass(const TWbemRequest& request, const TContextMap& context, TCimXmlWriter& out);
    void EnumerateClasses(const TWbemRequest& request, bool namesOnly, TCimXmlWriter& out);
    void Associators(const TWbemRequest& request, bool namesOnly, const TCimXmlWriter::TNamespacePath& where,
                     TCimXmlWriter& out);
    void References(const TWbemRequest& request, bool namesOnly, const TCimXmlWriter::TNamespacePath& where,
                    TCimXmlWriter& out);
    void GetQualifier(const TWbemRequest& request, TCimXmlWriter& out);
    void EnumerateQualifiers(const TWbemRequest& request, TCimXmlWriter& out);

    // The request names a class as the object of an association operation:
    // by CLASSNAME, or by an INSTANCENAME without keys, as clients that only
    // send instance paths do (wbemcli's ai, ain, ri, rin).
    static bool NamesClass(const TWbemRequest& request);

private:
    typedef std::vector<boost::shared_ptr<ICIMClass>> TClassList;

    // The class lookup's answer, or TWbemCimError with cimStatus.
    boost::shared_ptr<ICIMClass> RequireClass(const std::string& name, const TContextMap& context,
                                              unsigned int cimStatus);
    boost::shared_ptr<ICIMClass> SourceClass(const TWbemParameterReader& parameters, bool& asInstancePaths);
    // The root classes (className empty) or the subclasses of a class, with
    // all their subclasses when deep; each name once, as class lookup answers it.
    TClassList CollectClasses(const std::string& className, bool deep);
    void CollectSubClasses(ICIMClass& parent, bool deep, std::set<std::string>& seen, TClassList& classes);
    // OBJECTPATHs or VALUE.OBJECTWITHPATHs, as the association operations
    // answer: with class paths, or with keyless instance paths and empty
    // instances to a client that named the class so.
    void WriteClassesWithPath(const TClassList& classes, bool namesOnly, bool asInstancePaths, const TClassFlags& flags,
                              const TCimXmlWriter::TNamespacePath& where, TCimXmlWriter& out);

    boost::shared_ptr<ICIMNamespace> fUnion;
    const TWbemNameResolver& fNames;
    TWbemAnswerCache& fCache;
};

} // namespace NQOVKSV20
