/*
 * Builds two tables from lower-cased names to the spelling a schema uses, one for classes and one
 * for qualifiers. The constructor fills them from the namespaces in the order given, and later
 * lookups only read them.
 */
#include "unionhost/wbem/TWbemNameResolver.h"

#include "host/ICIMClass.h"
#include "host/memory/TNoCase.h"

namespace NQOVKSV20 {

TWbemNameResolver::TWbemNameResolver(const std::vector<boost::shared_ptr<ICIMNamespace>>& namespaces)
{
    for (const boost::shared_ptr<ICIMNamespace>& cimNamespace : namespaces) {
        // A null entry is skipped, so a caller may pass a namespace it does not have.
        if (cimNamespace) {
            AddClasses(*cimNamespace);
            AddQualifiers(*cimNamespace);
        }
    }
}

std::string TWbemNameResolver::Class(const std::string& name) const
{
    return Resolve(fClasses, name);
}

std::string TWbemNameResolver::Qualifier(const std::string& name) const
{
    return Resolve(fQualifiers, name);
}

std::vector<boost::shared_ptr<ICIMClass>> TWbemNameResolver::AllClasses(ICIMNamespace& cimNamespace)
{
    std::vector<boost::shared_ptr<ICIMClass>> classes;
    const ICIMNamespace::TClassCallback collect = [&classes](boost::shared_ptr<ICIMClass> cls) {
        if (cls) {
            classes.push_back(cls);
        }
        return true;
    };
    cimNamespace.EnumerateRootClasses(collect, TContextMap());
    // The callback appends subclasses to the same vector, so the number of roots is fixed first;
    // otherwise the loop would go on into the subclasses and collect their descendants again.
    // Indexing stays valid when the vector reallocates.
    const std::size_t roots = classes.size();
    for (std::size_t i = 0; i < roots; ++i) {
        classes[i]->EnumerateSubClasses(collect, true, TContextMap());
    }
    return classes;
}

void TWbemNameResolver::AddClasses(ICIMNamespace& cimNamespace)
{
    for (const boost::shared_ptr<ICIMClass>& cls : AllClasses(cimNamespace)) {
        const std::string& name = cls->GetName(TContextMap());
        // emplace leaves an existing key alone, which is what gives the first namespace's spelling
        // precedence.
        fClasses.emplace(TNoCase::Lower(name), name);
    }
}

void TWbemNameResolver::AddQualifiers(const ICIMNamespace& cimNamespace)
{
    cimNamespace.EnumerateQualifierDecls(
        [this](boost::shared_ptr<ICIMQualifierDecl> decl) {
            if (decl) {
                fQualifiers.emplace(TNoCase::Lower(decl->GetName()), decl->GetName());
            }
            return true;
        },
        TContextMap());
}

std::string TWbemNameResolver::Resolve(const TSpellings& spellings, const std::string& name)
{
    const TSpellings::const_iterator found = spellings.find(TNoCase::Lower(name));
    // With "CIM_Foo" stored, "cim_foo" and "CIM_FOO" both return "CIM_Foo". An unknown name comes
    // back unchanged, so whoever uses it next decides how to report it.
    return found == spellings.end() ? name : found->second;
}

} // namespace NQOVKSV20
