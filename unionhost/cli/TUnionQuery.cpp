/*
 * Answers questions about classes through the host's union namespace, for the whole union or for
 * one attached provider. The choice of provider travels in a context that MakeContext builds and
 * checks, and both class lookups go through it. Lists of names are gathered by passing a
 * collecting callback to the namespace's or class's own enumeration.
 */
#include "unionhost/cli/TUnionQuery.h"

#include <algorithm>

#include "host/ICIMNamespace.h"
#include "host/INamespaceProvider.h"
#include "host/TKSVException.h"
#include "unionhost/host/THost.h"

namespace NQOVKSV20 {

// An empty provider gives an empty context, meaning the union itself. A name that is not attached
// throws kNotFound and lists those that are, so a misspelled provider is not mistaken for a
// missing class.
TContextMap TUnionQuery::MakeContext(const std::string& provider) const
{
    TContextMap context;
    if (provider.empty()) {
        return context;
    }
    const std::vector<std::string> known = fHost.GetUnderlyingProviderNames();
    if (std::find(known.begin(), known.end(), provider) == known.end()) {
        std::string names;
        for (const std::string& name : known) {
            names += (names.empty() ? "" : ", ") + name;
        }
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kNotFound),
                            "attached namespace of provider \"" + provider +
                                "\" (attached: " + (names.empty() ? "none" : names) + ")");
    }
    context["nspID"] = TCIMValue(provider);
    return context;
}

boost::shared_ptr<ICIMClass> TUnionQuery::FindClass(const std::string& name, const std::string& provider) const
{
    return fHost.GetUnionNamespace()->GetClass(name, MakeContext(provider));
}

// As FindClass, but a missing class becomes a kNotFound that says where it was looked for. Callers
// can use the result without a null check.
boost::shared_ptr<ICIMClass> TUnionQuery::RequireClass(const std::string& name, const std::string& provider) const
{
    const boost::shared_ptr<ICIMClass> cimClass = FindClass(name, provider);
    if (!cimClass) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kNotFound),
                            "class \"" + name + "\"" +
                                (provider.empty() ? " in the union namespace" : " from provider \"" + provider + "\""));
    }
    return cimClass;
}

// The walk is handed in as a function, so root classes and subclasses share one collector. Null
// classes are passed over, and the result is sorted with duplicates removed; the sort must come
// first, as unique drops only adjacent equals.
std::vector<std::string> TUnionQuery::CollectNames(const boost::function<void(const ICIMClass::TClassCallback&)>& walk)
{
    std::vector<std::string> names;
    walk([&names](boost::shared_ptr<ICIMClass> cimClass) {
        if (cimClass) {
            names.push_back(cimClass->GetName(TContextMap()));
        }
        return true;
    });
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> TUnionQuery::GetClassNames() const
{
    const boost::shared_ptr<ICIMNamespace> cimNamespace = fHost.GetUnionNamespace();
    std::vector<std::string> names;
    for (const std::string& root : CollectNames([&](const ICIMClass::TClassCallback& callback) {
             cimNamespace->EnumerateRootClasses(callback, TContextMap());
         })) {
        // The root is added by its own name, so it stays in the list even when the lookup that
        // follows finds no class.
        names.push_back(root);
        const boost::shared_ptr<ICIMClass> cimClass = FindClass(root, "");
        if (cimClass) {
            for (const std::string& name : CollectNames([&](const ICIMClass::TClassCallback& callback) {
                     cimClass->EnumerateSubClasses(callback, true, TContextMap());
                 })) {
                names.push_back(name);
            }
        }
    }
    // Each part came sorted, but the parts were appended root by root, so the whole needs sorting
    // again.
    std::sort(names.begin(), names.end());
    return names;
}

std::string TUnionQuery::DescribeSource(const boost::shared_ptr<ICIMClass>& cimClass) const
{
    // A null class leads to a null source. The return on an empty name has to catch that case,
    // because source is dereferenced at the end.
    const boost::shared_ptr<ICIMNamespace> source =
        cimClass ? cimClass->GetNamespace(TContextMap()) : boost::shared_ptr<ICIMNamespace>();
    const std::string name = fHost.GetNamespaceName(source);
    if (name.empty()) {
        return "an unknown namespace";
    }
    // The repository is told by its name alone; for any other namespace the provider is added in
    // brackets.
    if (source == fHost.GetRepository()) {
        return name;
    }
    return name + " (provider " + source->GetNamespaceProvider(TContextMap())->GetName(TContextMap()) + ")";
}

TCimXmlWriter::TNamespacePath TUnionQuery::GetNamespacePath() const
{
    return TCimXmlWriter::TNamespacePath{"localhost", fHost.GetDescription().fUnionName};
}

} // namespace NQOVKSV20
