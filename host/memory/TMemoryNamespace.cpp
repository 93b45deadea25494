/*
 * Serves as a CIM namespace held wholly in memory: it maps names to classes, keeps qualifier
 * declarations and providers, and passes instance work on to the class named in the object path.
 * Reads answer an unknown class or instance with an empty pointer, while deleting and modifying
 * throw kNotFound. It also remembers associations that wait for a class by name, held weakly until
 * they are taken or removed. Underlying namespaces, indications and queries are refused with
 * kNotSupported.
 */
#include "host/memory/TMemoryNamespace.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "host/ICIMClass.h"
#include "host/ICIMInstance.h"
#include "host/ICIMPropertyDecl.h"
#include "host/TKSVException.h"
#include "host/memory/TMemoryClass.h"
#include "host/memory/TMemoryQualifierDecl.h"
#include "host/memory/TMemoryTypeCheck.h"
#include "host/memory/TSourceFingerprint.h"

namespace NQOVKSV20 {

namespace {

// IsClassName rejects '<', so AllocateClass can never create a class that clashes with this name.
const char kRootName[] = "<root>";

TKSVException Error(TKSVStatusCode::EStatus status, const std::string& text)
{
    return TKSVException(TKSVStatusCode(status), text);
}

// A CIM identifier: a letter, '_' or a non-ASCII character, then digits too.
// Anything else would not survive an object path.
bool IsClassName(const std::string& name)
{
    // The character is taken as unsigned because std::isalpha is undefined for negative values,
    // and a signed char would never reach 0x80. Each byte of a multi-byte UTF-8 letter passes the
    // last test. "Disk1" is accepted, "1Disk" fails on its first character and "My Disk" on the
    // space.
    const auto isStart = [](unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; };
    if (name.empty() || !isStart(static_cast<unsigned char>(name[0]))) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [&isStart](char c) {
        return isStart(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c));
    });
}

} // namespace

TMemoryNamespace::TMemoryNamespace(boost::shared_ptr<INamespaceProvider> provider) : fProvider(provider) {}

boost::shared_ptr<TMemoryNamespace> TMemoryNamespace::Create(boost::shared_ptr<INamespaceProvider> provider)
{
    // The root class is given a shared pointer to its namespace, which cannot be had inside the
    // constructor, so creation takes two steps. An object built without the second step would have
    // no root for GetClass or EnumerateRootClasses.
    const boost::shared_ptr<TMemoryNamespace> created(new TMemoryNamespace(provider));
    created->fRoot = TMemoryClass::CreateRoot(created);
    return created;
}

boost::shared_ptr<INamespaceProvider> TMemoryNamespace::GetNamespaceProvider(TContextMap) const
{
    return fProvider;
}

void TMemoryNamespace::SetUpcallNamespace(boost::shared_ptr<ICIMNamespace> upcall, TContextMap)
{
    // Kept weakly: the caller must keep the upcall namespace alive, and GetUpcallNamespace returns
    // an empty pointer once it has gone.
    fUpcall = upcall;
}

void TMemoryNamespace::AddUnderlyingNamespace(boost::shared_ptr<ICIMNamespace>, TContextMap)
{
    throw Error(TKSVStatusCode::kNotSupported, "a memory namespace has no underlying namespaces");
}

boost::shared_ptr<ICIMClass> TMemoryNamespace::AllocateClass(const std::string& name,
                                                             boost::shared_ptr<ICIMClass> superClass, TContextMap)
{
    if (!IsClassName(name)) {
        throw Error(TKSVStatusCode::kInvalidParameter, "\"" + name + "\" is not a class name");
    }
    boost::shared_ptr<TMemoryClass> parent;
    if (superClass) {
        const std::string& superName = superClass->GetName(TContextMap());
        parent = FindClass(superName);
        // A matching name is not enough; the superclass must be the very object registered here. A
        // class of the same name from another namespace, or one that has since been erased, is
        // refused. No superclass at all is allowed and leaves parent empty.
        if (!parent || parent != superClass) {
            throw Error(TKSVStatusCode::kInvalidSuperClass,
                        "superclass " + superName + " of " + name + " is not a class of this namespace");
        }
    }
    return TMemoryClass::Create(shared_from_this(), name, parent);
}

boost::shared_ptr<ICIMClass> TMemoryNamespace::GetClass(const std::string& name, TContextMap)
{
    // The root is kept apart from the class map, so FindClass alone would not be asked for it
    // here.
    if (name == kRootName) {
        return fRoot;
    }
    return FindClass(name);
}

void TMemoryNamespace::EnumerateRootClasses(const TClassCallback& callback, TContextMap context)
{
    fRoot->EnumerateSubClasses(callback, false, context);
}

void TMemoryNamespace::EnumerateProviders(const boost::function<bool(boost::shared_ptr<IProvider>)>& callback,
                                          TContextMap)
{
    // Iterates over a copy, so a callback may add a provider without invalidating the loop; the
    // new one is seen at the next enumeration.
    const std::vector<boost::shared_ptr<IProvider>> providers(fProviders);
    for (const auto& provider : providers) {
        if (!callback(provider)) {
            return;
        }
    }
}

boost::shared_ptr<ICIMQualifierDecl>
TMemoryNamespace::AllocateQualifierDecl(const std::string& name, const TCIMValue& value,
                                        ICIMQualifierDecl::EScope scope, ICIMQualifierDecl::EFlavor flavor, TContextMap)
{
    const boost::shared_ptr<ICIMQualifierDecl> decl(new TMemoryQualifierDecl(name, value, scope, flavor));
    // Qualifiers read from here on may mean something else.
    TSourceFingerprint::NoteEdit();
    fQualifierDecls.Put(decl);
    return decl;
}

boost::shared_ptr<ICIMQualifierDecl> TMemoryNamespace::GetQualifierDecl(const std::string& name, TContextMap) const
{
    return fQualifierDecls.Find(name);
}

// Undoes a change to a declaration. Pass what GetQualifierDecl returned before the change; an
// empty pointer means there was none, so the name is removed.
void TMemoryNamespace::RestoreQualifierDecl(const std::string& name, boost::shared_ptr<ICIMQualifierDecl> previous)
{
    TSourceFingerprint::NoteEdit();
    if (previous) {
        fQualifierDecls.Put(previous);
    } else {
        fQualifierDecls.Remove(name);
    }
}

void TMemoryNamespace::EnumerateQualifierDecls(
    const boost::function<bool(boost::shared_ptr<ICIMQualifierDecl>)>& callback, TContextMap) const
{
    // A copy again, so that the callback may declare or restore qualifiers while the loop runs.
    const std::vector<boost::shared_ptr<ICIMQualifierDecl>> decls(fQualifierDecls.Items());
    for (const auto& decl : decls) {
        if (!callback(decl)) {
            return;
        }
    }
}

void TMemoryNamespace::Subscribe(boost::shared_ptr<ICIMIndicationFilter>, const TInstanceCallback&, TContextMap)
{
    throw Error(TKSVStatusCode::kNotSupported, "a memory namespace sends no indications");
}

boost::shared_ptr<ICIMInstance> TMemoryNamespace::GetInstance(const TCIMReference& path, TContextMap) const
{
    const boost::shared_ptr<TMemoryClass> cimClass = FindClass(path.GetClassName());
    // An unknown class gives an empty pointer, the same type of answer as a lookup without a
    // result, so callers must test it.
    return cimClass ? cimClass->FindInstance(path) : boost::shared_ptr<ICIMInstance>();
}

void TMemoryNamespace::DeleteInstance(const TCIMReference& path, TContextMap)
{
    // Found before the removal so that a missing instance is reported as kNotFound; the shared
    // pointer also keeps the object alive while the class lets go of it.
    const boost::shared_ptr<ICIMInstance> instance = FindInstanceOf(path, "delete");
    FindClassOf(path, "delete")->RemoveInstance(instance);
}

void TMemoryNamespace::ModifyInstance(const TCIMReference& path, TContextMap values, TContextMap)
{
    const boost::shared_ptr<TMemoryClass> cimClass = FindClassOf(path, "modify");
    const boost::shared_ptr<ICIMInstance> instance = FindInstanceOf(path, "modify");
    std::set<std::string, TNoCase> keys;
    cimClass->EnumerateKeyNames(
        [&keys](const std::string* name) {
            keys.insert(*name);
            return true;
        },
        TContextMap());
    // Every value is checked before any is set, so a refused change leaves the instance as it was.
    for (const auto& entry : values) {
        const boost::shared_ptr<ICIMPropertyDecl> decl = cimClass->GetPropertyDecl(entry.first, TContextMap());
        if (!decl) {
            throw Error(TKSVStatusCode::kNotFound,
                        "class " + cimClass->GetName(TContextMap()) + " has no property " + entry.first);
        }
        // The conformed value, not the one passed in, is compared with the current key value
        // below, so the comparison is made after the declared type has been applied.
        const TCIMValue value =
            TMemoryTypeCheck::Conform(decl->GetDefaultValue(), entry.second, "property", decl->GetName());
        const boost::shared_ptr<ICIMProperty> current = instance->GetProperty(entry.first);
        // Keys may be named in the change as long as they keep their value: with a key of 7,
        // giving 7 passes and giving 8 throws. A key that has no property yet cannot be given one
        // here either.
        if (keys.count(entry.first) != 0 && (!current || current->GetValue() != value)) {
            throw Error(TKSVStatusCode::kInvalidParameter,
                        "the key " + decl->GetName() + " of " + path.ToString() + " cannot change");
        }
    }
    // Reached only when every entry passed. A change of one ordinary property together with a
    // refused key therefore sets neither, whichever comes first in the map.
    for (const auto& entry : values) {
        instance->SetPropertyValue(entry.first, entry.second);
    }
}

void TMemoryNamespace::ExecuteQuery(const TInstanceCallback&, std::string& language, std::string&, TContextMap)
{
    throw Error(TKSVStatusCode::kNotSupported, "a memory namespace answers no " + language + " queries");
}

// The classes themselves stay registered; just their instances go.
void TMemoryNamespace::ClearInstances()
{
    for (const auto& entry : fClasses) {
        entry.second->ClearInstances();
    }
}

void TMemoryNamespace::AddProvider(boost::shared_ptr<IProvider> provider)
{
    provider->GetName(); // an empty provider fails the check here, not during an enumeration
    fProviders.push_back(provider);
}

boost::shared_ptr<ICIMNamespace> TMemoryNamespace::GetUpcallNamespace() const
{
    return fUpcall.lock();
}

// Added up afresh from the registered classes on each call, so there is no counter to keep in step
// when instances come and go.
size_t TMemoryNamespace::GetInstanceCount() const
{
    size_t count = 0;
    for (const auto& entry : fClasses) {
        count += entry.second->GetInstanceCount();
    }
    return count;
}

boost::shared_ptr<TMemoryClass> TMemoryNamespace::FindClass(const std::string& name) const
{
    const auto found = fClasses.find(name);
    return found == fClasses.end() ? boost::shared_ptr<TMemoryClass>() : found->second;
}

// For callers that cannot go on without the class: it never returns an empty pointer. The
// operation is a bare verb that completes the message, as in "cannot delete ...".
boost::shared_ptr<TMemoryClass> TMemoryNamespace::FindClassOf(const TCIMReference& path, const char* operation) const
{
    const boost::shared_ptr<TMemoryClass> cimClass = FindClass(path.GetClassName());
    if (!cimClass) {
        throw Error(TKSVStatusCode::kNotFound,
                    std::string("cannot ") + operation + " " + path.ToString() + ": no class " + path.GetClassName());
    }
    return cimClass;
}

boost::shared_ptr<ICIMInstance> TMemoryNamespace::FindInstanceOf(const TCIMReference& path, const char* operation) const
{
    const boost::shared_ptr<ICIMInstance> instance = FindClassOf(path, operation)->FindInstance(path);
    if (!instance) {
        throw Error(TKSVStatusCode::kNotFound,
                    std::string("cannot ") + operation + " " + path.ToString() + ": no such instance");
    }
    return instance;
}

boost::shared_ptr<TMemoryClass> TMemoryNamespace::GetRootClass() const
{
    return fRoot;
}

void TMemoryNamespace::InsertClass(boost::shared_ptr<TMemoryClass> cimClass)
{
    // An entry already under this name is replaced without an error, so a caller that cares about
    // duplicates must look first.
    fClasses[cimClass->GetName(TContextMap())] = cimClass;
}

void TMemoryNamespace::EraseClass(const std::string& name)
{
    // Erasing an unknown name does nothing. The class object lives on while others hold a shared
    // pointer to it, but AllocateClass no longer accepts it as a superclass.
    fClasses.erase(name);
}

// Files an association under the name of the class it waits for. Adding the same one twice leaves
// a single entry, and the weak reference does not keep the association alive.
void TMemoryNamespace::AddPendingAssociation(const std::string& className, boost::shared_ptr<ICIMClass> association)
{
    TWeakClassList& waiting = fPendingAssociations[className];
    for (const auto& entry : waiting) {
        if (entry.lock() == association) {
            return;
        }
    }
    waiting.push_back(association);
}

void TMemoryNamespace::RemovePendingAssociation(const std::string& className, const ICIMClass* association)
{
    const auto found = fPendingAssociations.find(className);
    if (found == fPendingAssociations.end()) {
        return;
    }
    TWeakClassList kept;
    // Builds the list anew, which also drops associations that have expired. From A, an expired
    // entry and B, removing A leaves B; removing B then leaves nothing, and the name itself is
    // erased below.
    for (const auto& entry : found->second) {
        const boost::shared_ptr<ICIMClass> waiting = entry.lock();
        if (waiting && waiting.get() != association) {
            kept.push_back(waiting);
        }
    }
    if (kept.empty()) {
        fPendingAssociations.erase(found);
    } else {
        found->second.swap(kept);
    }
}

TMemoryNamespace::TWeakClassList TMemoryNamespace::TakePendingAssociations(const std::string& className)
{
    // Hands the list over and forgets the name, so a second call returns an empty list. The caller
    // must lock each entry, as an association may have gone meanwhile; one added while the caller
    // works goes into a fresh list and does not disturb this one.
    TWeakClassList waiting;
    const auto found = fPendingAssociations.find(className);
    if (found != fPendingAssociations.end()) {
        waiting.swap(found->second);
        fPendingAssociations.erase(found);
    }
    return waiting;
}

} // namespace NQOVKSV20
