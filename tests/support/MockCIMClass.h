#pragma once

#include <string>

#include <gmock/gmock.h>

#include "host/ICIMClass.h"
#include "host/ICIMInstance.h"
#include "host/ICIMMethodDecl.h"
#include "host/ICIMNamespace.h"
#include "host/ICIMProperty.h"
#include "host/ICIMPropertyDecl.h"
#include "host/ICIMQualifier.h"

namespace NQOVKSV20 {
namespace test {

// A class that records every call; GetName answers the name it was made with
// unless told otherwise. The operators forward to mockable methods.
class MockCIMClass : public ICIMClass {
public:
    explicit MockCIMClass(const std::string& name = "Mock_Class") : fName(name)
    {
        // GetName returns a reference, for which Google Mock has no default value, so a call
        // without this action would fail at run time. ON_CALL sets no expectation: the test may
        // call GetName any number of times, or not at all.
        ON_CALL(*this, GetName(testing::_)).WillByDefault(testing::ReturnRef(fName));
    }

    MOCK_METHOD(void, Validate, (TContextMap), (const, override));
    MOCK_METHOD(void, AddToNamespace, (TContextMap), (override));
    MOCK_METHOD(void, RemoveFromNamespace, (TContextMap), (override));
    MOCK_METHOD(void, ModifyClass, (boost::shared_ptr<ICIMClass>, TContextMap), (override));
    MOCK_METHOD(const std::string&, GetName, (TContextMap), (const, override));
    MOCK_METHOD(boost::shared_ptr<ICIMNamespace>, GetNamespace, (TContextMap), (const, override));
    MOCK_METHOD(bool, IsAssociation, (TContextMap), (const, override));
    MOCK_METHOD(bool, IsAbstract, (TContextMap), (const, override));
    // By default this answers false while GetSuperClass answers an empty pointer. A test of code
    // that looks at both should set them to agree.
    MOCK_METHOD(bool, IsRootClass, (TContextMap), (const, override));
    MOCK_METHOD(boost::shared_ptr<ICIMClass>, GetSuperClass, (TContextMap), (const, override));
    // Unless given an action, the Enumerate methods never call their callback, so every
    // enumeration looks empty. To deliver items, a test sets an action that calls the first
    // argument itself.
    MOCK_METHOD(void, EnumerateSubClasses, (const TClassCallback&, bool, TContextMap), (override));
    MOCK_METHOD(bool, IsSubclassOf, (boost::shared_ptr<const ICIMClass>, TContextMap), (const, override));
    MOCK_METHOD(void, EnumerateAssociatedClasses,
                (const TClassCallback&, const std::string&, const std::string&, const std::string&, const std::string&,
                 TContextMap),
                (override));
    MOCK_METHOD(void, EnumerateAssociationClasses,
                (const TClassCallback&, const std::string&, const std::string&, TContextMap), (override));
    MOCK_METHOD(void, EnumerateKeyNames, (const boost::function<bool(const std::string*)>&, TContextMap),
                (const, override));
    MOCK_METHOD(boost::shared_ptr<ICIMPropertyDecl>, AllocatePropertyDecl,
                (const std::string&, const TCIMValue&, TContextMap), (override));
    MOCK_METHOD(boost::shared_ptr<ICIMPropertyDecl>, GetPropertyDecl, (const std::string&, TContextMap),
                (const, override));
    MOCK_METHOD(void, EnumeratePropertyDecls,
                (const boost::function<bool(boost::shared_ptr<ICIMPropertyDecl>)>&, TContextMap), (const, override));
    MOCK_METHOD(boost::shared_ptr<ICIMProperty>, GetProperty, (const std::string&, TContextMap), (override));
    MOCK_METHOD(void, SetPropertyValue, (const std::string&, const TCIMValue&, TContextMap), (override));
    MOCK_METHOD(void, EnumerateStaticProperties,
                (const boost::function<bool(boost::shared_ptr<ICIMProperty>)>&, TContextMap), (override));
    MOCK_METHOD(boost::shared_ptr<ICIMInstance>, AllocateInstance, (TContextMap), (override));
    MOCK_METHOD(void, EnumerateInstances,
                (const boost::function<bool(boost::shared_ptr<ICIMInstance>)>&, bool, TContextMap), (override));
    MOCK_METHOD(boost::shared_ptr<ICIMMethodDecl>, AllocateMethodDecl,
                (const std::string&, TCIMValue::TCIMType, TContextMap), (override));
    MOCK_METHOD(boost::shared_ptr<ICIMMethodDecl>, GetMethodDecl, (const std::string&, TContextMap), (const, override));
    MOCK_METHOD(void, EnumerateMethodDecls,
                (const boost::function<bool(boost::shared_ptr<ICIMMethodDecl>)>&, TContextMap), (const, override));
    // The first context is passed by reference and can carry values back to the caller. It stays
    // untouched unless an action writes to it; the second one is a copy.
    MOCK_METHOD(TCIMValue, InvokeMethod, (const std::string&, TContextMap&, TContextMap), (override));

    // Google Mock cannot mock an operator under its own name, hence the named methods behind these
    // three. Equals and Less both answer false by default, so a mock does not even equal itself
    // until a test says so.
    bool operator==(ICIMClass& other) const override { return Equals(other); }
    bool operator<(ICIMClass& other) const override { return Less(other); }
    // Only reports the call to Assign. Nothing is copied, so fName and with it the default answer
    // of GetName stay the same after an assignment.
    ICIMClass& operator=(const ICIMClass& other) override
    {
        Assign(other);
        return *this;
    }
    MOCK_METHOD(bool, Equals, (ICIMClass&), (const));
    MOCK_METHOD(bool, Less, (ICIMClass&), (const));
    MOCK_METHOD(void, Assign, (const ICIMClass&));

    // Not tied to SetCollected: it goes on answering false after that call unless the test changes
    // the answer.
    MOCK_METHOD(bool, hasCollected, (), (override));
    MOCK_METHOD(void, SetCollected, (), (override));
    // An expectation keeps a copy of each shared_ptr it is to match. If that pointer leads back to
    // this mock, the mock is never destroyed and its expectations are not checked at the end.
    MOCK_METHOD(void, AddChildClass, (boost::shared_ptr<ICIMClass>), (override));
    MOCK_METHOD(void, RemoveChildClass, (boost::shared_ptr<ICIMClass>), (override));
    MOCK_METHOD(void, AddInstance, (boost::shared_ptr<ICIMInstance>), (override));
    MOCK_METHOD(void, RemoveInstance, (boost::shared_ptr<ICIMInstance>), (override));
    MOCK_METHOD(void, AddAssociationClass, (boost::shared_ptr<ICIMClass>), (override));
    MOCK_METHOD(void, RemoveAssociationClass, (boost::shared_ptr<ICIMClass>), (override));
    MOCK_METHOD(void, AddPropertyDecl, (boost::shared_ptr<ICIMPropertyDecl>), (override));
    MOCK_METHOD(void, RemovePropertyDecl, (boost::shared_ptr<ICIMPropertyDecl>), (override));
    MOCK_METHOD(void, AddMethodDecl, (boost::shared_ptr<ICIMMethodDecl>), (override));
    MOCK_METHOD(void, RemoveMethodDecl, (boost::shared_ptr<ICIMMethodDecl>), (override));

    MOCK_METHOD(void, AddQualifier, (boost::shared_ptr<ICIMQualifier>, TContextMap), (override));
    // Overloaded, as GetQualifier is. An expectation has to list its matchers, since their number
    // picks the overload: three here, four for the form that takes a flavor.
    MOCK_METHOD(boost::shared_ptr<ICIMQualifier>, AllocateQualifier,
                (boost::shared_ptr<const ICIMQualifierDecl>, const TCIMValue&, TContextMap), (const, override));
    MOCK_METHOD(boost::shared_ptr<ICIMQualifier>, AllocateQualifier,
                (boost::shared_ptr<const ICIMQualifierDecl>, const TCIMValue&, ICIMQualifierDecl::EFlavor, TContextMap),
                (const, override));
    MOCK_METHOD(boost::shared_ptr<ICIMQualifier>, GetQualifier, (const std::string&, TContextMap), (const, override));
    MOCK_METHOD(void, EnumerateQualifiers,
                (const boost::function<bool(boost::shared_ptr<ICIMQualifier>)>&, TContextMap), (const, override));
    // The bool reference is left as the caller set it unless an action assigns it.
    MOCK_METHOD(boost::shared_ptr<ICIMQualifier>, GetQualifier, (const std::string&, bool&, TContextMap),
                (const, override));

    // Public, and GetName's default action refers to it rather than to a copy, so a test that
    // changes it changes the answer too.
    std::string fName;
};

} // namespace test
} // namespace NQOVKSV20
