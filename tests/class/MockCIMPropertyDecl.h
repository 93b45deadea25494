/*
 * Lets a test hand over a property declaration whose answers it chooses itself. No state links the
 * methods: a setter call is recorded but does not change what the matching getter returns, so a
 * getter whose value matters needs its own action.
 */
#pragma once

#include <string>

#include <gmock/gmock.h>

#include "host/ICIMPropertyDecl.h"
#include "host/ICIMQualifier.h"

namespace NQOVKSV20 {
namespace test {

// A property declaration that is only handed around.
class MockCIMPropertyDecl : public ICIMPropertyDecl {
public:
    MOCK_METHOD(void, Validate, (TContextMap), (const, override));
    MOCK_METHOD(void, AddQualifier, (boost::shared_ptr<ICIMQualifier>, TContextMap), (override));
    MOCK_METHOD(boost::shared_ptr<ICIMQualifier>, AllocateQualifier,
                (boost::shared_ptr<const ICIMQualifierDecl>, const TCIMValue&, TContextMap), (const, override));
    MOCK_METHOD(boost::shared_ptr<ICIMQualifier>, AllocateQualifier,
                (boost::shared_ptr<const ICIMQualifierDecl>, const TCIMValue&, ICIMQualifierDecl::EFlavor, TContextMap),
                (const, override));
    // The count of matchers picks the overload: two for this one, three for the one that also
    // takes a bool reference.
    MOCK_METHOD(boost::shared_ptr<ICIMQualifier>, GetQualifier, (const std::string&, TContextMap), (const, override));
    MOCK_METHOD(void, EnumerateQualifiers,
                (const boost::function<bool(boost::shared_ptr<ICIMQualifier>)>&, TContextMap), (const, override));
    MOCK_METHOD(boost::shared_ptr<ICIMQualifier>, GetQualifier, (const std::string&, bool&, TContextMap),
                (const, override));
    MOCK_METHOD(const std::string&, GetName, (), (const, override));
    // The returned reference must name a TCIMValue that outlives its use, so a test keeps the
    // value itself and returns it with ReturnRef.
    MOCK_METHOD(const TCIMValue&, GetDefaultValue, (), (const, override));
    MOCK_METHOD(void, SetDefaultValue, (const TCIMValue&), (override));
    MOCK_METHOD(unsigned int, GetArraySize, (), (const, override));
    MOCK_METHOD(void, SetArraySize, (unsigned int), (override));
    MOCK_METHOD(const std::string&, GetReferenceClass, (), (const, override));
    MOCK_METHOD(void, SetReferenceClass, (const std::string&), (override));
    MOCK_METHOD(const std::string&, GetClassOrigin, (), (const, override));
    MOCK_METHOD(void, SetClassOrigin, (const std::string&), (override));
    MOCK_METHOD(bool, IsPropagated, (), (const, override));
    MOCK_METHOD(void, SetPropagated, (bool), (override));
    // By default gmock returns false here, so a test that needs a key property has to say so.
    MOCK_METHOD(bool, IsKey, (), (const, override));
};

} // namespace test
} // namespace NQOVKSV20
