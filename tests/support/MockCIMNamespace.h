#pragma once

#include <gmock/gmock.h>

#include "host/ICIMClass.h"
#include "host/ICIMIndicationFilter.h"
#include "host/ICIMInstance.h"
#include "host/ICIMNamespace.h"
#include "host/ICIMQualifierDecl.h"
#include "host/INamespaceProvider.h"
#include "host/IProvider.h"

namespace NQOVKSV20 {
namespace test {

// A namespace that records every call.
class MockCIMNamespace : public ICIMNamespace {
public:
    MOCK_METHOD(boost::shared_ptr<INamespaceProvider>, GetNamespaceProvider, (TContextMap), (const, override));
    MOCK_METHOD(void, SetUpcallNamespace, (boost::shared_ptr<ICIMNamespace>, TContextMap), (override));
    MOCK_METHOD(void, AddUnderlyingNamespace, (boost::shared_ptr<ICIMNamespace>, TContextMap), (override));
    // Answers an empty pointer by default, and a later GetClass does not know the name; a test
    // that needs both must give both an action.
    MOCK_METHOD(boost::shared_ptr<ICIMClass>, AllocateClass,
                (const std::string&, boost::shared_ptr<ICIMClass>, TContextMap), (override));
    MOCK_METHOD(boost::shared_ptr<ICIMClass>, GetClass, (const std::string&, TContextMap), (override));
    MOCK_METHOD(void, EnumerateRootClasses, (const TClassCallback&, TContextMap), (override));
    MOCK_METHOD(void, EnumerateProviders, (const boost::function<bool(boost::shared_ptr<IProvider>)>&, TContextMap),
                (override));
    MOCK_METHOD(boost::shared_ptr<ICIMQualifierDecl>, AllocateQualifierDecl,
                (const std::string&, const TCIMValue&, ICIMQualifierDecl::EScope, ICIMQualifierDecl::EFlavor,
                 TContextMap),
                (override));
    MOCK_METHOD(boost::shared_ptr<ICIMQualifierDecl>, GetQualifierDecl, (const std::string&, TContextMap),
                (const, override));
    MOCK_METHOD(void, EnumerateQualifierDecls,
                (const boost::function<bool(boost::shared_ptr<ICIMQualifierDecl>)>&, TContextMap), (const, override));
    // The callback is not kept. A test that wants to deliver an indication has to save this
    // argument in an action and call it later.
    MOCK_METHOD(void, Subscribe, (boost::shared_ptr<ICIMIndicationFilter>, const TInstanceCallback&, TContextMap),
                (override));
    MOCK_METHOD(boost::shared_ptr<ICIMInstance>, GetInstance, (const TCIMReference&, TContextMap), (const, override));
    MOCK_METHOD(void, DeleteInstance, (const TCIMReference&, TContextMap), (override));
    // Two contexts of the same type follow each other, so swapping them compiles; distinct
    // matchers for each tell them apart.
    MOCK_METHOD(void, ModifyInstance, (const TCIMReference&, TContextMap, TContextMap), (override));
    // Both strings are non-const references, so callers must pass variables, and an action may
    // change them.
    MOCK_METHOD(void, ExecuteQuery, (const TInstanceCallback&, std::string&, std::string&, TContextMap), (override));
    MOCK_METHOD(void, ClearInstances, (), (override));
};

} // namespace test
} // namespace NQOVKSV20
