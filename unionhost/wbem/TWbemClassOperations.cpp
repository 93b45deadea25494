/*
 * Answers class and qualifier requests by reading the parameters, resolving the names, asking the
 * union namespace and writing the result to out. GetClass and EnumerateClasses go through the
 * shared cache and copy text made by a separate writer, whereas the association and qualifier
 * operations write directly each time. Associators and References get their starting class from
 * SourceClass, which also tells them which form of path to answer with.
 */
#include "unionhost/wbem/TWbemClassOperations.h"

#include "host/TKSVException.h"
#include "host/memory/TNoCase.h"
#include "unionhost/wbem/TWbemCimError.h"
#include "unionhost/wbem/TWbemClassAsInstance.h"
#include "unionhost/wbem/TWbemErrorMapper.h"
#include "unionhost/wbem/TWbemNameResolver.h"
#include "unionhost/wbem/TWbemParameterReader.h"

namespace NQOVKSV20 {

namespace {

typedef TWbemErrorMapper M;

const std::vector<std::string> kGetClassParameters = {"ClassName", "LocalOnly", "IncludeQualifiers",
                                                      "IncludeClassOrigin", "PropertyList"};
const std::vector<std::string> kEnumerateClassNamesParameters = {"ClassName", "DeepInheritance"};
const std::vector<std::string> kEnumerateClassesParameters = {"ClassName", "DeepInheritance", "LocalOnly",
                                                              "IncludeQualifiers", "IncludeClassOrigin"};
const std::vector<std::string> kGetQualifierParameters = {"QualifierName"};

// GetClass and EnumerateClasses: the class's own members with their
// qualifiers, without origins.
TClassFlags ClassDefaults()
{
    TClassFlags flags;
    flags.fLocalOnly = true;
    flags.fIncludeQualifiers = true;
    flags.fIncludeClassOrigin = false;
    return flags;
}

// The classes of the association operations: whole, without qualifiers or origins.
TClassFlags AssociationDefaults()
{
    TClassFlags flags;
    flags.fIncludeQualifiers = false;
    flags.fIncludeClassOrigin = false;
    return flags;
}

// A class as answers carry it, alone, to be kept and placed in answers.
std::string WriteAlone(const ICIMClass& cls, const TClassFlags& flags)
{
    // The text gets its own buffer and the settings of Configure, so it can be copied unchanged
    // into an answer whose writer is set up the same way.
    TOutputBuffer text;
    TCimXmlWriter writer(text);
    TWbemClassOperations::Configure(writer);
    writer.WriteClass(cls, flags);
    return text.GetText();
}

std::string WriteNames(const std::vector<boost::shared_ptr<ICIMClass>>& classes)
{
    TOutputBuffer text;
    TCimXmlWriter writer(text);
    TWbemClassOperations::Configure(writer);
    for (const boost::shared_ptr<ICIMClass>& cls : classes) {
        writer.WriteClassName(cls->GetName(TContextMap()));
    }
    return text.GetText();
}

// Keeps every non-empty class a class enumeration reports.
ICIMClass::TClassCallback CollectInto(std::vector<boost::shared_ptr<ICIMClass>>& classes)
{
    // The callback holds only a reference, so the vector must outlive the enumeration.
    return [&classes](boost::shared_ptr<ICIMClass> cls) {
        if (cls) {
            classes.push_back(cls);
        }
        return true;
    };
}

} // namespace

// names and cache are kept as references and must outlive this object; the namespace is shared.
TWbemClassOperations::TWbemClassOperations(boost::shared_ptr<ICIMNamespace> unionNamespace,
                                           const TWbemNameResolver& names, TWbemAnswerCache& cache)
    : fUnion(unionNamespace), fNames(names), fCache(cache)
{
}

void TWbemClassOperations::Configure(TCimXmlWriter& writer)
{
    writer.SetSelfClosing(false);
    writer.SetIndent(false);
}

bool TWbemClassOperations::NamesClass(const TWbemRequest& request)
{
    for (const TWbemRequest::TParameter& parameter : request.fParameters) {
        // The first ObjectName decides. An instance name with one key binding gives false; one
        // with none gives true, and so does a value of another kind or a request without
        // ObjectName.
        if (TNoCase::Equal(parameter.first, "ObjectName")) {
            const TWbemParamValue& value = parameter.second;
            return value.fKind != TWbemParamValue::kInstanceName || value.fInstanceName.GetKeyBindings().empty();
        }
    }
    return true;
}

void TWbemClassOperations::GetClass(const TWbemRequest& request, const TContextMap& context, TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request, kGetClassParameters);
    TWbemClassKey key;
    key.fFlags = parameters.GetClassFlags(ClassDefaults());
    const std::string name = parameters.GetClassName("ClassName", true);
    // The resolved spelling goes into the key, so requests that differ only in letter case share
    // an entry.
    key.fClassName = fNames.Class(name);
    // The provider is part of the key because the lookup gets the context too, and one class name
    // may be answered differently for each provider.
    const TContextMap::const_iterator provider = context.find("nspID");
    if (provider != context.end()) {
        key.fProvider = provider->second.ToString();
    }
    // The lambda runs only when the cache has no entry, and before the cache call returns, so
    // capturing by reference is enough. A request answered from the cache does not call
    // RequireClass.
    out.WriteWritten(*fCache.GetClass(
        key, [&]() { return WriteAlone(*RequireClass(name, context, M::kCimErrNotFound), key.fFlags); }));
}

void TWbemClassOperations::EnumerateClasses(const TWbemRequest& request, bool namesOnly, TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request,
                                          namesOnly ? kEnumerateClassNamesParameters : kEnumerateClassesParameters);
    TWbemClassKey key;
    key.fFlags = parameters.GetClassFlags(ClassDefaults());
    const bool deep = parameters.GetBoolean("DeepInheritance", false);
    const std::string className = fNames.Class(parameters.GetClassName("ClassName", false));
    // The list is cached apart from the texts, so requests with other flags, and the names
    // request, reuse the same walk over the classes. An unknown class throws out of CollectClasses
    // here.
    const TWbemAnswerCache::TClasses classes =
        fCache.GetClassList(className, deep, [&]() { return CollectClasses(className, deep); });
    if (namesOnly) {
        // The names depend on class name and depth alone, so this text needs no flags in its key.
        out.WriteWritten(*fCache.GetListText(className, deep, [&]() { return WriteNames(*classes); }));
        return;
    }
    for (const boost::shared_ptr<ICIMClass>& cls : *classes) {
        // Only the class name changes from round to round. fProvider stays empty, so with equal
        // flags an entry is shared with GetClass on the union namespace: whichever request comes
        // first writes the text, and the other copies it.
        key.fClassName = cls->GetName(TContextMap());
        out.WriteWritten(*fCache.GetClass(key, [&]() { return WriteAlone(*cls, key.fFlags); }));
    }
}

void TWbemClassOperations::Associators(const TWbemRequest& request, bool namesOnly,
                                       const TCimXmlWriter::TNamespacePath& where, TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request, TWbemParameterReader::AssociatorParameters(namesOnly));
    const TClassFlags flags = parameters.GetClassFlags(AssociationDefaults());
    const std::string assocClass = fNames.Class(parameters.GetClassName("AssocClass", false));
    const std::string resultClass = fNames.Class(parameters.GetClassName("ResultClass", false));
    const std::string role = parameters.GetString("Role", false);
    const std::string resultRole = parameters.GetString("ResultRole", false);
    bool asInstancePaths = false;
    const boost::shared_ptr<ICIMClass> source = SourceClass(parameters, asInstancePaths);
    TClassList classes;
    // The classes are gathered before the first is written, so an enumeration that throws leaves
    // none of them in out.
    source->EnumerateAssociatedClasses(CollectInto(classes), assocClass, resultClass, role, resultRole, TContextMap());
    WriteClassesWithPath(classes, namesOnly, asInstancePaths, flags, where, out);
}

void TWbemClassOperations::References(const TWbemRequest& request, bool namesOnly,
                                      const TCimXmlWriter::TNamespacePath& where, TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request, TWbemParameterReader::ReferenceParameters(namesOnly));
    const TClassFlags flags = parameters.GetClassFlags(AssociationDefaults());
    const std::string resultClass = fNames.Class(parameters.GetClassName("ResultClass", false));
    const std::string role = parameters.GetString("Role", false);
    bool asInstancePaths = false;
    const boost::shared_ptr<ICIMClass> source = SourceClass(parameters, asInstancePaths);
    TClassList classes;
    // Asks for the association classes themselves, where Associators asks for the classes they
    // lead to; hence no AssocClass or ResultRole here.
    source->EnumerateAssociationClasses(CollectInto(classes), resultClass, role, TContextMap());
    WriteClassesWithPath(classes, namesOnly, asInstancePaths, flags, where, out);
}

void TWbemClassOperations::GetQualifier(const TWbemRequest& request, TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request, kGetQualifierParameters);
    const std::string name = parameters.GetString("QualifierName", true);
    const boost::shared_ptr<ICIMQualifierDecl> decl = fUnion->GetQualifierDecl(fNames.Qualifier(name), TContextMap());
    if (!decl) {
        throw TWbemCimError(M::kCimErrNotFound, TKSVStatusCode(TKSVStatusCode::kNotFound),
                            "no qualifier declaration " + name);
    }
    out.WriteQualifierDecl(*decl);
}

void TWbemClassOperations::EnumerateQualifiers(const TWbemRequest& request, TCimXmlWriter& out)
{
    const TWbemParameterReader parameters(request, std::vector<std::string>());
    fUnion->EnumerateQualifierDecls(
        [&out](boost::shared_ptr<ICIMQualifierDecl> decl) {
            // Each declaration is written as it is reported, without gathering or caching; an
            // empty one is skipped.
            if (decl) {
                out.WriteQualifierDecl(*decl);
            }
            return true;
        },
        TContextMap());
}

boost::shared_ptr<ICIMClass> TWbemClassOperations::RequireClass(const std::string& name, const TContextMap& context,
                                                                unsigned int cimStatus)
{
    // The caller picks the CIM status: not found for GetClass and for the source of an association
    // request, invalid class for the parent in CollectClasses. The host status is the same for
    // both.
    const boost::shared_ptr<ICIMClass> cls = fUnion->GetClass(fNames.Class(name), context);
    if (!cls) {
        const TContextMap::const_iterator provider = context.find("nspID");
        throw TWbemCimError(
            cimStatus, TKSVStatusCode(TKSVStatusCode::kNotFound),
            "no class " + name +
                (provider == context.end() ? std::string() : " for provider " + provider->second.ToString()));
    }
    return cls;
}

boost::shared_ptr<ICIMClass> TWbemClassOperations::SourceClass(const TWbemParameterReader& parameters,
                                                               bool& asInstancePaths)
{
    const TWbemParamValue& objectName = parameters.GetObjectName("ObjectName");
    // Key bindings are not looked at here, so an instance name with keys would be treated as its
    // class; NamesClass tells the two apart.
    asInstancePaths = objectName.fKind == TWbemParamValue::kInstanceName;
    const std::string name = asInstancePaths ? objectName.fInstanceName.GetClassName() : objectName.fText;
    return RequireClass(name, TContextMap(), M::kCimErrNotFound);
}

TWbemClassOperations::TClassList TWbemClassOperations::CollectClasses(const std::string& className, bool deep)
{
    TClassList classes;
    // Holds the names met on the whole walk. If A has subclasses B and C, and B has D, then asking
    // for A gives B, C when shallow and B, D, C when deep, a class coming before its subclasses.
    std::set<std::string> seen;
    if (className.empty()) {
        TClassList roots;
        fUnion->EnumerateRootClasses(CollectInto(roots), TContextMap());
        for (const boost::shared_ptr<ICIMClass>& root : roots) {
            // Roots are used as enumerated, while subclasses are looked up again by name.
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
    // The parent is marked but not added, so it cannot come back as its own descendant.
    seen.insert(parent->GetName(TContextMap()));
    CollectSubClasses(*parent, deep, seen, classes);
    return classes;
}

void TWbemClassOperations::CollectSubClasses(ICIMClass& parent, bool deep, std::set<std::string>& seen,
                                             TClassList& classes)
{
    TClassList children;
    parent.EnumerateSubClasses(CollectInto(children), false, TContextMap());
    for (const boost::shared_ptr<ICIMClass>& child : children) {
        const std::string name = child->GetName(TContextMap());
        // Marked before the lookup and shared by the whole recursion, so a name reached by two
        // ways is added once and a circle of subclasses comes to an end.
        if (!seen.insert(name).second) {
            continue;
        }
        // The child as its parent reports it supplies only the name; the list gets the class the
        // union lookup answers, and the walk goes on from that. Where the lookup finds nothing,
        // the walk does not go below the child.
        const boost::shared_ptr<ICIMClass> answer = fUnion->GetClass(name, TContextMap());
        if (!answer) {
            continue;
        }
        classes.push_back(answer);
        if (deep) {
            CollectSubClasses(*answer, deep, seen, classes);
        }
    }
}

void TWbemClassOperations::WriteClassesWithPath(const TClassList& classes, bool namesOnly, bool asInstancePaths,
                                                const TClassFlags& flags, const TCimXmlWriter::TNamespacePath& where,
                                                TCimXmlWriter& out)
{
    for (const boost::shared_ptr<ICIMClass>& cls : classes) {
        if (asInstancePaths) {
            // A client that named the class by an instance name gets the classes back in that
            // form. The view lives for this round only and shares the class.
            const TWbemClassAsInstance view(cls);
            if (namesOnly) {
                out.WriteObjectPath(view.GetPath(), where);
            } else {
                out.WriteObjectWithPath(view, where, flags);
            }
        } else if (namesOnly) {
            out.WriteObjectPath(cls->GetName(TContextMap()), where);
        } else {
            out.WriteObjectWithPath(*cls, where, flags);
        }
    }
}

} // namespace NQOVKSV20
