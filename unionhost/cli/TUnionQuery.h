#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/ICIMClass.h"
#include "host/TContextMap.h"
#include "unionhost/format/TCimXmlWriter.h"

namespace NQOVKSV20 {

class THost;

// What the commands ask the union namespace, with the checks that turn an
// empty answer into a clear error.
class TUnionQuery {
public:
    explicit TUnionQuery(const THost& host) : fHost(host) {}

    // An empty context, or one whose "nspID" names the provider; an
    // unknown provider is refused (kNotFound, naming the attached ones).
    TContextMap MakeContext(const std::string& provider) const;
    // The union namespace's answer for the name; kNotFound when empty.
    boost::shared_ptr<ICIMClass> RequireClass(const std::string& name, const std::string& provider) const;
    // The same, empty when the namespace answers nothing.
    boost::shared_ptr<ICIMClass> FindClass(const std::string& name, const std::string& provider) const;
    // Sorted names of what an enumeration reports (empty reports are skipped).
    static std::vector<std::string> CollectNames(const boost::function<void(const ICIMClass::TClassCallback&)>& walk);
    // Where a class or instance comes from, for the text output:
    // "repository", "root/union/plugin (provider plugin)".
    std::string DescribeSource(const boost::shared_ptr<ICIMClass>& cimClass) const;
    // Every class name of the union namespace (the repository's), sorted.
    std::vector<std::string> GetClassNames() const;
    // The union namespace on this host, for CIM-XML paths.
    TCimXmlWriter::TNamespacePath GetNamespacePath() const;

private:
    const THost& fHost;
};

} // namespace NQOVKSV20
