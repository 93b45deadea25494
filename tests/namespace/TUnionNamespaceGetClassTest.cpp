// Class lookup: the repository first, then the namespace that "nspID"
// names, the "plugin" rule, the log line, the guard around the repository
// step only, and the contexts of every call.
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

// Runs class lookup on a union namespace against a mocked repository and fake attached namespaces.
// One table covers the normal outcomes: each row sets the repository's behaviour, attaches
// namespaces in order, looks up CIM_A and compares the answer, the namespaces asked and the log.
// The tests after it pin down contexts, caching, exceptions and a repository that is gone.
// Expectations on calls are set after the namespaces are attached, so that calls made while
// attaching do not count.
const char kMissing[] = "TUnionNamespace::GetClass() CIM_A can not be found in fUnionRepositoryNamespace";

// The first two values lead to fRepositoryClass when no attached namespace wins, the last two to
// an empty pointer. A log line is expected for kThrows alone: an empty answer leaves the log
// empty.
enum ERepository {
    kCollected,    // has the class and reports it collected
    kNotCollected, // has the class
    kEmptyAnswer,  // answers an empty pointer
    kThrows,       // throws a standard exception
};

// Indexes in winner and asked count from 0 in the order of providers, which is also the order of
// attachment. The test compares asked as a whole, so a namespace asked too early, twice or
// needlessly fails the row.
struct TLookupCase {
    const char* description;
    // A null pointer leaves the key out of the context altogether, which is a different case from
    // an entry with some value.
    const char* nspID; // nullptr: no entry
    ERepository repository;
    std::vector<std::string> providers; // of the attached namespaces, in order
    int winner;                         // index of the answering namespace, -1: the repository's answer
    std::vector<int> asked;             // namespaces asked for the class
};

// Example: with "plugin", a class that is not collected and providers other, plugin, plugin, index
// 0 is passed over by name and index 1 answers, so index 2 is not asked: winner 1, asked {1}. If
// the same class were collected, "plugin" would leave the repository's class in place, while
// "other" takes the attached namespace either way.
const TLookupCase kLookupCases[] = {
    {"no entry: the repository's class, nobody else asked", nullptr, kNotCollected, {"plugin", "other"}, -1, {}},
    {"no entry, class only below: empty", nullptr, kEmptyAnswer, {"plugin"}, -1, {}},
    {"no entry, repository throws: empty", nullptr, kThrows, {"plugin"}, -1, {}},
    {"plugin, collected: the repository wins", "plugin", kCollected, {"plugin"}, -1, {}},
    {"plugin, not collected: first plugin namespace", "plugin", kNotCollected, {"other", "plugin", "plugin"}, 1, {1}},
    {"plugin, not collected, no plugin namespace", "plugin", kNotCollected, {"other"}, -1, {}},
    {"plugin, repository empty: goes on as not collected", "plugin", kEmptyAnswer, {"plugin"}, 0, {0}},
    {"plugin, repository throws: goes on as not collected", "plugin", kThrows, {"plugin"}, 0, {0}},
    {"other name: first namespace of it, collected or not", "other", kCollected, {"plugin", "other", "other"}, 1, {1}},
    {"other name, none attached: the repository's", "other", kNotCollected, {"plugin"}, -1, {}},
    {"other name, repository lacks it", "other", kThrows, {"other"}, 0, {0}},
    {"case differs from plugin: no special rule", "Plugin", kCollected, {"plugin", "Plugin"}, 1, {1}},
    {"nothing attached", "plugin", kNotCollected, {}, -1, {}},
    {"nothing attached, nothing anywhere", "plugin", kEmptyAnswer, {}, -1, {}},
};

class GetClassTest : public testing::Test {
protected:
    // The members are set in the order of their declaration: the raw pointer comes first, then
    // fRepository takes ownership of the same mock. Swapping the declarations would hand
    // fRepository an unset pointer.
    GetClassTest()
        : fRepositoryMock(new TNiceNamespace()), fRepository(fRepositoryMock),
          fRepositoryClass(new TNiceClass("CIM_A")), fUnion(MakeUnionNamespace(fRepository))
    {
    }

    // May be called again on the same mock: gmock uses the newest matching ON_CALL, so each table
    // row replaces the repository behaviour of the row before.
    void SetRepository(ERepository behaviour)
    {
        switch (behaviour) {
        case kCollected:
        case kNotCollected:
            // Both cases return the same class object and differ in this flag alone, so a
            // different outcome can come from nothing but the collected state.
            ON_CALL(*fRepositoryClass, hasCollected()).WillByDefault(Return(behaviour == kCollected));
            ON_CALL(*fRepositoryMock, GetClass("CIM_A", _)).WillByDefault(Return(fRepositoryClass));
            break;
        case kEmptyAnswer:
            ON_CALL(*fRepositoryMock, GetClass("CIM_A", _)).WillByDefault(Return(boost::shared_ptr<ICIMClass>()));
            break;
        case kThrows:
            ON_CALL(*fRepositoryMock, GetClass("CIM_A", _))
                .WillByDefault(testing::Throw(TKSVException(TKSVStatusCode(TKSVStatusCode::kNotFound))));
            break;
        }
    }

    ScopedRecordingLogger fLogger;
    // Used to set expectations, not to own: it is valid just as long as fRepository keeps the mock
    // alive.
    TNiceNamespace* fRepositoryMock;
    boost::shared_ptr<ICIMNamespace> fRepository;
    boost::shared_ptr<TNiceClass> fRepositoryClass;
    boost::shared_ptr<TUnionNamespace> fUnion;
};

TEST_F(GetClassTest, OutcomeTable)
{
    for (const TLookupCase& row : kLookupCases) {
        SCOPED_TRACE(row.description);
        // A new union per row, because namespaces attached for an earlier row would otherwise take
        // part in this lookup.
        fUnion = MakeUnionNamespace(fRepository);
        SetRepository(row.repository);
        fLogger->Clear();
        std::vector<boost::shared_ptr<TFakeNamespace>> underlying;
        std::vector<boost::shared_ptr<ICIMClass>> answers;
        std::vector<int> asked;
        for (std::size_t i = 0; i < row.providers.size(); ++i) {
            underlying.emplace_back(new TFakeNamespace(row.providers[i]));
            answers.emplace_back(new TNiceClass("CIM_A"));
            const boost::shared_ptr<ICIMClass> answer = answers.back();
            // The lambda copies the index and the answer but refers to the row's own list, so the
            // calls of all namespaces land in one sequence.
            ON_CALL(*underlying[i]->fNamespace, GetClass("CIM_A", _))
                .WillByDefault([&asked, i, answer](const std::string&, TContextMap) {
                    asked.push_back(static_cast<int>(i));
                    return answer;
                });
            fUnion->AddUnderlyingNamespace(underlying[i]->fNamespace, TContextMap());
        }
        TContextMap context = MarkedContext();
        if (row.nspID != nullptr) {
            context["nspID"] = TCIMValue(row.nspID);
        }

        const boost::shared_ptr<ICIMClass> result = fUnion->GetClass("CIM_A", context);

        // Stays empty when the repository gives no class and no namespace wins, as in the rows
        // with winner -1 and kThrows or kEmptyAnswer.
        boost::shared_ptr<ICIMClass> expected;
        if (row.winner >= 0) {
            expected = answers[row.winner];
        } else if (row.repository == kCollected || row.repository == kNotCollected) {
            expected = fRepositoryClass;
        }
        EXPECT_EQ(result, expected);
        EXPECT_EQ(asked, row.asked);
        if (row.repository == kThrows) {
            EXPECT_THAT(fLogger->Lines(), ElementsAre(RecordingLogger::TLine(ILogger::kInfo, kMissing)));
        } else {
            EXPECT_THAT(fLogger->Lines(), IsEmpty());
        }
        // Dropped before the row's locals go, so that no union outlives the fakes and the list
        // their lambdas write to.
        fUnion.reset();
    }
}

TEST_F(GetClassTest, RepositoryGetsTheCallersContextAndEveryOtherCallAnEmptyOne)
{
    TFakeNamespace other("other");
    TFakeNamespace plugin("plugin");
    // The namespace that does not match is attached first, so the search has to read its
    // provider's name and go on to the second.
    fUnion->AddUnderlyingNamespace(other.fNamespace, TContextMap());
    fUnion->AddUnderlyingNamespace(plugin.fNamespace, TContextMap());
    TContextMap context = MarkedContext();
    context["nspID"] = TCIMValue("plugin");

    EXPECT_CALL(*fRepositoryMock, GetClass("CIM_A", IsContext(context)));
    for (TFakeNamespace* ns : {&other, &plugin}) {
        // Without a Times clause gmock expects exactly one call, so the name of each namespace is
        // read once per lookup, including the one that does not match.
        EXPECT_CALL(*ns->fNamespace, GetNamespaceProvider(IsEmptyContext()));
        EXPECT_CALL(*ns->fProvider, GetName(IsEmptyContext()));
    }
    EXPECT_CALL(*other.fNamespace, GetClass("CIM_A", _)).Times(0);
    EXPECT_CALL(*plugin.fNamespace, GetClass("CIM_A", IsEmptyContext()));

    fUnion->GetClass("CIM_A", context);
}

TEST_F(GetClassTest, NothingIsCachedBetweenCalls)
{
    TFakeNamespace plugin("plugin");
    fUnion->AddUnderlyingNamespace(plugin.fNamespace, TContextMap());
    TContextMap context;
    context["nspID"] = TCIMValue("plugin");
    EXPECT_CALL(*fRepositoryMock, GetClass("CIM_A", _)).Times(2);
    // Two equal lookups must read the provider's name twice; a remembered match or class would
    // leave this count, or the repository's, at one.
    EXPECT_CALL(*plugin.fProvider, GetName(_)).Times(2);
    fUnion->GetClass("CIM_A", context);
    fUnion->GetClass("CIM_A", context);
}

// Only the repository step is guarded, and only against the standard family.
TEST_F(GetClassTest, WhatIsNotCaught)
{
    TFakeNamespace plugin("plugin");
    fUnion->AddUnderlyingNamespace(plugin.fNamespace, TContextMap());
    TContextMap context;
    context["nspID"] = TCIMValue("plugin");

    // An int is outside the std::exception family, so it passes through the repository guard to
    // the caller.
    ON_CALL(*fRepositoryMock, GetClass("CIM_A", _)).WillByDefault(testing::Throw(42));
    EXPECT_THROW(fUnion->GetClass("CIM_A", TContextMap()), int);

    // Replaces the throwing default, so that the lookup gets past the repository and reaches the
    // attached namespace, where even a standard exception is passed on.
    ON_CALL(*fRepositoryMock, GetClass("CIM_A", _)).WillByDefault(Return(boost::shared_ptr<ICIMClass>()));
    EXPECT_CALL(*plugin.fNamespace, GetClass("CIM_A", _)).WillOnce(testing::Throw(std::runtime_error("below")));
    EXPECT_THROW(fUnion->GetClass("CIM_A", context), std::runtime_error);

    // The provider is checked before its name is read: an empty pointer ends the lookup with
    // kEmptyPointer instead of counting as no match.
    EXPECT_CALL(*plugin.fNamespace, GetNamespaceProvider(_)).WillOnce(Return(boost::shared_ptr<INamespaceProvider>()));
    try {
        fUnion->GetClass("CIM_A", context);
        ADD_FAILURE() << "no exception";
    } catch (const TKSVException& error) {
        EXPECT_EQ(error.GetCode(), static_cast<unsigned int>(TKSVStatusCode::kEmptyPointer));
    }

    // An "nspID" that does not convert to a string.
    context["nspID"] = TCIMValue::FromTextArray(TCIMValue::TCIMType::kString, {"plugin", "other"});
    // The single calls expected of the plugin namespace are used up by now, so the conversion has
    // to fail before its provider or class is asked for again.
    EXPECT_THROW(fUnion->GetClass("CIM_A", context), TKSVException);
}

TEST_F(GetClassTest, ExpiredRepositoryIsLoggedAndTheMatchedNamespaceStillAnswers)
{
    TFakeNamespace other("other");
    const boost::shared_ptr<ICIMClass> answer(new TNiceClass("CIM_A"));
    ON_CALL(*other.fNamespace, GetClass("CIM_A", _)).WillByDefault(Return(answer));
    fUnion->AddUnderlyingNamespace(other.fNamespace, TContextMap());
    // Destroys the repository, as the union holds it weakly. From here on fRepositoryMock points
    // to nothing and must not be used.
    fRepository.reset();
    TContextMap context;
    context["nspID"] = TCIMValue("other");

    EXPECT_EQ(fUnion->GetClass("CIM_A", context), answer);
    EXPECT_THAT(fLogger->LinesAt(ILogger::kInfo), ElementsAre(kMissing));
    // Without an "nspID" nothing stands in for the lost repository, so the answer is empty
    // although the attached namespace has the class.
    EXPECT_FALSE(fUnion->GetClass("CIM_A", TContextMap()));
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
