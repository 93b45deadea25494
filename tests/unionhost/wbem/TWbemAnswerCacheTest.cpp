// What the dispatcher keeps between requests: a class written once per
// class, path and flags; class lists once collected; nothing that failed;
// nothing past the cache's size; and all of it anew after ForgetAnswers.
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/MockCIMNamespace.h"
#include "tests/unionhost/wbem/WbemUnionFixture.h"
#include "tests/unionhost/wbem/WbemXml.h"
#include "unionhost/wbem/TWbemRequestParser.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::_;
using testing::HasSubstr;

// The fixture's union namespace behind a mock that counts the lookups.
class TWbemAnswerCacheTest : public WbemUnionFixture {
protected:
    // Calls go on to the fixture's union by default, so the answers are real while the mock counts
    // them; an EXPECT_CALL without an action of its own still uses these defaults. The lambdas
    // read fUnion when they are called, not when they are set up.
    TWbemAnswerCacheTest() : fCounting(new testing::NiceMock<MockCIMNamespace>())
    {
        ON_CALL(*fCounting, GetClass(_, _)).WillByDefault([this](const std::string& name, TContextMap context) {
            return fUnion->GetClass(name, context);
        });
        ON_CALL(*fCounting, EnumerateRootClasses(_, _))
            .WillByDefault([this](const ICIMNamespace::TClassCallback& callback, TContextMap context) {
                fUnion->EnumerateRootClasses(callback, context);
            });
    }

    // Builds the dispatcher under test with the mock in the union's place and a cache of the given
    // size in bytes. A test calls this before Answer, since fServing is null until then.
    void Serve(std::size_t cacheBytes)
    {
        TWbemServedNamespaces served = Served();
        served.fUnion = fCounting;
        served.fUnderlying.resize(1);
        fServing.reset(new TWbemOperationDispatcher(served, TWbemEnumerationContexts::TLimits(),
                                                    TWbemEnumerationContexts::TClock::now, cacheBytes));
    }

    std::string Answer(const std::string& method, const std::string& parameters,
                       const std::string& namespacePath = "root/union")
    {
        return fServing->Dispatch(TWbemRequestParser::Read(Call(method, parameters, namespacePath)), "h");
    }

    // Declared before fServing, so the dispatcher is destroyed first and the mock is still there
    // while that happens.
    const boost::shared_ptr<testing::NiceMock<MockCIMNamespace>> fCounting;
    std::unique_ptr<TWbemOperationDispatcher> fServing;
};

// Six requests make three lookups: one with default flags, one without qualifiers and one for the
// plugin path. The second request of each pair must come from the cache, and the first pair is
// also compared byte for byte.
TEST_F(TWbemAnswerCacheTest, AClassIsLookedUpOncePerPathAndFlags)
{
    Serve(1024 * 1024);
    EXPECT_CALL(*fCounting, GetClass("T_System", _)).Times(3);
    const std::string system = ClassNameParam("ClassName", "T_System");
    const std::string first = Answer("GetClass", system);
    EXPECT_THAT(first, HasSubstr("<CLASS NAME=\"T_System\""));
    EXPECT_EQ(first, Answer("GetClass", system));
    // Other flags and another path are other answers.
    Answer("GetClass", system + ValueParam("IncludeQualifiers", "false"));
    Answer("GetClass", system + ValueParam("IncludeQualifiers", "false"));
    EXPECT_THAT(Answer("GetClass", system, "root/union/plugin"), HasSubstr("<CLASS NAME=\"T_System\""));
    Answer("GetClass", system, "root/union/plugin");
}

// Error 6 is CIM_ERR_NOT_FOUND. Two requests must mean two lookups, because a remembered failure
// would hide a class that appears later.
TEST_F(TWbemAnswerCacheTest, WhatFailedIsAskedAgain)
{
    Serve(1024 * 1024);
    EXPECT_CALL(*fCounting, GetClass("NO_Such", _)).Times(2);
    EXPECT_EQ(6, ResponseReader(Answer("GetClass", ClassNameParam("ClassName", "NO_Such"))).ErrorCode());
    EXPECT_EQ(6, ResponseReader(Answer("GetClass", ClassNameParam("ClassName", "NO_Such"))).ErrorCode());
}

// The two collections allowed are the first EnumerateClassNames and the one after ForgetAnswers.
// The repeated name request and EnumerateClasses in between must both use the list already
// collected.
TEST_F(TWbemAnswerCacheTest, ClassListsAreCollectedOnceUntilForgotten)
{
    Serve(1024 * 1024);
    EXPECT_CALL(*fCounting, EnumerateRootClasses(_, _)).Times(2);
    const std::string deep = ValueParam("DeepInheritance", "true");
    const std::string names = Answer("EnumerateClassNames", deep);
    EXPECT_THAT(names, HasSubstr("<CLASSNAME NAME=\"T_Computer\""));
    EXPECT_EQ(names, Answer("EnumerateClassNames", deep));
    // The classes of the same list, each written as GetClass writes it.
    const std::string classes = Answer("EnumerateClasses", deep);
    const std::string computer = Answer("GetClass", ClassNameParam("ClassName", "T_Computer"));
    // The space after CLASS keeps the search from stopping at a CLASSNAME element. The piece
    // compared runs up to the closing tag, leaving out the envelope that differs between the two
    // operations.
    const std::string::size_type start = computer.find("<CLASS ");
    EXPECT_THAT(classes, HasSubstr(computer.substr(start, computer.find("</CLASS>") - start)));
    fServing->ForgetAnswers();
    EXPECT_EQ(names, Answer("EnumerateClassNames", deep));
}

// With a size of zero no answer fits, so the same request twice makes two lookups and still gets
// served.
TEST_F(TWbemAnswerCacheTest, NothingIsKeptPastTheSize)
{
    Serve(0);
    EXPECT_CALL(*fCounting, GetClass("T_System", _)).Times(2);
    Answer("GetClass", ClassNameParam("ClassName", "T_System"));
    Answer("GetClass", ClassNameParam("ClassName", "T_System"));
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
