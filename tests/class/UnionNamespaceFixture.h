#pragma once

#include <cstdint>
#include <string>

#include <gmock/gmock.h>

#include "host/TCIMValue.h"
#include "namespace/TUnionNamespace.h"
#include "tests/support/ContextMatchers.h"
#include "tests/support/MockCIMClass.h"
#include "tests/support/MockCIMNamespace.h"
#include "tests/support/RecordingLogger.h"

namespace NQOVKSV20 {
namespace test {

// A union namespace over a mocked repository, made as the provider makes it
// but not populated. The repository answers GetClass with the classes it is
// given and an empty pointer for other names; a GetClass that brings a
// context fails the test, since the union class's lookups are its own.
class UnionNamespaceFixture {
public:
    UnionNamespaceFixture() : fRepositoryMock(new testing::NiceMock<MockCIMNamespace>()), fRepository(fRepositoryMock)
    {
        EXPECT_CALL(*fRepositoryMock, GetClass(testing::_, IsEmptyContext())).Times(testing::AnyNumber());
        EXPECT_CALL(*fRepositoryMock, GetClass(testing::_, testing::Not(IsEmptyContext()))).Times(0);
        TContextMap context;
        context["repository"] = TCIMValue(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&fRepository)));
        fNamespace.reset(new TUnionNamespace(context));
    }
    UnionNamespaceFixture(const UnionNamespaceFixture&) = delete;
    UnionNamespaceFixture& operator=(const UnionNamespaceFixture&) = delete;

    const boost::shared_ptr<TUnionNamespace>& Namespace() const { return fNamespace; }
    testing::NiceMock<MockCIMNamespace>& Repository() const { return *fRepositoryMock; }
    RecordingLogger& Logger() const { return *fLogger; }

    // The repository's own class of that name, which its GetClass answers.
    boost::shared_ptr<ICIMClass> AddRepositoryClass(const std::string& name)
    {
        const boost::shared_ptr<ICIMClass> cls(new testing::NiceMock<MockCIMClass>(name));
        ON_CALL(*fRepositoryMock, GetClass(name, testing::_)).WillByDefault(testing::Return(cls));
        return cls;
    }

    void DestroyNamespace() { fNamespace.reset(); }

private:
    // Lookups of names the repository lacks log a line; keep them off stderr.
    ScopedRecordingLogger fLogger;
    testing::NiceMock<MockCIMNamespace>* fRepositoryMock;
    boost::shared_ptr<ICIMNamespace> fRepository;
    boost::shared_ptr<TUnionNamespace> fNamespace;
};

} // namespace test
} // namespace NQOVKSV20
