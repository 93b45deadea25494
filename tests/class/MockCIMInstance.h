/*
 * Lets a test set and check the calls made on a CIM instance through gmock, with no real instance
 * behind it.
 */
#pragma once

#include <string>

#include <gmock/gmock.h>

#include "host/ICIMClass.h"
#include "host/ICIMInstance.h"
#include "host/ICIMProperty.h"

namespace NQOVKSV20 {
namespace test {

// An instance that is only handed around; it records any call made on it.
class MockCIMInstance : public ICIMInstance {
public:
    MOCK_METHOD(void, Validate, (TContextMap), (const, override));
    // Returns a reference, for which gmock has no built-in default, so a test must supply one, for
    // example with ReturnRef, before this is called.
    MOCK_METHOD(const std::string&, GetClassName, (), (const, override));
    MOCK_METHOD(boost::shared_ptr<ICIMClass>, GetClass, (), (const, override));
    MOCK_METHOD(TCIMReference, GetPath, (), (const, override));
    MOCK_METHOD(void, SetPath, (const TCIMReference&), (override));
    MOCK_METHOD(boost::shared_ptr<ICIMProperty>, GetProperty, (const std::string&), (const, override));
    MOCK_METHOD(void, SetPropertyValue, (const std::string&, const TCIMValue&), (override));
    MOCK_METHOD(void, EnumerateProperties, (const boost::function<bool(boost::shared_ptr<ICIMProperty>)>&),
                (const, override));
};

} // namespace test
} // namespace NQOVKSV20
