// The class-enumeration proxy and the root classes: each name once, as class
// lookup answers it, the caller's answer kept in the shared flag, and the
// contexts of the calls made on the way.
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "namespace/TUnionEnumerateClassesCallbackProxy.h"
#include "tests/namespace/UnionNamespaceFixture.h"
#include "tests/support/ContextMatchers.h"
#include "tests/support/RecordingLogger.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::_;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Return;

class EnumerationTest : public testing::Test {
protected:
    EnumerationTest() : fRepositoryMock(new TNiceNamespace()), fRepository(fRepositoryMock)
    {
        fUnion = MakeUnionNamespace(fRepository);
        // Lookups made by the proxy are its own: an empty context only.
        EXPECT_CALL(*fRepositoryMock, GetClass(_, IsEmptyContext())).Times(testing::AnyNumber());
        EXPECT_CALL(*fRepositoryMock, GetClass(_, testing::Not(IsEmptyContext()))).Times(0);
    }

    // A class the repository reports, and the repository's own class of that
    // name, which class lookup answers.
    boost::shared_ptr<ICIMClass> Reported(const std::string& name)
    {
        const boost::shared_ptr<TNiceClass> reported(new TNiceClass(name));
        EXPECT_CALL(*reported, GetName(IsEmptyContext())).Times(testing::AnyNumber());
        EXPECT_CALL(*reported, GetName(testing::Not(IsEmptyContext()))).Times(0);
        if (fAnswers.find(name) == fAnswers.end()) {
            fAnswers[name].reset(new TNiceClass(name));
            ON_CALL(*fRepositoryMock, GetClass(name, _)).WillByDefault(Return(fAnswers[name]));
        }
        return reported;
    }

    // Makes the repository report these classes as its root classes.
    void ReportRoots(const TClassList& roots)
    {
        ON_CALL(*fRepositoryMock, EnumerateRootClasses(_, _))
            .WillByDefault(
                [roots](const ICIMClass::TClassCallback& callback, TContextMap) { ReportClasses(roots, callback); });
    }

    ScopedRecordingLogger fLogger;
    TNiceNamespace* fRepositoryMock;
    boost::shared_ptr<ICIMNamespace> fRepository;
    boost::shared_ptr<TUnionNamespace> fUnion;
    std::map<std::string, boost::shared_ptr<ICIMClass>> fAnswers;
};

TEST_F(EnumerationTest, EachNameOnceAsClassLookupAnswersIt)
{
    const boost::shared_ptr<ICIMClass> a = Reported("A");
    const boost::shared_ptr<ICIMClass> b = Reported("B");
    const boost::shared_ptr<ICIMClass> aAgain = Reported("A");
    const boost::shared_ptr<ICIMClass> lower = Reported("a");
    // Reported, but unknown to class lookup: an empty pointer, counted as reported.
    const boost::shared_ptr<ICIMClass> unknown(new TNiceClass("Unknown"));
    ReportRoots({a, b, aAgain, lower, unknown, unknown});
    const TContextMap context = MarkedContext();
    EXPECT_CALL(*fRepositoryMock, EnumerateRootClasses(_, IsContext(context)));
    TClassList received;

    fUnion->EnumerateRootClasses(
        [&received](boost::shared_ptr<ICIMClass> cls) {
            received.push_back(cls);
            return true;
        },
        context);

    EXPECT_EQ(received, TClassList({fAnswers["A"], fAnswers["B"], fAnswers["a"], boost::shared_ptr<ICIMClass>()}));
}

TEST_F(EnumerationTest, NoRootClassesNoCall)
{
    ReportRoots({});
    int calls = 0;
    fUnion->EnumerateRootClasses(
        [&calls](boost::shared_ptr<ICIMClass>) {
            ++calls;
            return true;
        },
        TContextMap());
    EXPECT_EQ(calls, 0);
}

TEST_F(EnumerationTest, FalseAnswerReachesTheSource)
{
    ReportRoots({Reported("A"), Reported("B"), Reported("C")});
    std::vector<std::string> received;
    fUnion->EnumerateRootClasses(
        [&received](boost::shared_ptr<ICIMClass> cls) {
            received.push_back(cls->GetName(TContextMap()));
            return received.size() < 2;
        },
        TContextMap());
    EXPECT_THAT(received, ElementsAre("A", "B"));
}

// Copies share one flag and one set: the enumerating operation reads the
// flag between its sources.
TEST_F(EnumerationTest, ProxyCopiesShareTheFlagAndTheSetOfNames)
{
    bool result = true;
    TUnionEnumerateClassesCallbackProxy::TReportedNames reported;
    std::vector<std::string> received;
    const ICIMClass::TClassCallback callback = [&received](boost::shared_ptr<ICIMClass> cls) {
        received.push_back(cls->GetName(TContextMap()));
        return cls->GetName(TContextMap()) != "Stop";
    };
    const TUnionEnumerateClassesCallbackProxy proxy(fUnion, &callback, &result, &reported);
    const ICIMClass::TClassCallback firstSource(proxy);
    const ICIMClass::TClassCallback secondSource(proxy);

    EXPECT_TRUE(firstSource(Reported("A")));
    EXPECT_TRUE(secondSource(Reported("A")));
    EXPECT_FALSE(secondSource(Reported("Stop")));
    EXPECT_FALSE(result);
    // A name already through answers true and leaves the flag as it is.
    EXPECT_TRUE(firstSource(Reported("A")));
    EXPECT_FALSE(result);
    EXPECT_THAT(received, ElementsAre("A", "Stop"));
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(EnumerationTest, NameCountsAsReportedEvenWhenTheCallbackThrows)
{
    bool result = true;
    TUnionEnumerateClassesCallbackProxy::TReportedNames reported;
    int calls = 0;
    const ICIMClass::TClassCallback callback = [&calls](boost::shared_ptr<ICIMClass>) -> bool {
        ++calls;
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError));
    };
    const TUnionEnumerateClassesCallbackProxy proxy(fUnion, &callback, &result, &reported);
    const boost::shared_ptr<ICIMClass> a = Reported("A");
    EXPECT_THROW(proxy(a), TKSVException);
    EXPECT_TRUE(proxy(a));
    EXPECT_EQ(calls, 1);
}

TEST_F(EnumerationTest, EmptyCallbackFailsAtTheFirstNewName)
{
    ReportRoots({Reported("A")});
    EXPECT_THROW(fUnion->EnumerateRootClasses(ICIMClass::TClassCallback(), TContextMap()), boost::bad_function_call);
}

// The enumeration holds the union namespace weakly: once the caller drops it,
// the next reported class fails the pointer check.
TEST_F(EnumerationTest, UnionNamespaceGoneDuringTheEnumeration)
{
    ReportRoots({Reported("A"), Reported("B")});
    const boost::weak_ptr<TUnionNamespace> watch = fUnion;
    int calls = 0;
    try {
        fUnion->EnumerateRootClasses(
            [this, &calls](boost::shared_ptr<ICIMClass>) {
                ++calls;
                fUnion.reset();
                return true;
            },
            TContextMap());
        ADD_FAILURE() << "no exception";
    } catch (const TKSVException& error) {
        EXPECT_EQ(error.GetCode(), static_cast<unsigned int>(TKSVStatusCode::kEmptyPointer));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(watch.expired());
}

TEST_F(EnumerationTest, EmptyReportedClassFailsThePointerCheck)
{
    ReportRoots({boost::shared_ptr<ICIMClass>()});
    EXPECT_THROW(fUnion->EnumerateRootClasses([](boost::shared_ptr<ICIMClass>) { return true; }, TContextMap()),
                 TKSVException);
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
