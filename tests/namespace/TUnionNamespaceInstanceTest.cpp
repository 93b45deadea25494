// Instance lookup by object path: through the union class of the path's
// exact class name to the namespaces of its underlying classes, in order.
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/class/MockCIMInstance.h"
#include "tests/namespace/UnionNamespaceFixture.h"
#include "tests/support/ContextMatchers.h"
#include "tests/support/RecordingLogger.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::_;
using testing::Return;

// Checks that an instance lookup passes the caller's path and context unchanged to the namespaces
// holding the path's class, and stops at the first instance or exception. A table gives three
// namespaces an answer each and states how many of them may be asked. The remaining tests cover
// class names without a match, a union with nothing attached and an underlying class that has lost
// its namespace. The repository is a strict mock throughout, so an unexpected call to it fails the
// test.
MATCHER_P(IsPath, text, "is the path " + std::string(text))
{
    // Both sides go through ToString, so the comparison does not depend on how the text was first
    // written.
    return arg.ToString() == TCIMReference::Parse(text).ToString();
}

const char kPath[] = "CIM_A.Name=\"one\"";

// Three namespaces that all have CIM_A; each answers GetInstance as its row says.
enum EAnswer {
    kNothing,
    kInstance,
    kThrows,
};

// When throws is set, winner is not looked at; asked still counts the namespace that threw.
struct TInstanceCase {
    const char* description;
    std::vector<EAnswer> answers;
    int winner; // -1: empty
    int asked;  // namespaces asked, from the first
    bool throws;
};

// Example: kNothing, kInstance, kNothing gives winner 1 and asked 2, since index 0 answers empty,
// index 1 ends the search and index 2 must stay untouched.
const TInstanceCase kInstanceCases[] = {
    {"in the second only", {kNothing, kInstance, kNothing}, 1, 2, false},
    {"first non-empty wins, later ones not asked", {kInstance, kInstance, kInstance}, 0, 1, false},
    {"nobody knows it", {kNothing, kNothing, kNothing}, -1, 3, false},
    {"an exception ends the search though a later one knows it", {kThrows, kInstance, kInstance}, -1, 1, true},
    {"an exception after an empty answer", {kNothing, kThrows, kInstance}, -1, 2, true},
};

class InstanceTest : public testing::Test {
protected:
    // The union is made from fRepository, so fRepository has to be declared before fUnion.
    InstanceTest() : fRepository(new testing::StrictMock<MockCIMNamespace>()), fUnion(MakeUnionNamespace(fRepository))
    {
    }

    ScopedRecordingLogger fLogger;
    boost::shared_ptr<ICIMNamespace> fRepository;
    boost::shared_ptr<TUnionNamespace> fUnion;
};

TEST_F(InstanceTest, NamespacesAreAskedInOrderUntilOneAnswers)
{
    for (const TInstanceCase& row : kInstanceCases) {
        SCOPED_TRACE(row.description);
        fUnion = MakeUnionNamespace(fRepository);
        const TContextMap context = MarkedContext();
        std::vector<boost::shared_ptr<TFakeNamespace>> underlying;
        std::vector<boost::shared_ptr<ICIMInstance>> instances;
        for (std::size_t i = 0; i < row.answers.size(); ++i) {
            underlying.emplace_back(new TFakeNamespace(i == 0 ? "plugin" : "other"));
            // Every namespace gets the same class name, so the one union class has three
            // underlying classes to go through.
            underlying[i]->Add("CIM_A");
            instances.emplace_back(new testing::NiceMock<MockCIMInstance>());
            auto& call = EXPECT_CALL(*underlying[i]->fNamespace, GetInstance(IsPath(kPath), IsContext(context)));
            // An index at or past asked must see no call. For the others one call is due; kNothing
            // adds no action and so leaves the mock's default answer.
            if (static_cast<int>(i) >= row.asked) {
                call.Times(0);
            } else if (row.answers[i] == kInstance) {
                call.WillOnce(Return(instances[i]));
            } else if (row.answers[i] == kThrows) {
                call.WillOnce(testing::Throw(std::runtime_error("down")));
            }
            fUnion->AddUnderlyingNamespace(underlying[i]->fNamespace, TContextMap());
        }

        if (row.throws) {
            EXPECT_THROW(fUnion->GetInstance(TCIMReference::Parse(kPath), context), std::runtime_error);
        } else {
            const boost::shared_ptr<ICIMInstance> expected =
                row.winner < 0 ? boost::shared_ptr<ICIMInstance>() : instances[row.winner];
            EXPECT_EQ(fUnion->GetInstance(TCIMReference::Parse(kPath), context), expected);
        }
        fUnion.reset();
        for (const boost::shared_ptr<TFakeNamespace>& ns : underlying) {
            // Settles the expected calls while the row's description is still in the trace, rather
            // than relying on when the mock is destroyed.
            testing::Mock::VerifyAndClearExpectations(ns->fNamespace.get());
        }
    }
}

TEST_F(InstanceTest, ClassNameMustMatchExactly)
{
    TFakeNamespace underlying;
    underlying.Add("CIM_A");
    fUnion->AddUnderlyingNamespace(underlying.fNamespace, TContextMap());
    EXPECT_CALL(*underlying.fNamespace, GetInstance(_, _)).Times(0);

    EXPECT_FALSE(fUnion->GetInstance(TCIMReference::Parse("cim_a.Name=\"one\""), TContextMap()));
    EXPECT_FALSE(fUnion->GetInstance(TCIMReference::Parse("CIM_B.Name=\"one\""), TContextMap()));
    // A default path names no attached class, and is answered like an unknown name: empty, without
    // an exception.
    EXPECT_FALSE(fUnion->GetInstance(TCIMReference(), TContextMap()));
}

TEST_F(InstanceTest, NothingAttachedAnswersEmpty)
{
    // The strict repository also shows that the lookup does not turn to it when no union class
    // exists.
    EXPECT_FALSE(fUnion->GetInstance(TCIMReference::Parse(kPath), TContextMap()));
}

TEST_F(InstanceTest, UnderlyingClassWithoutNamespaceFailsThePointerCheck)
{
    TFakeNamespace underlying;
    const boost::shared_ptr<TNiceClass> cls = underlying.Add("CIM_A");
    fUnion->AddUnderlyingNamespace(underlying.fNamespace, TContextMap());
    // Changed after attaching, so the class is already in the union and the namespace is found
    // missing at lookup time. That is an error, not a reason to try the next class.
    ON_CALL(*cls, GetNamespace(_)).WillByDefault(Return(boost::shared_ptr<ICIMNamespace>()));
    try {
        fUnion->GetInstance(TCIMReference::Parse(kPath), TContextMap());
        ADD_FAILURE() << "no exception";
    } catch (const TKSVException& error) {
        EXPECT_EQ(error.GetCode(), static_cast<unsigned int>(TKSVStatusCode::kEmptyPointer));
    }
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
