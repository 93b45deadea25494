#pragma once

#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "host/ICIMClass.h"
#include "host/ICIMInstance.h"
#include "host/ICIMMethodDecl.h"
#include "host/ICIMProperty.h"
#include "host/ICIMPropertyDecl.h"
#include "host/ICIMQualifier.h"
#include "host/TCIMReference.h"
#include "host/memory/TNamedList.h"
#include "host/memory/TNoCase.h"

namespace NQOVKSV20 {

class TMemoryMethodDecl;
class TMemoryNamespace;
class TMemoryPropertyDecl;

// A class of a TMemoryNamespace. Ownership runs one way to avoid cycles: the
// namespace holds its classes, a class holds its superclass and its
// instances; the children index, the association index and the back
// reference to the namespace are weak.
class TMemoryClass : public ICIMClass, public boost::enable_shared_from_this<TMemoryClass> {
public:
    // Answers an InvokeMethod; may write output parameters into the map.
    typedef boost::function<TCIMValue(TContextMap& parameters)> TMethodHandler;

    // A class not yet in the namespace; superClass is empty for a root class.
    static boost::shared_ptr<TMemoryClass> Create(boost::shared_ptr<TMemoryNamespace> cimNamespace,
                                                  const std::string& name, boost::shared_ptr<TMemoryClass> superClass);
    // The namespace's "<root>": not a class of its own, its subclasses are the root classes.
    static boost::shared_ptr<TMemoryClass> CreateRoot(boost::shared_ptr<TMemoryNamespace> cimNamespace);

    void Validate(TContextMap context) const override;

    void AddToNamespace(TContextMap context) override;
    void RemoveFromNamespace(TContextMap context) override;
    void ModifyClass(boost::shared_ptr<ICIMClass> source, TContextMap context) override;
    const std::string& GetName(TContextMap context) const override;
    // TKSVException kNotFound once the namespace has gone, as for every
    // operation that needs it.
    boost::shared_ptr<ICIMNamespace> GetNamespace(TContextMap context) const override;
    bool IsAssociation(TContextMap context) const override;
    bool IsAbstract(TContextMap context) const override;
    bool IsRootClass(TContextMap context) const override;
    boost::shared_ptr<ICIMClass> GetSuperClass(TContextMap context) const override;
    void EnumerateSubClasses(const TClassCallback& callback, bool deep, TContextMap context) override;
    // By name along the superclass chain, so that a same-named class of
    // another namespace (or a union class) counts; every class of the
    // namespace is a subclass of its "<root>".
    bool IsSubclassOf(boost::shared_ptr<const ICIMClass> other, TContextMap context) const override;
    // Associations are indexed when the class joins the namespace and after
    // each change of its declarations or qualifiers: set a reference's class
    // before that. An association refers to a class and all its subclasses.
    void EnumerateAssociatedClasses(const TClassCallback& callback, const std::string& assocClass,
                                    const std::string& resultClass, const std::string& role,
                                    const std::string& resultRole, TContextMap context) override;
    void EnumerateAssociationClasses(const TClassCallback& callback, const std::string& resultClass,
                                     const std::string& role, TContextMap context) override;
    // Key names of the own and inherited declarations; a key stays a key in
    // a subclass that overrides the property.
    void EnumerateKeyNames(const boost::function<bool(const std::string*)>& callback,
                           TContextMap context) const override;
    boost::shared_ptr<ICIMPropertyDecl> AllocatePropertyDecl(const std::string& name, const TCIMValue& value,
                                                             TContextMap context) override;
    // The same, as the model's own type: for the loader, which reads more of it.
    boost::shared_ptr<TMemoryPropertyDecl> AllocateMemoryPropertyDecl(const std::string& name, const TCIMValue& value);
    boost::shared_ptr<ICIMPropertyDecl> GetPropertyDecl(const std::string& name, TContextMap context) const override;
    void EnumeratePropertyDecls(const boost::function<bool(boost::shared_ptr<ICIMPropertyDecl>)>& callback,
                                TContextMap context) const override;
    boost::shared_ptr<ICIMProperty> GetProperty(const std::string& name, TContextMap context) override;
    void SetPropertyValue(const std::string& name, const TCIMValue& value, TContextMap context) override;
    void EnumerateStaticProperties(const boost::function<bool(boost::shared_ptr<ICIMProperty>)>& callback,
                                   TContextMap context) override;
    // TKSVException kNotSupported for an abstract class.
    boost::shared_ptr<ICIMInstance> AllocateInstance(TContextMap context) override;
    void EnumerateInstances(const boost::function<bool(boost::shared_ptr<ICIMInstance>)>& callback, bool deep,
                            TContextMap context) override;
    boost::shared_ptr<ICIMMethodDecl> AllocateMethodDecl(const std::string& name, TCIMValue::TCIMType returnType,
                                                         TContextMap context) override;
    boost::shared_ptr<ICIMMethodDecl> GetMethodDecl(const std::string& name, TContextMap context) const override;
    void EnumerateMethodDecls(const boost::function<bool(boost::shared_ptr<ICIMMethodDecl>)>& callback,
                              TContextMap context) const override;
    // The method must be declared (own or inherited), else TKSVException
    // kNotFound; every entry of the map must be a declared parameter whose
    // type it fits (kInvalidParameter, kTypeMismatch). Without a handler the
    // answer is a null of the return type.
    TCIMValue InvokeMethod(const std::string& name, TContextMap& parameters, TContextMap context) override;
    bool operator==(ICIMClass& other) const override;
    bool operator<(ICIMClass& other) const override;
    // Classes are identities; assignment changes nothing.
    ICIMClass& operator=(const ICIMClass& other) override;
    bool hasCollected() override { return fCollected; }
    void SetCollected() override { fCollected = true; }

    void AddChildClass(boost::shared_ptr<ICIMClass> child) override;
    void RemoveChildClass(boost::shared_ptr<ICIMClass> child) override;
    // Replaces an instance of the same path. TKSVException kInvalidParameter
    // for an instance of another class or one without all its key values.
    void AddInstance(boost::shared_ptr<ICIMInstance> instance) override;
    void RemoveInstance(boost::shared_ptr<ICIMInstance> instance) override;
    void AddAssociationClass(boost::shared_ptr<ICIMClass> association) override;
    void RemoveAssociationClass(boost::shared_ptr<ICIMClass> association) override;
    // TKSVException kAlreadyExists for a second declaration of one name in this class.
    void AddPropertyDecl(boost::shared_ptr<ICIMPropertyDecl> decl) override;
    void RemovePropertyDecl(boost::shared_ptr<ICIMPropertyDecl> decl) override;
    void AddMethodDecl(boost::shared_ptr<ICIMMethodDecl> decl) override;
    void RemoveMethodDecl(boost::shared_ptr<ICIMMethodDecl> decl) override;

    // Own qualifiers, replaced by name without case.
    void AddQualifier(boost::shared_ptr<ICIMQualifier> qualifier, TContextMap context) override;
    boost::shared_ptr<ICIMQualifier> AllocateQualifier(boost::shared_ptr<const ICIMQualifierDecl> decl,
                                                       const TCIMValue& value, TContextMap context) const override;
    boost::shared_ptr<ICIMQualifier> AllocateQualifier(boost::shared_ptr<const ICIMQualifierDecl> decl,
                                                       const TCIMValue& value, ICIMQualifierDecl::EFlavor flavor,
                                                       TContextMap context) const override;
    // Own qualifier, else one a superclass passes on (flavor ToSubclass).
    boost::shared_ptr<ICIMQualifier> GetQualifier(const std::string& name, TContextMap context) const override;
    // Own qualifiers only.
    void EnumerateQualifiers(const boost::function<bool(boost::shared_ptr<ICIMQualifier>)>& callback,
                             TContextMap context) const override;
    boost::shared_ptr<ICIMQualifier> GetQualifier(const std::string& name, bool& propagated,
                                                  TContextMap context) const override;

    // The nearest superclass's declaration of that name, when it is of this
    // model (what a declaration repeating an inherited one repeats); else
    // null. Place: where this class holds (or will hold) its own of that
    // name, looked at first, as a schema repeats inherited ones in order.
    const TMemoryPropertyDecl* InheritedPropertyDecl(const std::string& name, std::size_t place) const;
    const TMemoryMethodDecl* InheritedMethodDecl(const std::string& name, std::size_t place) const;
    // Asks the cache for the superclass's declarations (all of them), and
    // for the qualifiers of the ones from place on, ahead of a loader reading
    // a subclass that repeats them: they were made long before.
    void PrefetchInherited() const;
    void PrefetchInheritedQualifiers(std::size_t place) const;
    std::size_t GetOwnPropertyCount() const { return fPropertyDecls.Size(); }
    std::size_t GetOwnMethodCount() const { return fMethodDecls.Size(); }

    // Inherited by subclasses that have no handler of their own.
    void SetMethodHandler(const std::string& name, TMethodHandler handler);

    bool IsInNamespace() const { return fInNamespace; }
    size_t GetInstanceCount() const { return fInstances.size(); }
    // Empty pointer when this class holds no instance of that path.
    boost::shared_ptr<ICIMInstance> FindInstance(const TCIMReference& path) const;
    void ClearInstances();
    // The instance index key: names folded, bindings sorted, values as written.
    std::string PathKey(const TCIMReference& path) const;

    // Whether the class's own declarations are those of other (what a
    // loader asks before it changes the class, to keep the class as it was).
    bool HasSameDeclarations(const TMemoryClass& other) const;
    // Drops the static values whose declaration has gone or changed its
    // type: what a change that keeps every own declaration still does.
    void DropStaleStaticValues();
    // The file, and the line in it, that declared the class; empty for a
    // class that no file declared.
    void SetOrigin(const std::string& file, unsigned long line);
    const std::string& GetOriginFile() const { return fOriginFile; }
    unsigned long GetOriginLine() const { return fOriginLine; }

private:
    friend class TMemoryNamespace;
    typedef std::list<boost::shared_ptr<ICIMInstance>> TInstanceList;
    typedef std::unordered_map<std::string, TInstanceList::iterator> TInstanceIndex;
    typedef boost::shared_ptr<ICIMPropertyDecl> TPropertyDeclPtr;
    typedef boost::shared_ptr<TMemoryClass> TMemoryClassPtr;

    TMemoryClass(boost::shared_ptr<TMemoryNamespace> cimNamespace, const std::string& name, TMemoryClassPtr superClass,
                 bool pseudoRoot);

    boost::shared_ptr<TMemoryNamespace> LockNamespace() const;
    void RefuseOnRoot(const char* operation, const std::string& object = std::string()) const;
    TMemoryClassPtr Parent(const TMemoryNamespace& cimNamespace) const;
    std::vector<boost::shared_ptr<ICIMClass>> LiveChildren() const;
    // False once the callback answered false.
    bool VisitSubClasses(const TClassCallback& callback, bool deep, const TContextMap& context);
    bool VisitInstances(const boost::function<bool(boost::shared_ptr<ICIMInstance>)>& callback, bool deep,
                        const TContextMap& context);
    std::vector<const TMemoryClass*> Chain() const;
    void CheckParameters(const ICIMMethodDecl& decl, const TContextMap& parameters) const;
    boost::shared_ptr<ICIMQualifier> FindQualifier(const std::string& name, bool& propagated) const;
    std::vector<TPropertyDeclPtr> CollectPropertyDecls() const;
    std::vector<boost::shared_ptr<ICIMMethodDecl>> CollectMethodDecls() const;
    bool IsKeyName(const std::string& name) const;
    bool IsStaticName(const std::string& name) const;
    std::vector<TPropertyDeclPtr> ReferenceDecls() const;
    bool IsSameOrSubclassOf(const std::string& className) const;
    std::vector<TMemoryClassPtr> AssociationsOfChain() const;
    bool HasRoleTowards(const TMemoryClass& association, const std::string& role) const;
    bool IsNearEnd(const ICIMPropertyDecl& reference, const std::string& role) const;
    std::vector<std::string> FarEnds(const TMemoryClass& from, const std::string& role,
                                     const std::string& resultRole) const;
    std::vector<TMemoryClassPtr> AssociatedClasses(const std::string& assocClass, const std::string& resultClass,
                                                   const std::string& role, const std::string& resultRole) const;
    void TakeDeclarations(const ICIMClass& source, const ICIMClass* sourceSuper);
    void TakeOwnDeclarations(const TMemoryClass& source);
    void ShareWithOrigins();
    template <class TDecl, class T> void ShareEachWithOrigin(TNamedList<T> TMemoryClass::*list);
    // The class's name as its declarations' origin, made once.
    const boost::shared_ptr<const std::string>& OriginName();
    template <class T>
    T* NearestAbove(const std::string& name, std::size_t place, TNamedList<T> TMemoryClass::*list) const;
    TCIMValue KeyValue(const std::string& name, const TCIMValue& value) const;
    const TMethodHandler* FindMethodHandler(const std::string& name) const;
    void CheckKeys(const TCIMReference& path) const;
    TInstanceIndex::iterator FindIndexEntry(const boost::shared_ptr<ICIMInstance>& instance);

    // The association index follows the class's references: each referenced
    // class in the namespace lists it, a referenced class not yet there gets
    // it when added. Any change of declarations or qualifiers re-registers
    // the class and its subclasses, which inherit references and qualifiers.
    void RegisterAssociation();
    void UnregisterAssociation();
    void ForSubtree(const boost::function<void(TMemoryClass&)>& action);
    void ChangeDeclarations(const boost::function<void()>& change);

    boost::weak_ptr<TMemoryNamespace> fNamespace;
    std::string fName;
    boost::shared_ptr<const std::string> fOriginName;
    TMemoryClassPtr fSuperClass;
    bool fPseudoRoot;
    bool fInNamespace;
    bool fCollected;
    TNamedList<ICIMQualifier> fQualifiers;
    TNamedList<ICIMPropertyDecl> fPropertyDecls;
    TNamedList<ICIMMethodDecl> fMethodDecls;
    TNamedList<ICIMProperty> fStaticValues;
    std::vector<boost::weak_ptr<ICIMClass>> fChildren;
    std::vector<boost::weak_ptr<ICIMClass>> fAssociations;
    // The class names this association registered with, so it unregisters
    // exactly what it registered whatever changed in between.
    std::vector<std::string> fAssociationTargets;
    TInstanceList fInstances;
    TInstanceIndex fInstanceIndex;
    std::map<std::string, TMethodHandler, TNoCase> fMethodHandlers;
    std::string fOriginFile;
    unsigned long fOriginLine = 0;
};

} // namespace NQOVKSV20
