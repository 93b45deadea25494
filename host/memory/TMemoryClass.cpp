/*
 * Implements one class of the in-memory model: its own qualifiers, property and method
 * declarations, its static values and its instances. Inherited members are not copied down;
 * lookups walk the fSuperClass chain from the class upwards, and enumerations merge the same chain
 * from the top down. A class is built detached, and AddToNamespace then links it to its parent and
 * to the associations that refer to it. Superclasses are held by shared pointers, subclasses and
 * associations by weak ones. Changes to qualifiers and properties pass through ChangeDeclarations,
 * which withdraws and renews the association entries of the whole subtree around the change.
 */
#include "host/memory/TMemoryClass.h"

#include <algorithm>
#include <functional>
#include <set>

#include <boost/make_shared.hpp>

#include "host/TKSVException.h"
#include "host/memory/ExactCast.h"
#include "host/memory/TMemoryInstance.h"
#include "host/memory/TMemoryMethodDecl.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryProperty.h"
#include "host/memory/TMemoryPropertyDecl.h"
#include "host/memory/TMemoryQualifier.h"
#include "host/memory/TMemoryTypeCheck.h"

namespace NQOVKSV20 {

namespace {

// The name the pseudo root carries. IsSubclassOf recognises the pseudo root by it, because the
// fSuperClass chain of a real class ends in null and never reaches that object.
const char kRootName[] = "<root>";

TKSVException Error(TKSVStatusCode::EStatus status, const std::string& text)
{
    return TKSVException(TKSVStatusCode(status), text);
}

// The text names "<what> <owner>" and is made only when the pointer is empty.
template <class T> void CheckNotEmpty(const boost::shared_ptr<T>& pointer, const char* what, const std::string& owner)
{
    if (!pointer) {
        // The inner parentheses make a std::string first; what + " " alone would try to add two
        // character pointers and not compile.
        throw Error(TKSVStatusCode::kInvalidParameter, what + (" " + owner) + " is an empty pointer");
    }
}

template <class T>
void CheckDeclarationNotEmpty(const boost::shared_ptr<T>& decl, const char* kind, const std::string& className)
{
    if (!decl) {
        throw Error(TKSVStatusCode::kInvalidParameter,
                    std::string("a ") + kind + " declaration of " + className + " is an empty pointer");
    }
}

// Hands each item to the callback; false once the callback answered false.
template <class TItems, class TCallback> bool Report(const TItems& items, const TCallback& callback)
{
    for (const auto& item : items) {
        if (!callback(item)) {
            return false;
        }
    }
    // An empty list also ends here, so having nothing to report does not count as being stopped.
    return true;
}

// The declarations of a chain of classes, the superclasses' first; a
// subclass's declaration takes the place of the one it overrides.
template <class T, class TClass>
std::vector<boost::shared_ptr<T>> Merge(const std::vector<const TClass*>& chain, TNamedList<T> TClass::*list)
{
    // A chain starts with the class itself, so it is walked backwards: for C under B under A the
    // chain is {C, B, A} and the declarations go in as A's, B's, C's. The last Put for a name is
    // thus the one nearest to the class.
    TNamedList<T> all;
    for (auto cimClass = chain.rbegin(); cimClass != chain.rend(); ++cimClass) {
        for (const auto& decl : ((*cimClass)->*list).Items()) {
            all.Put(decl);
        }
    }
    return all.Items();
}

// The nearest declaration of that name along a chain of classes.
template <class T, class TClass>
boost::shared_ptr<T> FindNearest(const std::vector<const TClass*>& chain, const std::string& name,
                                 TNamedList<T> TClass::*list)
{
    // Walked forwards, from the class itself upwards. If both B and A in {C, B, A} declare the
    // name, B's declaration is the answer and A's is not looked at.
    for (const TClass* cimClass : chain) {
        if (const boost::shared_ptr<T> decl = (cimClass->*list).Find(name)) {
            return decl;
        }
    }
    return boost::shared_ptr<T>();
}

template <class T>
void AddDeclaration(TNamedList<T>& list, const boost::shared_ptr<T>& decl, const std::string& className,
                    const char* kind)
{
    // Must come first, because both adding to the list and the error text below use the
    // declaration's name.
    CheckDeclarationNotEmpty(decl, kind, className);
    // Only the class's own list is asked. A name that a superclass declares is not a duplicate but
    // an override, and is accepted.
    if (!list.Add(decl)) {
        throw Error(TKSVStatusCode::kAlreadyExists,
                    "class " + className + " declares a " + kind + " " + decl->GetName() + " already");
    }
}

template <class T>
void CheckDeclared(const TNamedList<T>& list, const boost::shared_ptr<T>& decl, const std::string& className,
                   const char* kind)
{
    CheckDeclarationNotEmpty(decl, kind, className);
    // Compares the object, not just the name: an inherited declaration, or another one with the
    // same name, is refused as not declared here.
    if (list.Find(decl->GetName()) != decl) {
        throw Error(TKSVStatusCode::kNotFound,
                    "class " + className + " does not declare that " + kind + " " + decl->GetName());
    }
}

void RemoveWeak(std::vector<boost::weak_ptr<ICIMClass>>& list, const ICIMClass* item)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [item](const boost::weak_ptr<ICIMClass>& entry) {
                                  // The lock gives one answer to both questions, whether the entry
                                  // has expired and which class it is. With a null item, as
                                  // AddWeak passes it, no live entry can match and only the
                                  // expired ones go.
                                  const boost::shared_ptr<ICIMClass> live = entry.lock();
                                  return !live || live.get() == item;
                              }),
               list.end());
}

// Adds a weak entry once. Entries are told apart by their control block,
// which needs no lock; expired ones are dropped only before the list would
// grow, so that a class with many subclasses is not swept at every add.
void AddWeak(std::vector<boost::weak_ptr<ICIMClass>>& list, const boost::shared_ptr<ICIMClass>& item)
{
    for (const auto& entry : list) {
        if (!entry.owner_before(item) && !item.owner_before(entry)) {
            return;
        }
    }
    // With room for 8 entries, all used and 3 of them expired, the sweep leaves 5 and the push
    // below needs no new memory. If none has expired, the list grows as a vector does, and the
    // next sweep waits until that room is used up as well.
    if (list.size() == list.capacity()) {
        RemoveWeak(list, nullptr);
    }
    list.push_back(item);
}

std::vector<boost::shared_ptr<ICIMClass>> Lock(const std::vector<boost::weak_ptr<ICIMClass>>& list)
{
    // The result holds shared pointers, so each class stays alive while the caller walks it, and
    // it is a copy, so a callback may add or remove entries of the original list during the walk.
    std::vector<boost::shared_ptr<ICIMClass>> live;
    for (const auto& entry : list) {
        if (const boost::shared_ptr<ICIMClass> cimClass = entry.lock()) {
            live.push_back(cimClass);
        }
    }
    return live;
}

bool HasTrueQualifier(const ICIMPropertyDecl& decl, const std::string& name)
{
    return TMemoryQualifier::IsTrue(decl.GetQualifier(name, TContextMap()));
}

bool IsReference(const ICIMPropertyDecl& decl)
{
    // A declaration's type is read from its default value, here and wherever this class compares
    // types.
    return decl.GetDefaultValue().GetType() == TCIMValue::TCIMType::kReference;
}

// A name's place in the merged declarations: the class nearest the root that
// declares it (counted from the root), then its place in that class.
struct TMergedPlace {
    // Counted from the root, against the direction of a chain: in {C, B, A}, A is 0 and C is 2.
    std::size_t fClass;
    std::size_t fIndex;
    // The declaration nearest to the class, which need not come from the class that fClass counts:
    // the place is set by the first declaration of the name, the content by the last override.
    boost::shared_ptr<ICIMPropertyDecl> fDecl;

    bool operator<(const TMergedPlace& other) const
    {
        return fClass != other.fClass ? fClass < other.fClass : fIndex < other.fIndex;
    }
};

} // namespace

// ---- Creation and validity

TMemoryClass::TMemoryClass(boost::shared_ptr<TMemoryNamespace> cimNamespace, const std::string& name,
                           TMemoryClassPtr superClass, bool pseudoRoot)
    : fNamespace(cimNamespace), fName(name), fSuperClass(superClass), fPseudoRoot(pseudoRoot), fInNamespace(pseudoRoot),
      fCollected(false)
{
}

// The class returned is detached: its superclass does not list it and the namespace does not find
// it until AddToNamespace. An empty superClass makes a top class; an empty namespace is refused.
boost::shared_ptr<TMemoryClass> TMemoryClass::Create(boost::shared_ptr<TMemoryNamespace> cimNamespace,
                                                     const std::string& name,
                                                     boost::shared_ptr<TMemoryClass> superClass)
{
    CheckNotEmpty(cimNamespace, "the namespace of class", name);
    return TMemoryClassPtr(new TMemoryClass(cimNamespace, name, superClass, false));
}

// The pseudo root counts as being in the namespace from the start and has no superclass.
// RefuseOnRoot keeps it from being declared on, given instances, added or removed.
boost::shared_ptr<TMemoryClass> TMemoryClass::CreateRoot(boost::shared_ptr<TMemoryNamespace> cimNamespace)
{
    return TMemoryClassPtr(new TMemoryClass(cimNamespace, kRootName, TMemoryClassPtr(), true));
}

// Checks what this class declares itself and leaves the superclasses to their own call. The first
// part that throws ends the check.
void TMemoryClass::Validate(TContextMap context) const
{
    if (fName.empty()) {
        throw Error(TKSVStatusCode::kInvalidParameter, "class without a name");
    }
    for (const auto& qualifier : fQualifiers.Items()) {
        qualifier->Validate(context);
    }
    for (const auto& decl : fPropertyDecls.Items()) {
        decl->Validate(context);
    }
    for (const auto& decl : fMethodDecls.Items()) {
        decl->Validate(context);
    }
}

// The namespace is held weakly, so a class that someone still holds can outlive it. Operations
// that cannot work without it come through here and throw; RegisterAssociation and
// UnregisterAssociation lock it themselves and return quietly instead.
boost::shared_ptr<TMemoryNamespace> TMemoryClass::LockNamespace() const
{
    const boost::shared_ptr<TMemoryNamespace> cimNamespace = fNamespace.lock();
    if (!cimNamespace) {
        throw Error(TKSVStatusCode::kNotFound, "the namespace of class " + fName + " no longer exists");
    }
    return cimNamespace;
}

// The object, when given, is joined to the operation: "invoke" with "Start" reads "cannot invoke
// Start on <root>, which is not a class".
void TMemoryClass::RefuseOnRoot(const char* operation, const std::string& object) const
{
    if (fPseudoRoot) {
        const std::string what = object.empty() ? std::string(operation) : operation + (" " + object);
        throw Error(TKSVStatusCode::kNotSupported, "cannot " + what + " on " + fName + ", which is not a class");
    }
}

// A class without a superclass is listed under the pseudo root, so that enumerating the root's
// subclasses reaches the top classes. Its own fSuperClass stays null, which keeps the pseudo root
// out of Chain and of all lookups along it.
boost::shared_ptr<TMemoryClass> TMemoryClass::Parent(const TMemoryNamespace& cimNamespace) const
{
    return fSuperClass ? fSuperClass : cimNamespace.GetRootClass();
}

// The class itself comes first and its topmost superclass last; the other helpers rely on that
// order. The plain pointers stay good while this class lives, since each class holds its
// superclass by a shared pointer.
std::vector<const TMemoryClass*> TMemoryClass::Chain() const
{
    std::vector<const TMemoryClass*> chain;
    for (const TMemoryClass* cimClass = this; cimClass != nullptr; cimClass = cimClass->fSuperClass.get()) {
        chain.push_back(cimClass);
    }
    return chain;
}

// ---- Place in the namespace

void TMemoryClass::AddToNamespace(TContextMap)
{
    RefuseOnRoot("add to the namespace");
    const boost::shared_ptr<TMemoryNamespace> cimNamespace = LockNamespace();
    // The flag catches this object being added twice, the search another object that has taken the
    // name.
    if (fInNamespace || cimNamespace->FindClass(fName)) {
        throw Error(TKSVStatusCode::kAlreadyExists, "the namespace has a class " + fName + " already");
    }
    // The very same object must be registered, not just a class of that name. Otherwise this class
    // would inherit from one object while the namespace hands out another.
    if (fSuperClass && cimNamespace->FindClass(fSuperClass->fName) != fSuperClass) {
        throw Error(TKSVStatusCode::kInvalidSuperClass,
                    "superclass " + fSuperClass->fName + " of " + fName + " is no longer in the namespace");
    }
    // The refusals are all above this line, so a class that is turned down leaves the namespace
    // and the parent as they were.
    ShareWithOrigins();
    const TMemoryClassPtr self = shared_from_this();
    // Inserted before RegisterAssociation runs, so that an association with a reference to its own
    // class finds itself by name.
    cimNamespace->InsertClass(self);
    Parent(*cimNamespace)->AddChildClass(self);
    // Must be set before the next call, because RegisterAssociation does nothing for a class
    // outside the namespace.
    fInNamespace = true;
    RegisterAssociation();
    // Associations can arrive before the classes they refer to. If A refers to B and B is not
    // there yet, A waits in the namespace under the name "B"; adding B takes it from there into
    // B's own list. An association that has died meanwhile is passed over.
    for (const auto& waiting : cimNamespace->TakePendingAssociations(fName)) {
        if (const boost::shared_ptr<ICIMClass> association = waiting.lock()) {
            AddAssociationClass(association);
        }
    }
}

void TMemoryClass::RemoveFromNamespace(TContextMap)
{
    RefuseOnRoot("remove from the namespace");
    const boost::shared_ptr<TMemoryNamespace> cimNamespace = LockNamespace();
    if (!fInNamespace) {
        throw Error(TKSVStatusCode::kNotFound, "class " + fName + " is not in the namespace");
    }
    // Only living subclasses count; a weak entry whose class is gone does not hold this one back.
    if (!LiveChildren().empty() || !fInstances.empty()) {
        throw Error(TKSVStatusCode::kHasChildren, "class " + fName + " has subclasses or instances");
    }
    // Done before the loop below, while this class can still be found by name. An association that
    // refers to itself thereby leaves its own fAssociations and is not parked as waiting for
    // itself.
    UnregisterAssociation();
    // Associations that refer to this class find it again when it comes back.
    for (const auto& association : Lock(fAssociations)) {
        cimNamespace->AddPendingAssociation(fName, association);
    }
    fAssociations.clear();
    Parent(*cimNamespace)->RemoveChildClass(shared_from_this());
    cimNamespace->EraseClass(fName);
    // The object itself stays whole, so it can be added again; TLoadJournal relies on the pair of
    // operations to take back an added class.
    fInNamespace = false;
}

// Replaces the class's own declarations with those of source and leaves its name, superclass,
// subclasses and instances alone. The source may be another implementation of the interface, so
// names are compared first; only a source of this model over the identical superclass object takes
// the short way. TLoadJournal uses this method both to make a change and to take it back.
void TMemoryClass::ModifyClass(boost::shared_ptr<ICIMClass> source, TContextMap)
{
    RefuseOnRoot("modify");
    CheckNotEmpty(source, "the source of a change of class", fName);
    if (source.get() == this) {
        return;
    }
    if (source->GetName(TContextMap()) != fName) {
        throw Error(TKSVStatusCode::kInvalidParameter,
                    "class " + fName + " cannot take the declarations of class " + source->GetName(TContextMap()));
    }
    const boost::shared_ptr<ICIMClass> sourceSuper = source->GetSuperClass(TContextMap());
    // Superclasses are compared by name, with an empty name for none, because a source from
    // elsewhere may have its own superclass object. Two top classes compare as equal here.
    const std::string sourceSuperName = sourceSuper ? sourceSuper->GetName(TContextMap()) : std::string();
    if (sourceSuperName != (fSuperClass ? fSuperClass->fName : std::string())) {
        throw Error(TKSVStatusCode::kInvalidSuperClass, "a change of class " + fName + " cannot change its superclass");
    }
    // A class of this model over the very same superclass (what a loader
    // builds to change a class) hands its own lists over as they are: the
    // merged view comes out the same without merging its whole chain. The
    // same class loaded again changes nothing, and nothing registered over
    // the subclasses is undone and redone.
    const TMemoryClass* memory = dynamic_cast<const TMemoryClass*>(source.get());
    if (memory != nullptr && memory->fSuperClass == fSuperClass) {
        if (HasSameDeclarations(*memory)) {
            // Equal lists here say nothing about the superclasses: a static value set for an
            // inherited property may have lost its declaration through a change made further up.
            DropStaleStaticValues();
        } else {
            ChangeDeclarations([this, memory]() { TakeOwnDeclarations(*memory); });
        }
        return;
    }
    ChangeDeclarations([this, &source, &sourceSuper]() { TakeDeclarations(*source, sourceSuper.get()); });
}

// The lists are replaced, not merged, so a declaration that source lacks is gone afterwards. The
// two calls at the end read the new lists and must follow the assignments.
void TMemoryClass::TakeOwnDeclarations(const TMemoryClass& source)
{
    fQualifiers = source.fQualifiers;
    fPropertyDecls = source.fPropertyDecls;
    fMethodDecls = source.fMethodDecls;
    ShareWithOrigins();
    DropStaleStaticValues();
}

// Compares own lists only and says nothing about superclasses, so both callers, ModifyClass and
// the load journal, check that the superclass is the same object before they rely on the answer.
bool TMemoryClass::HasSameDeclarations(const TMemoryClass& other) const
{
    return fQualifiers.IsSameAs(other.fQualifiers, &TMemoryQualifier::AreSame) &&
           fPropertyDecls.IsSameAs(other.fPropertyDecls, &TMemoryPropertyDecl::AreSame) &&
           fMethodDecls.IsSameAs(other.fMethodDecls, &TMemoryMethodDecl::AreSame);
}

void TMemoryClass::SetOrigin(const std::string& file, unsigned long line)
{
    fOriginFile = file;
    fOriginLine = line;
}

// Own declarations only: what the source shares with its superclass is inherited here too.
void TMemoryClass::TakeDeclarations(const ICIMClass& source, const ICIMClass* sourceSuper)
{
    // Everything is gathered in local lists and assigned at the end, so a source that throws while
    // it is enumerated leaves this class with its old declarations.
    TNamedList<ICIMQualifier> qualifiers;
    source.EnumerateQualifiers(
        [&qualifiers](boost::shared_ptr<ICIMQualifier> qualifier) {
            qualifiers.Put(qualifier);
            return true;
        },
        TContextMap());
    TNamedList<ICIMPropertyDecl> properties;
    source.EnumeratePropertyDecls(
        [&](boost::shared_ptr<ICIMPropertyDecl> decl) {
            // The enumeration gives the merged view, so inherited declarations must be sorted out
            // by identity. If the superclass declares Id and Name and the source redeclares Name,
            // Id is the same object in both and is skipped, while Name is a different object and
            // is kept.
            if (!sourceSuper || sourceSuper->GetPropertyDecl(decl->GetName(), TContextMap()) != decl) {
                properties.Put(decl);
            }
            return true;
        },
        TContextMap());
    TNamedList<ICIMMethodDecl> methods;
    source.EnumerateMethodDecls(
        [&](boost::shared_ptr<ICIMMethodDecl> decl) {
            if (!sourceSuper || sourceSuper->GetMethodDecl(decl->GetName(), TContextMap()) != decl) {
                methods.Put(decl);
            }
            return true;
        },
        TContextMap());
    // Nothing above has touched the members yet. Sharing and the check of static values look at
    // the new lists, so they come after these three lines.
    fQualifiers = qualifiers;
    fPropertyDecls = properties;
    fMethodDecls = methods;
    ShareWithOrigins();
    DropStaleStaticValues();
}

// A schema repeats each inherited member in every subclass (PROPAGATED): the
// repeated declaration shares what it holds alike with the one it repeats.
void TMemoryClass::ShareWithOrigins()
{
    if (!fSuperClass) {
        return;
    }
    ShareEachWithOrigin<TMemoryPropertyDecl>(&TMemoryClass::fPropertyDecls);
    ShareEachWithOrigin<TMemoryMethodDecl>(&TMemoryClass::fMethodDecls);
}

// Goes through one of the class's own lists and lets each repeated declaration share with the
// nearest one above it. TDecl is the model's concrete type: declarations of another implementation
// fail the cast and are left as they are, on either side.
template <class TDecl, class T> void TMemoryClass::ShareEachWithOrigin(TNamedList<T> TMemoryClass::*list)
{
    const auto& items = (this->*list).Items();
    // Walked by index because the place is passed on to NearestAbove: a subclass that repeats
    // inherited members often has them at about the same places as its superclass.
    for (std::size_t place = 0; place < items.size(); ++place) {
        TDecl* own = ExactCast<TDecl>(items[place].get());
        // A declaration that shares already is one a loader shared as it read it.
        if (own == nullptr || !own->IsPropagated() || own->IsSharingQualifiers()) {
            continue;
        }
        if (const TDecl* origin = ExactCast<const TDecl>(NearestAbove(own->GetName(), place, list))) {
            own->ShareWith(*origin);
        }
    }
}

// Null when no superclass declares the name, and also when the nearest declaration is of another
// implementation; the search does not go on to one further up. The pointer is not owning and holds
// only while the superclass keeps that declaration.
const TMemoryPropertyDecl* TMemoryClass::InheritedPropertyDecl(const std::string& name, std::size_t place) const
{
    return ExactCast<const TMemoryPropertyDecl>(NearestAbove(name, place, &TMemoryClass::fPropertyDecls));
}

const TMemoryMethodDecl* TMemoryClass::InheritedMethodDecl(const std::string& name, std::size_t place) const
{
    return ExactCast<const TMemoryMethodDecl>(NearestAbove(name, place, &TMemoryClass::fMethodDecls));
}

// Affects speed only, and only for the direct superclass: prefetching changes no state and no
// result, so a caller may leave it out.
void TMemoryClass::PrefetchInherited() const
{
    if (!fSuperClass) {
        return;
    }
    // A declaration spans two lines; its name is in the second.
    for (const auto& decl : fSuperClass->fPropertyDecls.Items()) {
        __builtin_prefetch(decl.get());
        // The next line, where cache lines are 64 bytes long. A prefetch does not fault on an
        // address that cannot be read, so nothing depends on the object reaching that far.
        __builtin_prefetch(reinterpret_cast<const char*>(decl.get()) + 64);
    }
}

// A pipeline over the coming declarations: each step reads only what the
// step before asked for while the last declaration was read, so that no
// step waits for memory.
void TMemoryClass::PrefetchInheritedQualifiers(std::size_t place) const
{
    if (!fSuperClass) {
        return;
    }
    const auto& decls = fSuperClass->fPropertyDecls.Items();
    // A place past the end, or a declaration of another implementation, gives null and its step is
    // skipped, so callers need not know how many declarations the superclass has.
    const auto at = [&decls](std::size_t index) -> const TMemoryPropertyDecl* {
        return index < decls.size() ? ExactCast<const TMemoryPropertyDecl>(decls[index].get()) : nullptr;
    };
    // Called with places 5, 6 and 7 in turn, declaration 7 gets PrefetchQualifiers at the first
    // call, PrefetchQualifierSlots at the second and PrefetchQualifierObjects at the third. The
    // places must therefore be passed in rising order, one by one, for the steps to build on each
    // other.
    if (const TMemoryPropertyDecl* decl = at(place)) {
        decl->PrefetchQualifierObjects();
    }
    if (const TMemoryPropertyDecl* decl = at(place + 1)) {
        decl->PrefetchQualifierSlots();
    }
    if (const TMemoryPropertyDecl* decl = at(place + 2)) {
        decl->PrefetchQualifiers();
    }
}

// Made at the first request and then handed to each declaration this class allocates, so they
// share one text instead of holding a copy each. It can be kept because fName does not change
// after construction.
const boost::shared_ptr<const std::string>& TMemoryClass::OriginName()
{
    if (!fOriginName) {
        fOriginName = TMemoryPropertyDecl::MakeText(fName);
    }
    return fOriginName;
}

// The nearest superclass's declaration of that name, without building the chain.
template <class T>
T* TMemoryClass::NearestAbove(const std::string& name, std::size_t place, TNamedList<T> TMemoryClass::*list) const
{
    // Starts at the superclass, not at this class; otherwise a repeated declaration would find
    // itself as its own origin.
    for (const TMemoryClass* cimClass = fSuperClass.get(); cimClass != nullptr;
         cimClass = cimClass->fSuperClass.get()) {
        if (T* decl = (cimClass->*list).GetNear(place, name)) {
            return decl;
        }
    }
    return nullptr;
}

// Keeps a static value only while the nearest declaration of its name exists, is still static and
// has the same type and array form. If a property turns from a number into a string, its value is
// dropped and GetProperty falls back to the new default.
void TMemoryClass::DropStaleStaticValues()
{
    TNamedList<ICIMProperty> kept;
    for (const auto& property : fStaticValues.Items()) {
        const TPropertyDeclPtr decl = GetPropertyDecl(property->GetName(), TContextMap());
        if (decl && IsStaticName(decl->GetName()) &&
            decl->GetDefaultValue().GetType() == property->GetValue().GetType() &&
            decl->GetDefaultValue().IsArray() == property->GetValue().IsArray()) {
            kept.Add(property);
        }
    }
    fStaticValues = kept;
}

// ---- Identity

const std::string& TMemoryClass::GetName(TContextMap) const
{
    return fName;
}

boost::shared_ptr<ICIMNamespace> TMemoryClass::GetNamespace(TContextMap) const
{
    return LockNamespace();
}

// Asked along the chain, so a subclass of an association is one too, unless the qualifier is
// restricted to the class that carries it. A change to a superclass can therefore alter the answer
// for its subclasses.
bool TMemoryClass::IsAssociation(TContextMap) const
{
    bool propagated = false;
    return TMemoryQualifier::IsTrue(FindQualifier("Association", propagated));
}

// Abstract does not pass to subclasses.
bool TMemoryClass::IsAbstract(TContextMap) const
{
    return TMemoryQualifier::IsTrue(fQualifiers.Find("Abstract"));
}

// True for a real class without a superclass, of which a namespace can hold several; the pseudo
// root itself answers false.
bool TMemoryClass::IsRootClass(TContextMap) const
{
    return !fPseudoRoot && !fSuperClass;
}

bool TMemoryClass::operator==(ICIMClass& other) const
{
    return this == &other;
}

bool TMemoryClass::operator<(ICIMClass& other) const
{
    const std::string& otherName = other.GetName(TContextMap());
    if (fName != otherName) {
        return fName < otherName;
    }
    // Two objects can carry the same name, for example a class and a detached copy of it, so the
    // address decides between them. std::less orders unrelated pointers consistently, which the
    // built-in operator does not promise.
    return std::less<const void*>()(this, &other);
}

// Assigning through the interface changes nothing; declarations are taken over by ModifyClass,
// which checks the name and the superclass first.
ICIMClass& TMemoryClass::operator=(const ICIMClass&)
{
    return *this;
}

// ---- Hierarchy

boost::shared_ptr<ICIMClass> TMemoryClass::GetSuperClass(TContextMap) const
{
    return fSuperClass;
}

std::vector<boost::shared_ptr<ICIMClass>> TMemoryClass::LiveChildren() const
{
    return Lock(fChildren);
}

void TMemoryClass::EnumerateSubClasses(const TClassCallback& callback, bool deep, TContextMap context)
{
    VisitSubClasses(callback, deep, context);
}

// Depth first, each class before its subclasses.
bool TMemoryClass::VisitSubClasses(const TClassCallback& callback, bool deep, const TContextMap& context)
{
    // Walks a copy of the live children, so the callback may add or remove subclasses without
    // disturbing the loop.
    for (const auto& child : LiveChildren()) {
        if (!callback(child)) {
            return false;
        }
        if (!deep) {
            continue;
        }
        // EnumerateSubClasses returns nothing, so the lambda notes here that the callback wanted
        // to stop. Without the flag, a stop deep in one branch would end that branch only and the
        // walk would go on with the next child.
        bool goOn = true;
        child->EnumerateSubClasses(
            [&](boost::shared_ptr<ICIMClass> below) {
                goOn = callback(below);
                return goOn;
            },
            true, context);
        if (!goOn) {
            return false;
        }
    }
    return true;
}

bool TMemoryClass::IsSubclassOf(boost::shared_ptr<const ICIMClass> other, TContextMap) const
{
    // The pseudo root is below nothing, so this must be tested before its name is matched against
    // other.
    if (!other || fPseudoRoot) {
        return false;
    }
    const std::string& otherName = other->GetName(TContextMap());
    if (otherName == kRootName) {
        return true;
    }
    // Starts at the superclass, so a class is not a subclass of itself; IsSameOrSubclassOf is the
    // variant that includes it. Classes are matched by name, which lets other be of another
    // implementation.
    for (const TMemoryClass* super = fSuperClass.get(); super != nullptr; super = super->fSuperClass.get()) {
        if (super->fName == otherName) {
            return true;
        }
    }
    return false;
}

bool TMemoryClass::IsSameOrSubclassOf(const std::string& className) const
{
    for (const TMemoryClass* cimClass : Chain()) {
        if (cimClass->fName == className) {
            return true;
        }
    }
    return false;
}

// The child is held weakly because it holds this class by a shared pointer; two shared pointers
// would keep both alive for good. Adding a child that is listed already changes nothing.
void TMemoryClass::AddChildClass(boost::shared_ptr<ICIMClass> child)
{
    CheckNotEmpty(child, "a subclass of", fName);
    AddWeak(fChildren, child);
}

void TMemoryClass::RemoveChildClass(boost::shared_ptr<ICIMClass> child)
{
    RemoveWeak(fChildren, child.get());
}

// ---- Associations

// The references among CollectPropertyDecls(), in its order, without merging
// every declaration of the chain: only a name that some class declares as a
// reference can end as one.
std::vector<TMemoryClass::TPropertyDeclPtr> TMemoryClass::ReferenceDecls() const
{
    const std::vector<const TMemoryClass*> chain = Chain();
    std::vector<TMergedPlace> places;
    for (const TMemoryClass* cimClass : chain) {
        for (const auto& decl : cimClass->fPropertyDecls.Items()) {
            if (!IsReference(*decl)) {
                continue;
            }
            const std::string& name = decl->GetName();
            const bool seen = std::any_of(places.begin(), places.end(), [&name](const TMergedPlace& place) {
                return TNoCase::Equal(place.fDecl->GetName(), name);
            });
            if (seen) {
                continue;
            }
            // The place is filled in below; the declaration is the nearest one, which decides
            // whether the name still is a reference. It cannot be empty, since a class of this
            // very chain declares the name.
            TMergedPlace place{0, 0, FindNearest(chain, name, &TMemoryClass::fPropertyDecls)};
            // Searches from the far end of the chain for the first class that declares the name.
            // For {C, B, A} with the name in C and B, i = 2 finds nothing in A and i = 1 finds it
            // in B, so fClass becomes 3 - 1 - 1 = 1.
            for (std::size_t i = chain.size(); i-- > 0;) {
                place.fIndex = chain[i]->fPropertyDecls.IndexOf(name);
                if (place.fIndex != TNamedList<ICIMPropertyDecl>::kNone) {
                    place.fClass = chain.size() - 1 - i;
                    break;
                }
            }
            // A class further up may declare a reference that a nearer class overrides with
            // another type; such a name is left out.
            if (IsReference(*place.fDecl)) {
                places.push_back(place);
            }
        }
    }
    // No two entries compare as equal, because two different names cannot share both class and
    // index, so the result does not depend on the sort being stable.
    std::sort(places.begin(), places.end());
    std::vector<TPropertyDeclPtr> references;
    references.reserve(places.size());
    for (const TMergedPlace& place : places) {
        references.push_back(place.fDecl);
    }
    return references;
}

// The associations that refer to this class or to one of its superclasses.
std::vector<boost::shared_ptr<TMemoryClass>> TMemoryClass::AssociationsOfChain() const
{
    std::vector<TMemoryClassPtr> associations;
    // An association can be in several lists of one chain. With one reference to a class and
    // another to its superclass it is registered with both, and is returned once, at its first
    // place.
    std::set<const ICIMClass*> seen;
    for (const TMemoryClass* cimClass : Chain()) {
        for (const auto& association : Lock(cimClass->fAssociations)) {
            // The callers go on to use members that only this model's class has, such as
            // ReferenceDecls, so associations of another implementation are left out.
            const TMemoryClassPtr memoryAssociation = boost::dynamic_pointer_cast<TMemoryClass>(association);
            if (memoryAssociation && seen.insert(association.get()).second) {
                associations.push_back(memoryAssociation);
            }
        }
    }
    return associations;
}

// True when a reference of the association (named role, if one is given)
// points at this class or a superclass of it.
bool TMemoryClass::HasRoleTowards(const TMemoryClass& association, const std::string& role) const
{
    for (const auto& reference : association.ReferenceDecls()) {
        if (IsNearEnd(*reference, role)) {
            return true;
        }
    }
    return false;
}

// This object is the class being asked about, and reference belongs to an association. An empty
// role accepts any reference; otherwise the names are compared without regard to case.
bool TMemoryClass::IsNearEnd(const ICIMPropertyDecl& reference, const std::string& role) const
{
    if (!role.empty() && !TNoCase::Equal(reference.GetName(), role)) {
        return false;
    }
    const std::string& target = reference.GetReferenceClass();
    // A reference that names no class may point at anything, so it counts as pointing here.
    // FarEnds, in contrast, skips such a reference as a far end, because it names no class to
    // return.
    return target.empty() || IsSameOrSubclassOf(target);
}

void TMemoryClass::EnumerateAssociatedClasses(const TClassCallback& callback, const std::string& assocClass,
                                              const std::string& resultClass, const std::string& role,
                                              const std::string& resultRole, TContextMap)
{
    // The list is complete before the first callback, so a callback that changes classes or
    // associations does not affect the walk.
    const std::vector<TMemoryClassPtr> associated = AssociatedClasses(assocClass, resultClass, role, resultRole);
    Report(associated, callback);
}

std::vector<boost::shared_ptr<TMemoryClass>> TMemoryClass::AssociatedClasses(const std::string& assocClass,
                                                                             const std::string& resultClass,
                                                                             const std::string& role,
                                                                             const std::string& resultRole) const
{
    const boost::shared_ptr<TMemoryNamespace> cimNamespace = LockNamespace();
    std::vector<TMemoryClassPtr> found;
    std::set<std::string> seen;
    for (const auto& association : AssociationsOfChain()) {
        if (!assocClass.empty() && !association->IsSameOrSubclassOf(assocClass)) {
            continue;
        }
        for (const std::string& name : association->FarEnds(*this, role, resultRole)) {
            // An association may refer to a class that is not in the namespace at the moment; the
            // search then gives null and that end is skipped.
            const TMemoryClassPtr target = cimNamespace->FindClass(name);
            if (target && (resultClass.empty() || target->IsSameOrSubclassOf(resultClass)) &&
                seen.insert(name).second) {
                found.push_back(target);
            }
        }
    }
    return found;
}

// The classes at the other ends of this association, seen from a class
// that plays the role (any role when empty) in it.
std::vector<std::string> TMemoryClass::FarEnds(const TMemoryClass& from, const std::string& role,
                                               const std::string& resultRole) const
{
    const std::vector<TPropertyDeclPtr> references = ReferenceDecls();
    std::vector<std::string> ends;
    for (const auto& near : references) {
        if (!from.IsNearEnd(*near, role)) {
            continue;
        }
        // Each matching reference is paired with every other one. If both references of an
        // association point at class A, then seen from A each is near once and far once, and the
        // result is A twice; AssociatedClasses reduces that to one. The test far != near keeps a
        // reference from being its own other end.
        for (const auto& far : references) {
            if (far != near && (resultRole.empty() || TNoCase::Equal(far->GetName(), resultRole)) &&
                !far->GetReferenceClass().empty()) {
                ends.push_back(far->GetReferenceClass());
            }
        }
    }
    return ends;
}

void TMemoryClass::EnumerateAssociationClasses(const TClassCallback& callback, const std::string& resultClass,
                                               const std::string& role, TContextMap)
{
    std::vector<TMemoryClassPtr> matching;
    for (const auto& association : AssociationsOfChain()) {
        // Here resultClass limits the association itself, whereas in AssociatedClasses it limits
        // the class at the far end.
        if ((resultClass.empty() || association->IsSameOrSubclassOf(resultClass)) &&
            HasRoleTowards(*association, role)) {
            matching.push_back(association);
        }
    }
    Report(matching, callback);
}

void TMemoryClass::AddAssociationClass(boost::shared_ptr<ICIMClass> association)
{
    CheckNotEmpty(association, "an association of", fName);
    AddWeak(fAssociations, association);
}

void TMemoryClass::RemoveAssociationClass(boost::shared_ptr<ICIMClass> association)
{
    RemoveWeak(fAssociations, association.get());
}

// Enters this class, if it is an association, into the list of each class its references name,
// inherited references included. UnregisterAssociation must have run before this is called again,
// or the targets would be noted twice.
void TMemoryClass::RegisterAssociation()
{
    // Without its namespace a class has nothing to register with.
    const boost::shared_ptr<TMemoryNamespace> cimNamespace = fNamespace.lock();
    if (!cimNamespace || !fInNamespace || fPseudoRoot || !IsAssociation(TContextMap())) {
        return;
    }
    const TMemoryClassPtr self = shared_from_this();
    std::set<std::string> targets;
    for (const auto& reference : ReferenceDecls()) {
        const std::string& target = reference->GetReferenceClass();
        // A reference without a class has nowhere to be registered, and two references to the same
        // class need only one entry.
        if (target.empty() || !targets.insert(target).second) {
            continue;
        }
        // Noted so that the entries can be withdrawn later from these names, even when the
        // declarations have changed by then.
        fAssociationTargets.push_back(target);
        const TMemoryClassPtr targetClass = cimNamespace->FindClass(target);
        if (targetClass) {
            targetClass->AddAssociationClass(self);
        } else {
            cimNamespace->AddPendingAssociation(target, self);
        }
    }
}

void TMemoryClass::UnregisterAssociation()
{
    std::vector<std::string> targets;
    // The swap empties the member at once, so a second call finds nothing to do, and the list is
    // cleared even when the namespace has gone.
    targets.swap(fAssociationTargets);
    const boost::shared_ptr<TMemoryNamespace> cimNamespace = fNamespace.lock();
    if (!cimNamespace) {
        return;
    }
    for (const std::string& target : targets) {
        if (const TMemoryClassPtr targetClass = cimNamespace->FindClass(target)) {
            targetClass->RemoveAssociationClass(shared_from_this());
        }
        // Both places are cleared for every target, because the class referred to may have come or
        // gone since the registration, and with it the entry moved between its list and the
        // waiting ones.
        cimNamespace->RemovePendingAssociation(target, this);
    }
}

// Visits this class before those below it. A child of another implementation is passed over
// together with everything under it.
void TMemoryClass::ForSubtree(const boost::function<void(TMemoryClass&)>& action)
{
    action(*this);
    for (const auto& child : LiveChildren()) {
        if (const TMemoryClassPtr memoryChild = boost::dynamic_pointer_cast<TMemoryClass>(child)) {
            memoryChild->ForSubtree(action);
        }
    }
}

void TMemoryClass::ChangeDeclarations(const boost::function<void()>& change)
{
    // A class being built has nothing registered and no subclass to visit.
    if (!fInNamespace && fChildren.empty() && fAssociationTargets.empty()) {
        change();
        return;
    }
    // The whole subtree is taken because subclasses inherit both the reference properties and,
    // where its flavor allows, the Association qualifier. One new reference in a base association
    // can thus give each of its subclasses another target.
    ForSubtree([](TMemoryClass& cimClass) { cimClass.UnregisterAssociation(); });
    try {
        change();
    } catch (...) {
        // Whatever declarations stand after the failure are registered again; without this a
        // refused change, such as a duplicate property, would leave the subtree's associations
        // unfindable.
        ForSubtree([](TMemoryClass& cimClass) { cimClass.RegisterAssociation(); });
        throw;
    }
    ForSubtree([](TMemoryClass& cimClass) { cimClass.RegisterAssociation(); });
}

// ---- Property declarations and static values

std::vector<boost::shared_ptr<ICIMPropertyDecl>> TMemoryClass::CollectPropertyDecls() const
{
    return Merge(Chain(), &TMemoryClass::fPropertyDecls);
}

// A key stays a key: one class in the chain that marks the name is enough, even if a nearer
// override leaves the mark out. Asking only the nearest declaration, as GetPropertyDecl does,
// would lose such a key.
bool TMemoryClass::IsKeyName(const std::string& name) const
{
    for (const TMemoryClass* cimClass : Chain()) {
        const TPropertyDeclPtr decl = cimClass->fPropertyDecls.Find(name);
        if (decl && decl->IsKey()) {
            return true;
        }
    }
    return false;
}

// As with keys, the mark may come from any declaration of the name along the chain, not only from
// the nearest.
bool TMemoryClass::IsStaticName(const std::string& name) const
{
    for (const TMemoryClass* cimClass : Chain()) {
        const TPropertyDeclPtr decl = cimClass->fPropertyDecls.Find(name);
        if (decl && HasTrueQualifier(*decl, "Static")) {
            return true;
        }
    }
    return false;
}

// Keys come in merged order, those of the topmost class first. The callback gets a pointer to the
// name inside the declaration, which is sure to hold only during the call.
void TMemoryClass::EnumerateKeyNames(const boost::function<bool(const std::string*)>& callback, TContextMap) const
{
    for (const auto& decl : CollectPropertyDecls()) {
        if (IsKeyName(decl->GetName()) && !callback(&decl->GetName())) {
            return;
        }
    }
}

boost::shared_ptr<ICIMPropertyDecl> TMemoryClass::AllocatePropertyDecl(const std::string& name, const TCIMValue& value,
                                                                       TContextMap)
{
    return AllocateMemoryPropertyDecl(name, value);
}

boost::shared_ptr<TMemoryPropertyDecl> TMemoryClass::AllocateMemoryPropertyDecl(const std::string& name,
                                                                                const TCIMValue& value)
{
    RefuseOnRoot("declare a property");
    const boost::shared_ptr<TMemoryPropertyDecl> decl = boost::make_shared<TMemoryPropertyDecl>(name, value);
    decl->SetClassOrigin(OriginName());
    // Can throw when the class has the name already; the new declaration is then released and the
    // class stays unchanged.
    AddPropertyDecl(decl);
    return decl;
}

boost::shared_ptr<ICIMPropertyDecl> TMemoryClass::GetPropertyDecl(const std::string& name, TContextMap) const
{
    return FindNearest(Chain(), name, &TMemoryClass::fPropertyDecls);
}

void TMemoryClass::EnumeratePropertyDecls(const boost::function<bool(boost::shared_ptr<ICIMPropertyDecl>)>& callback,
                                          TContextMap) const
{
    Report(CollectPropertyDecls(), callback);
}

void TMemoryClass::AddPropertyDecl(boost::shared_ptr<ICIMPropertyDecl> decl)
{
    RefuseOnRoot("declare a property");
    // The new property may be a reference of an association, so the registrations of this class
    // and its subclasses are renewed around the change.
    ChangeDeclarations([this, &decl]() { AddDeclaration(fPropertyDecls, decl, fName, "property"); });
}

void TMemoryClass::RemovePropertyDecl(boost::shared_ptr<ICIMPropertyDecl> decl)
{
    CheckDeclared(fPropertyDecls, decl, fName, "property");
    ChangeDeclarations([this, &decl]() {
        // The declaration is passed by value, so it outlives its removal from the list and its
        // name can still be read on the next line.
        fPropertyDecls.Remove(decl->GetName());
        // A value left behind could show up again under an inherited property, or a later one, of
        // the same name.
        fStaticValues.Remove(decl->GetName());
    });
}

// Answers for static properties only; for any other name, declared or not, the result is an empty
// pointer.
boost::shared_ptr<ICIMProperty> TMemoryClass::GetProperty(const std::string& name, TContextMap)
{
    if (!IsStaticName(name)) {
        return boost::shared_ptr<ICIMProperty>();
    }
    // Only this class's own values are searched. A value set on a superclass is not seen here; the
    // subclass answers with the default until it is given a value itself.
    if (const boost::shared_ptr<ICIMProperty> value = fStaticValues.Find(name)) {
        return value;
    }
    const TPropertyDeclPtr decl = GetPropertyDecl(name, TContextMap());
    // A fresh object made from the default and not stored, so later changes to it do not reach the
    // class; SetPropertyValue is the way to set a value. The declaration exists, because
    // IsStaticName has found one along the same chain.
    return boost::shared_ptr<ICIMProperty>(
        new TMemoryProperty(decl->GetName(), decl->GetDefaultValue(), decl->GetDefaultValue()));
}

void TMemoryClass::SetPropertyValue(const std::string& name, const TCIMValue& value, TContextMap)
{
    RefuseOnRoot("set a property");
    // Looked up before the test for static, so that an unknown name is reported as not found
    // rather than as not static.
    const TPropertyDeclPtr decl = GetPropertyDecl(name, TContextMap());
    if (!decl) {
        throw Error(TKSVStatusCode::kNotFound, "class " + fName + " has no property " + name);
    }
    if (!IsStaticName(name)) {
        throw Error(TKSVStatusCode::kInvalidParameter,
                    "property " + decl->GetName() + " of " + fName + " is not static; set it on an instance");
    }
    // Stored with the class the call was made on, even if a superclass declares the property, and
    // under the declaration's spelling of the name. An earlier value is replaced.
    fStaticValues.Put(
        boost::shared_ptr<ICIMProperty>(new TMemoryProperty(decl->GetName(), decl->GetDefaultValue(), value)));
}

void TMemoryClass::EnumerateStaticProperties(const boost::function<bool(boost::shared_ptr<ICIMProperty>)>& callback,
                                             TContextMap context)
{
    for (const auto& decl : CollectPropertyDecls()) {
        if (IsStaticName(decl->GetName()) && !callback(GetProperty(decl->GetName(), context))) {
            return;
        }
    }
}

// ---- Instances

boost::shared_ptr<ICIMInstance> TMemoryClass::AllocateInstance(TContextMap context)
{
    RefuseOnRoot("make an instance");
    if (IsAbstract(context)) {
        throw Error(TKSVStatusCode::kNotSupported, "class " + fName + " is abstract and has no instances");
    }
    // The instance knows its class, but the class does not list it until AddInstance, by which
    // time its keys must have values.
    return boost::shared_ptr<ICIMInstance>(new TMemoryInstance(shared_from_this()));
}

void TMemoryClass::EnumerateInstances(const boost::function<bool(boost::shared_ptr<ICIMInstance>)>& callback, bool deep,
                                      TContextMap context)
{
    VisitInstances(callback, deep, context);
}

bool TMemoryClass::VisitInstances(const boost::function<bool(boost::shared_ptr<ICIMInstance>)>& callback, bool deep,
                                  const TContextMap& context)
{
    // A copy, so that the callback may add or remove instances of this class while they are being
    // reported. The class's own instances come first, then, if deep, those of each subclass in
    // turn.
    const TInstanceList instances(fInstances);
    if (!Report(instances, callback)) {
        return false;
    }
    if (!deep) {
        return true;
    }
    for (const auto& child : LiveChildren()) {
        bool goOn = true;
        child->EnumerateInstances(
            [&](boost::shared_ptr<ICIMInstance> instance) {
                goOn = callback(instance);
                return goOn;
            },
            true, context);
        if (!goOn) {
            return false;
        }
    }
    return true;
}

// Two spellings of one path must give one key, so the class name and the key names are lowered
// while the values keep their case: Disk.Id="A1" and disk.ID="A1" meet in one entry, Disk.Id="a1"
// has another.
std::string TMemoryClass::PathKey(const TCIMReference& path) const
{
    TCIMReference folded(TNoCase::Lower(path.GetClassName()));
    for (const auto& binding : path.GetKeyBindings()) {
        folded.AddKeyBinding(TNoCase::Lower(binding.first), KeyValue(binding.first, binding.second));
    }
    return folded.ToString();
}

// A path typed as text cannot tell a reference from a string: a quoted path
// given for a reference key is taken as the reference it names.
TCIMValue TMemoryClass::KeyValue(const std::string& name, const TCIMValue& value) const
{
    // Only a single string with a value can be a quoted path; anything else is a key value
    // already.
    if (value.GetType() != TCIMValue::TCIMType::kString || value.IsArray() || value.IsNull()) {
        return value;
    }
    const boost::shared_ptr<ICIMPropertyDecl> decl = GetPropertyDecl(name, TContextMap());
    if (!decl || decl->GetDefaultValue().GetType() != TCIMValue::TCIMType::kReference) {
        return value;
    }
    try {
        return TCIMValue::FromPath(TCIMReference::Parse(value.ToString()));
    } catch (const TKSVException&) {
        // No path: it names no instance, and stays as it is.
        return value;
    }
}

void TMemoryClass::CheckKeys(const TCIMReference& path) const
{
    // The class name in a path is matched without regard to case, as PathKey folds it too.
    if (!TNoCase::Equal(path.GetClassName(), fName)) {
        throw Error(TKSVStatusCode::kInvalidParameter, "the path " + path.ToString() + " does not name class " + fName);
    }
    // The callback keeps answering true, so each key is examined until one throws. Inherited keys
    // are included, since the names come from the merged declarations.
    EnumerateKeyNames(
        [&](const std::string* name) {
            const TCIMValue* value = path.GetKeyValue(*name);
            // A key marked Propagated comes from the scoping instance, which
            // the object manager supplies; instance files leave it out.
            if ((value == nullptr || value->IsNull()) &&
                !GetPropertyDecl(*name, TContextMap())->GetQualifier("Propagated", TContextMap())) {
                throw Error(TKSVStatusCode::kInvalidParameter,
                            "instance " + path.ToString() + " of " + fName + " has no value for its key " + *name);
            }
            return true;
        },
        TContextMap());
}

void TMemoryClass::AddInstance(boost::shared_ptr<ICIMInstance> instance)
{
    RefuseOnRoot("add an instance");
    CheckNotEmpty(instance, "an instance of", fName);
    // Tests for the same object, so an instance of a subclass is refused too; it belongs to the
    // subclass and is reached from here by a deep enumeration.
    if (instance->GetClass().get() != this) {
        throw Error(TKSVStatusCode::kInvalidParameter,
                    "an instance of " + instance->GetClassName() + " cannot join class " + fName);
    }
    const TCIMReference path = instance->GetPath();
    CheckKeys(path);
    const std::string key = PathKey(path);
    // An instance with the same path is replaced where it stands: it keeps its position in
    // fInstances, and the index entry stays valid. The load journal uses this to put a replaced
    // instance back.
    const auto found = fInstanceIndex.find(key);
    if (found != fInstanceIndex.end()) {
        *found->second = instance;
        return;
    }
    // The index keeps an iterator into fInstances, so that container must be one whose iterators
    // survive other insertions and removals.
    fInstanceIndex[key] = fInstances.insert(fInstances.end(), instance);
}

void TMemoryClass::RemoveInstance(boost::shared_ptr<ICIMInstance> instance)
{
    CheckNotEmpty(instance, "an instance of", fName);
    const auto found = FindIndexEntry(instance);
    if (found == fInstanceIndex.end()) {
        throw Error(TKSVStatusCode::kNotFound,
                    "class " + fName + " holds no instance " + instance->GetPath().ToString());
    }
    // Erased from the list first, because the position is read from the index entry that the next
    // line removes.
    fInstances.erase(found->second);
    fInstanceIndex.erase(found);
}

// By its path first; an instance whose key values were changed in place is
// still indexed under its old path.
TMemoryClass::TInstanceIndex::iterator TMemoryClass::FindIndexEntry(const boost::shared_ptr<ICIMInstance>& instance)
{
    const auto byPath = fInstanceIndex.find(PathKey(instance->GetPath()));
    // The object itself must match. A different instance that now holds the same path must not be
    // removed in place of this one.
    if (byPath != fInstanceIndex.end() && *byPath->second == instance) {
        return byPath;
    }
    // If an instance was added with Id=1 and its key was then set to 2, the search by path looks
    // under Id=2 and misses it; this walk over all entries finds it under Id=1. It takes time in
    // proportion to the number of instances.
    for (auto entry = fInstanceIndex.begin(); entry != fInstanceIndex.end(); ++entry) {
        if (*entry->second == instance) {
            return entry;
        }
    }
    return fInstanceIndex.end();
}

// Searches this class only, not its subclasses, and gives an empty pointer when no instance has
// the path.
boost::shared_ptr<ICIMInstance> TMemoryClass::FindInstance(const TCIMReference& path) const
{
    const auto found = fInstanceIndex.find(PathKey(path));
    return found == fInstanceIndex.end() ? boost::shared_ptr<ICIMInstance>() : *found->second;
}

// The two are emptied together, since an index entry without its list element would refer to
// something that no longer exists.
void TMemoryClass::ClearInstances()
{
    fInstanceIndex.clear();
    fInstances.clear();
}

// ---- Methods

std::vector<boost::shared_ptr<ICIMMethodDecl>> TMemoryClass::CollectMethodDecls() const
{
    return Merge(Chain(), &TMemoryClass::fMethodDecls);
}

boost::shared_ptr<ICIMMethodDecl> TMemoryClass::AllocateMethodDecl(const std::string& name,
                                                                   TCIMValue::TCIMType returnType, TContextMap)
{
    RefuseOnRoot("declare a method");
    const boost::shared_ptr<TMemoryMethodDecl> decl = boost::make_shared<TMemoryMethodDecl>(name, returnType);
    decl->SetClassOrigin(OriginName());
    AddMethodDecl(decl);
    return decl;
}

boost::shared_ptr<ICIMMethodDecl> TMemoryClass::GetMethodDecl(const std::string& name, TContextMap) const
{
    return FindNearest(Chain(), name, &TMemoryClass::fMethodDecls);
}

void TMemoryClass::EnumerateMethodDecls(const boost::function<bool(boost::shared_ptr<ICIMMethodDecl>)>& callback,
                                        TContextMap) const
{
    Report(CollectMethodDecls(), callback);
}

void TMemoryClass::AddMethodDecl(boost::shared_ptr<ICIMMethodDecl> decl)
{
    RefuseOnRoot("declare a method");
    // Methods have no part in associations, so this list is changed directly, without
    // ChangeDeclarations.
    AddDeclaration(fMethodDecls, decl, fName, "method");
}

void TMemoryClass::RemoveMethodDecl(boost::shared_ptr<ICIMMethodDecl> decl)
{
    CheckDeclared(fMethodDecls, decl, fName, "method");
    fMethodDecls.Remove(decl->GetName());
}

void TMemoryClass::SetMethodHandler(const std::string& name, TMethodHandler handler)
{
    // An empty handler removes the entry rather than storing it, so that FindMethodHandler goes on
    // to a superclass's handler instead of finding one that cannot be called.
    if (handler.empty()) {
        fMethodHandlers.erase(name);
        return;
    }
    fMethodHandlers[name] = handler;
}

// The nearest handler wins, whichever class declares the method, so a subclass can supply its own
// handler for an inherited method. The pointer leads into the class's handler table and holds only
// until that entry is removed.
const TMemoryClass::TMethodHandler* TMemoryClass::FindMethodHandler(const std::string& name) const
{
    for (const TMemoryClass* cimClass : Chain()) {
        const auto found = cimClass->fMethodHandlers.find(name);
        if (found != cimClass->fMethodHandlers.end()) {
            return &found->second;
        }
    }
    return nullptr;
}

// Parameters the method does not declare, or values that do not fit, are refused before the handler runs.
void TMemoryClass::CheckParameters(const ICIMMethodDecl& decl, const TContextMap& parameters) const
{
    // Goes through the parameters passed, not those declared, so a declared parameter that the
    // caller leaves out is not reported.
    for (const auto& entry : parameters) {
        const TPropertyDeclPtr parameter = decl.GetParameter(entry.first, TContextMap());
        if (!parameter) {
            throw Error(TKSVStatusCode::kInvalidParameter,
                        "method " + fName + "." + decl.GetName() + " has no parameter " + entry.first);
        }
        // Called for its check alone: the result is not used, and the handler receives the values
        // as the caller passed them.
        TMemoryTypeCheck::Conform(parameter->GetDefaultValue(), entry.second,
                                  "parameter " + parameter->GetName() + " of " + fName + "." + decl.GetName());
    }
}

TCIMValue TMemoryClass::InvokeMethod(const std::string& name, TContextMap& parameters, TContextMap)
{
    RefuseOnRoot("invoke", name);
    const boost::shared_ptr<ICIMMethodDecl> decl = GetMethodDecl(name, TContextMap());
    if (!decl) {
        throw Error(TKSVStatusCode::kNotFound, "class " + fName + " has no method " + name);
    }
    // Runs before the handler is looked up, so wrong parameters are refused even for a method that
    // has none.
    CheckParameters(*decl, parameters);
    const TCIMValue::ECIMType returnType = decl->GetReturnType();
    const TMethodHandler* handler = FindMethodHandler(name);
    if (handler == nullptr) {
        // A declared method without a handler is no error; it answers with a null of its return
        // type.
        return TCIMValue::Null(returnType);
    }
    const TCIMValue result = (*handler)(parameters);
    // A method declared with the null type sets no type to check against, so its result is passed
    // on as it is. Otherwise the typed null below serves as the pattern the result must fit.
    if (returnType == TCIMValue::TCIMType::kNull) {
        return result;
    }
    return TMemoryTypeCheck::Conform(TCIMValue::Null(returnType), result,
                                     "the result of " + fName + "." + decl->GetName());
}

// ---- Qualifiers

void TMemoryClass::AddQualifier(boost::shared_ptr<ICIMQualifier> qualifier, TContextMap)
{
    RefuseOnRoot("qualify");
    CheckNotEmpty(qualifier, "a qualifier of", fName);
    // The qualifier may be the one that makes this class an association, or stops it from being
    // one, so the registrations of the subtree are renewed around the change. Put replaces a
    // qualifier of the same name.
    ChangeDeclarations([this, &qualifier]() { fQualifiers.Put(qualifier); });
}

boost::shared_ptr<ICIMQualifier> TMemoryClass::AllocateQualifier(boost::shared_ptr<const ICIMQualifierDecl> decl,
                                                                 const TCIMValue& value, TContextMap context) const
{
    CheckNotEmpty(decl, "the declaration of a qualifier of", fName);
    return AllocateQualifier(decl, value, decl->GetFlavor(), context);
}

boost::shared_ptr<ICIMQualifier> TMemoryClass::AllocateQualifier(boost::shared_ptr<const ICIMQualifierDecl> decl,
                                                                 const TCIMValue& value,
                                                                 ICIMQualifierDecl::EFlavor flavor, TContextMap) const
{
    CheckNotEmpty(decl, "the declaration of a qualifier of", fName);
    // Only makes the qualifier, with the flavor given here instead of the declaration's own; the
    // class does not carry it until AddQualifier.
    return TMemoryQualifier::FromDecl(decl, value, flavor);
}

boost::shared_ptr<ICIMQualifier> TMemoryClass::FindQualifier(const std::string& name, bool& propagated) const
{
    propagated = false;
    if (const boost::shared_ptr<ICIMQualifier> own = fQualifiers.Find(name)) {
        // A qualifier in the class's own list can still be a repeated one, so the answer comes
        // from the qualifier itself and not from where it was found.
        propagated = own->IsPropagated();
        return own;
    }
    // The nearest superclass that has the qualifier decides. For C under B under A, with a
    // restricted one on B and one on A that passes to subclasses, C gets none; without B's, C gets
    // A's and propagated becomes true.
    for (const TMemoryClass* super = fSuperClass.get(); super != nullptr; super = super->fSuperClass.get()) {
        const boost::shared_ptr<ICIMQualifier> inherited = super->fQualifiers.Find(name);
        if (!inherited) {
            continue;
        }
        // A restricted qualifier stops here and hides any above it.
        if ((inherited->GetFlavor() & ICIMQualifierDecl::kFlavorToSubclass) == 0) {
            return boost::shared_ptr<ICIMQualifier>();
        }
        propagated = true;
        return inherited;
    }
    return boost::shared_ptr<ICIMQualifier>();
}

boost::shared_ptr<ICIMQualifier> TMemoryClass::GetQualifier(const std::string& name, TContextMap) const
{
    bool propagated = false;
    return FindQualifier(name, propagated);
}

boost::shared_ptr<ICIMQualifier> TMemoryClass::GetQualifier(const std::string& name, bool& propagated,
                                                            TContextMap) const
{
    return FindQualifier(name, propagated);
}

void TMemoryClass::EnumerateQualifiers(const boost::function<bool(boost::shared_ptr<ICIMQualifier>)>& callback,
                                       TContextMap) const
{
    // Reports the class's own qualifiers only, while GetQualifier also finds inherited ones;
    // TakeDeclarations relies on this when it copies a class of this model. The copy lets the
    // callback change the qualifiers during the walk.
    const std::vector<boost::shared_ptr<ICIMQualifier>> qualifiers(fQualifiers.Items());
    Report(qualifiers, callback);
}

} // namespace NQOVKSV20
