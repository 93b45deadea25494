#pragma once

#include <string>

#include <gmock/gmock.h>

#include "host/ICIMNamespace.h"
#include "host/INamespaceProvider.h"

namespace NQOVKSV20 {
namespace test {

// A namespace provider that answers the name it was made with.
class MockNamespaceProvider : public INamespaceProvider {
public:
    explicit MockNamespaceProvider(const std::string& name = "mock") : fName(name)
    {
        // Needed because a mocked method returning a reference has no default value of its own.
        ON_CALL(*this, GetName(testing::_)).WillByDefault(testing::ReturnRef(fName));
    }

    MOCK_METHOD(const std::string&, GetName, (TContextMap), (const, override));
    MOCK_METHOD(boost::shared_ptr<ICIMNamespace>, AllocateNamespace, (TContextMap, bool, std::string),
                (const, override));
    MOCK_METHOD(int, GetType, (TContextMap), (const, override));
    MOCK_METHOD(bool, IsIndicationsSupported, (TContextMap), (const, override));

    std::string fName;
};

} // namespace test
} // namespace NQOVKSV20
