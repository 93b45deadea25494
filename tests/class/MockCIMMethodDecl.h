/*
 * Lets a test pass a method declaration around and state what its calls return. gmock supplies
 * each body, and override ties each signature to ICIMMethodDecl, so a signature changed there
 * stops this from compiling.
 */
#pragma once

#include <string>

#include <gmock/gmock.h>

#include "host/ICIMMethodDecl.h"
#include "host/ICIMQualifier.h"

namespace NQOVKSV20 {
namespace test {

// A method declaration that is only handed around.
class MockCIMMethodDecl : public ICIMMethodDecl {
public:
    MOCK_METHOD(void, Validate, (TContextMap), (const, override));
    MOCK_METHOD(void, AddQualifier, (boost::shared_ptr<ICIMQualifier>, TContextMap), (override));
    // Two overloads share this name, so an expectation has to give its arguments: three matchers
    // select this one, four the one with a flavor.
    MOCK_METHOD(boost::shared_ptr<ICIMQualifier>, AllocateQualifier,
                (boost::shared_ptr<const ICIMQualifierDecl>, const TCIMValue&, TContextMap), (const, override));
    MOCK_METHOD(boost::shared_ptr<ICIMQualifier>, AllocateQualifier,
                (boost::shared_ptr<const ICIMQualifierDecl>, const TCIMValue&, ICIMQualifierDecl::EFlavor, TContextMap),
                (const, override));
    MOCK_METHOD(boost::shared_ptr<ICIMQualifier>, GetQualifier, (const std::string&, TContextMap), (const, override));
    MOCK_METHOD(void, EnumerateQualifiers,
                (const boost::function<bool(boost::shared_ptr<ICIMQualifier>)>&, TContextMap), (const, override));
    // gmock leaves the caller's bool as it was unless the test's action sets it, for example with
    // SetArgReferee on argument 1.
    MOCK_METHOD(boost::shared_ptr<ICIMQualifier>, GetQualifier, (const std::string&, bool&, TContextMap),
                (const, override));
    MOCK_METHOD(const std::string&, GetName, (), (const, override));
    MOCK_METHOD(TCIMValue::TCIMType, GetReturnType, (), (const, override));
    MOCK_METHOD(const std::string&, GetClassOrigin, (), (const, override));
    MOCK_METHOD(void, SetClassOrigin, (const std::string&), (override));
    MOCK_METHOD(bool, IsPropagated, (), (const, override));
    MOCK_METHOD(void, SetPropagated, (bool), (override));
    MOCK_METHOD(boost::shared_ptr<ICIMPropertyDecl>, AllocateParameter,
                (const std::string&, const TCIMValue&, TContextMap), (override));
    MOCK_METHOD(boost::shared_ptr<ICIMPropertyDecl>, GetParameter, (const std::string&, TContextMap),
                (const, override));
    // Without an action this returns at once and does not invoke the callback, so no parameter is
    // enumerated.
    MOCK_METHOD(void, EnumerateParameters,
                (const boost::function<bool(boost::shared_ptr<ICIMPropertyDecl>)>&, TContextMap), (const, override));
};

} // namespace test
} // namespace NQOVKSV20
