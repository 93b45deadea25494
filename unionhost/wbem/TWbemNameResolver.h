#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/ICIMClass.h"
#include "host/ICIMNamespace.h"

namespace NQOVKSV20 {

// CIM names are case-insensitive; the namespaces behind the front end
// compare class and qualifier names exactly. The resolver maps a client's
// spelling to the one the namespaces hold, the first namespace's spelling
// first, so that answers carry the schema's spelling. The namespaces are
// read only while served, so the names are read once.
class TWbemNameResolver {
public:
    explicit TWbemNameResolver(const std::vector<boost::shared_ptr<ICIMNamespace>>& namespaces);

    // The spelling a namespace holds, or name itself when none holds it.
    std::string Class(const std::string& name) const;
    std::string Qualifier(const std::string& name) const;

    // Every class of a namespace: the roots, then the subclasses of each.
    static std::vector<boost::shared_ptr<ICIMClass>> AllClasses(ICIMNamespace& cimNamespace);

private:
    typedef std::unordered_map<std::string, std::string> TSpellings;

    void AddClasses(ICIMNamespace& cimNamespace);
    void AddQualifiers(const ICIMNamespace& cimNamespace);
    static std::string Resolve(const TSpellings& spellings, const std::string& name);

    TSpellings fClasses;
    TSpellings fQualifiers;
};

} // namespace NQOVKSV20
