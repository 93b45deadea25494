#pragma once

#include <string>

#include <gmock/gmock.h>

#include "host/ICIMProperty.h"

namespace NQOVKSV20 {
namespace test {

// A static property that is only handed around.
class MockCIMProperty : public ICIMProperty {
public:
    MOCK_METHOD(void, Validate, (TContextMap), (const, override));
    MOCK_METHOD(const std::string&, GetName, (), (const, override));
    MOCK_METHOD(const TCIMValue&, GetValue, (), (const, override));
    MOCK_METHOD(void, SetValue, (const TCIMValue&), (override));
};

} // namespace test
} // namespace NQOVKSV20
