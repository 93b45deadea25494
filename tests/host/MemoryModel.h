/*
 * Builds small CIM schemas in memory for tests and observes what calls on them do. MemoryModel
 * owns a provider and one namespace, declares the qualifiers first, and then adds classes,
 * associations and instances by name; a superclass must be added before its subclasses.
 * NameRecorder serves as the callback of an enumeration and keeps the names it was given, while
 * StatusOf turns a thrown TKSVException into a number that a test can compare.
 */
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <gtest/gtest.h>

#include "host/ICIMClass.h"
#include "host/ICIMInstance.h"
#include "host/ICIMPropertyDecl.h"
#include "host/ICIMQualifier.h"
#include "host/TKSVException.h"
#include "host/memory/TMemoryClass.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"

namespace NQOVKSV20 {
namespace test {

typedef TCIMValue::TCIMType T;
typedef boost::shared_ptr<ICIMClass> TClassPtr;

// A memory namespace with the qualifier declarations a schema needs, and
// short ways to declare classes, associations and instances in it.
class MemoryModel {
public:
    MemoryModel()
        : fProvider(new TMemoryNamespaceProvider("repository")),
          fNamespace(
              boost::dynamic_pointer_cast<TMemoryNamespace>(fProvider->AllocateNamespace(TContextMap(), true, "")))
    {
        // Qualify() looks declarations up by name and fails the test for an unknown one, so a
        // further qualifier needs its own line here before a helper can use it.
        Declare("Key", ICIMQualifierDecl::kFlavorToSubclass);
        Declare("Association", ICIMQualifierDecl::kFlavorToSubclass);
        Declare("Static", ICIMQualifierDecl::kFlavorToSubclass);
        Declare("Abstract", ICIMQualifierDecl::kFlavorOverridable); // restricted
        Declare("Experimental", ICIMQualifierDecl::kFlavorDefault);
    }

    TMemoryNamespace& Namespace() { return *fNamespace; }
    boost::shared_ptr<TMemoryNamespace> NamespacePtr() { return fNamespace; }
    // Releases only the model's own reference; a pointer taken earlier with NamespacePtr() stays
    // valid. The other helpers need the namespace and must not be used afterwards.
    void DropNamespace() { fNamespace.reset(); }

    // A class not yet in the namespace.
    TClassPtr Allocate(const std::string& name, const std::string& superName = std::string())
    {
        // An empty name means no superclass. A superclass that is not in the namespace is reported
        // as a failure by Get().
        const TClassPtr super = superName.empty() ? TClassPtr() : Get(superName);
        return fNamespace->AllocateClass(name, super, TContextMap());
    }
    TClassPtr Add(const std::string& name, const std::string& superName = std::string())
    {
        const TClassPtr cimClass = Allocate(name, superName);
        cimClass->AddToNamespace(TContextMap());
        return cimClass;
    }
    // A class with a string key Name.
    TClassPtr AddKeyed(const std::string& name, const std::string& superName = std::string())
    {
        const TClassPtr cimClass = Allocate(name, superName);
        // The key is declared while the class is still outside the namespace, so the class is
        // complete when it is added.
        Key(*cimClass, "Name");
        cimClass->AddToNamespace(TContextMap());
        return cimClass;
    }
    // An association whose references are key references to the classes given.
    TClassPtr AddAssociation(const std::string& name, std::initializer_list<std::pair<std::string, std::string>> ends,
                             const std::string& superName = std::string())
    {
        const TClassPtr cimClass = Allocate(name, superName);
        Qualify(*cimClass, "Association");
        // For example, the ends {"From", "Box"} and {"To", "Box"} give two reference properties,
        // From and To, both referring to class Box and both keys.
        for (const auto& end : ends) {
            const boost::shared_ptr<ICIMPropertyDecl> reference = Property(*cimClass, end.first, T::kReference);
            reference->SetReferenceClass(end.second);
            Qualify(*reference, "Key");
        }
        cimClass->AddToNamespace(TContextMap());
        return cimClass;
    }
    TClassPtr Get(const std::string& name)
    {
        const TClassPtr cimClass = fNamespace->GetClass(name, TContextMap());
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. After a miss the caller goes on with an empty pointer.
        EXPECT_TRUE(cimClass) << name;
        return cimClass;
    }

    static boost::shared_ptr<ICIMPropertyDecl> Property(ICIMClass& cimClass, const std::string& name, T::ECIMType type)
    {
        // The property starts as a null that still carries its type. Callers may ignore the
        // returned pointer, as AddKeyed() does.
        return cimClass.AllocatePropertyDecl(name, TCIMValue::Null(type), TContextMap());
    }
    boost::shared_ptr<ICIMPropertyDecl> Key(ICIMClass& cimClass, const std::string& name, T::ECIMType type = T::kString)
    {
        const boost::shared_ptr<ICIMPropertyDecl> decl = Property(cimClass, name, type);
        Qualify(*decl, "Key");
        return decl;
    }
    // The value defaults to true, while the constructor's declarations default to false, so naming
    // a qualifier is enough to switch it on.
    void Qualify(ICIMNamedElement& element, const std::string& name, const TCIMValue& value = TCIMValue(true))
    {
        const boost::shared_ptr<ICIMQualifierDecl> decl = fNamespace->GetQualifierDecl(name, TContextMap());
        // Ends only this helper when the declaration is missing; the calling helper carries on
        // without the qualifier.
        ASSERT_TRUE(decl) << name;
        element.AddQualifier(element.AllocateQualifier(decl, value, TContextMap()), TContextMap());
    }

    // An instance with the values given, added to its class.
    static boost::shared_ptr<ICIMInstance> AddInstance(ICIMClass& cimClass,
                                                       std::initializer_list<std::pair<std::string, TCIMValue>> values)
    {
        const boost::shared_ptr<ICIMInstance> instance = cimClass.AllocateInstance(TContextMap());
        for (const auto& value : values) {
            // Values are set before the instance is added, so the class receives it with its keys
            // filled in.
            instance->SetPropertyValue(value.first, value.second);
        }
        cimClass.AddInstance(instance);
        return instance;
    }

private:
    void Declare(const std::string& name, ICIMQualifierDecl::EFlavor flavor)
    {
        fNamespace->AllocateQualifierDecl(name, TCIMValue(false), ICIMQualifierDecl::kScopeAny, flavor, TContextMap());
    }

    // Declared before fNamespace because the constructor allocates the namespace from this
    // provider.
    boost::shared_ptr<TMemoryNamespaceProvider> fProvider;
    boost::shared_ptr<TMemoryNamespace> fNamespace;
};

// What an enumeration reported, by name, with a callback that answers false
// after `limit` calls (never when limit is 0).
class NameRecorder {
public:
    explicit NameRecorder(size_t limit = 0) : fLimit(limit) {}

    template <class TPointer> bool operator()(const TPointer& element)
    {
        // The name is recorded before the limit is checked, so the call that stops the enumeration
        // is recorded too. With a limit of 2 the first call answers true (1 < 2) and the second
        // false, leaving two names.
        fNames.push_back(element ? NameOf(*element) : std::string("<empty>"));
        return fLimit == 0 || fNames.size() < fLimit;
    }
    template <class TElement> boost::function<bool(boost::shared_ptr<TElement>)> Callback()
    {
        // Captures this recorder by pointer, so the recorder must outlive the callback, and copies
        // of the callback all write to the same list.
        return [this](boost::shared_ptr<TElement> element) { return (*this)(element); };
    }
    const std::vector<std::string>& Names() const { return fNames; }

private:
    // These two overloads are chosen for pointers to the interfaces themselves. For a pointer to a
    // derived type the template below is the better match, and it calls GetName() without a
    // context.
    static std::string NameOf(const ICIMClass& cimClass) { return cimClass.GetName(TContextMap()); }
    static std::string NameOf(const ICIMInstance& instance) { return instance.GetPath().ToString(); }
    template <class TNamed> static std::string NameOf(const TNamed& element) { return element.GetName(); }

    size_t fLimit;
    std::vector<std::string> fNames;
};

// Runs the call and gives the status code of the TKSVException it throws (0 when it throws none).
template <class TCall> unsigned int StatusOf(TCall call)
{
    // Only TKSVException is turned into a number; an exception of another type passes on to the
    // caller.
    try {
        call();
    } catch (const TKSVException& error) {
        return error.GetCode();
    }
    return TKSVStatusCode::kOK;
}

} // namespace test
} // namespace NQOVKSV20
