/*
 * Mocks the qualifier interface with gmock, so that a test can pass a qualifier by pointer and
 * compare which object arrives.
 */
#pragma once

#include <string>

#include <gmock/gmock.h>

#include "host/ICIMQualifier.h"

namespace NQOVKSV20 {
namespace test {

// A qualifier that is only handed around.
class MockCIMQualifier : public ICIMQualifier {
public:
    MOCK_METHOD(void, Validate, (TContextMap), (const, override));
    // This getter and the next return references, for which gmock has no built-in default: a test
    // that calls them must set an action.
    MOCK_METHOD(const std::string&, GetName, (), (const, override));
    MOCK_METHOD(const TCIMValue&, GetValue, (), (const, override));
    MOCK_METHOD(ICIMQualifierDecl::EFlavor, GetFlavor, (), (const, override));
    MOCK_METHOD(bool, IsPropagated, (), (const, override));
    MOCK_METHOD(void, SetPropagated, (bool), (override));
};

} // namespace test
} // namespace NQOVKSV20
