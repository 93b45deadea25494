// Each fault fires once, at the first call of its point (and the point must
// be reached); later calls behave normally.
// Faults during the attachment of a second namespace B: what reaches the
// host, how far the attachment got, and that A's part of the view is intact.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/faults/FaultFixture.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::_;

// Attaches namespace B with a failure planted at one step and checks how far the attachment got. A
// row's inject sets an expectation on one of B's mocks, then the parameterized test attaches B and
// compares the escaped exception and the union's state with outcome and reached. Read together,
// the rows give the order of the steps: the class walk, the listing of the namespace, the "<root>"
// lookup, the upcall namespace. Two further tests cover an empty namespace and a second attempt
// after a failure.
struct AttachmentFault {
    const char* point;
    std::function<void(FaultFixture&)> inject;
    std::string outcome;
    // How far the attachment got.
    struct {
        bool listed;
        // Includes A's root class, so 1 means that B's was not added and 2 that it was.
        std::size_t rootClasses;
        std::vector<std::string> recordedOfB;
        int upcalls;
    } reached;
};

// GoogleTest prints a failing parameter through this operator; without it the row would appear as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const AttachmentFault& fault)
{
    return out << fault.point;
}

const AttachmentFault kAttachmentFaults[] = {
    {"root enumeration throws the host's exception",
     [](FaultFixture& f) {
         FailOnce(EXPECT_CALL(*f.fB.fNamespace, EnumerateRootClasses(_, _)), testing::Throw(InjectedHostError()));
     },
     kInjectedHostOutcome,
     {false, 1, {}, 0}},
    {"a class name query throws in the middle of the walk",
     [](FaultFixture& f) { FailOnce(EXPECT_CALL(*f.fBChild, GetName(_)), testing::Throw(InjectedHostError())); },
     kInjectedHostOutcome,
     {false, 1, {"B_Root"}, 0}},
    {"a subclass enumeration throws a standard exception",
     [](FaultFixture& f) {
         // B_Child is recorded before its subclasses are asked for, so it stays in the expected
         // list, while Shared, found below it, is missing.
         FailOnce(EXPECT_CALL(*f.fBChild, EnumerateSubClasses(_, _, _)), testing::Throw(InjectedStdError()));
     },
     kInjectedStdOutcome,
     {false, 1, {"B_Root", "B_Child"}, 0}},
    {"a subclass enumeration throws from outside the standard family",
     [](FaultFixture& f) {
         FailOnce(EXPECT_CALL(*f.fBRoot, EnumerateSubClasses(_, _, _)), testing::Throw(kInjectedInt));
     },
     kInjectedIntOutcome,
     {false, 1, {"B_Root"}, 0}},
    {"the root enumeration reports an empty class",
     [](FaultFixture& f) {
         // The enumeration itself succeeds here; the failure comes from the pointer check on the
         // class it reports.
         FailOnce(
             EXPECT_CALL(*f.fB.fNamespace, EnumerateRootClasses(_, _)),
             [](const ICIMClass::TClassCallback& callback, TContextMap) { callback(boost::shared_ptr<ICIMClass>()); });
     },
     kEmptyPointerOutcome,
     {false, 1, {}, 0}},
    {"the \"<root>\" lookup throws after the walk",
     [](FaultFixture& f) {
         // Matches this one name. Lookups of other names fall through to the fixture's general
         // GetClass expectation.
         FailOnce(EXPECT_CALL(*f.fB.fNamespace, GetClass("<root>", _)), testing::Throw(InjectedHostError()));
     },
     kInjectedHostOutcome,
     {true, 1, {"B_Root", "B_Child", "Shared"}, 0}},
    {"setting the upcall namespace throws last",
     [](FaultFixture& f) {
         // The throwing action replaces the default one that counts upcalls, hence 0 upcalls
         // although the step was reached. B's root class is already in by then, hence 2.
         FailOnce(EXPECT_CALL(*f.fB.fNamespace, SetUpcallNamespace(_, _)), testing::Throw(InjectedStdError()));
     },
     kInjectedStdOutcome,
     {true, 2, {"B_Root", "B_Child", "Shared"}, 0}},
    {"no fault", [](FaultFixture&) {}, "nothing", {true, 2, {"B_Root", "B_Child", "Shared"}, 1}},
};

class AttachmentFaultTest : public FaultFixture, public testing::WithParamInterface<AttachmentFault> {
protected:
    // The names whose union class holds B's class of that name.
    std::vector<std::string> RecordedOfB()
    {
        std::vector<std::string> names;
        // The result follows this fixed order, not the order of recording, so the expected lists
        // must name B_Root, B_Child and Shared in that order.
        for (const boost::shared_ptr<TNiceClass>& cls : {fBRoot, fBChild, fBShared}) {
            const TClassList underlying = UnderlyingClassesOf(*fUnion, cls->fName);
            // Compares pointers, not names: A has a class called Shared too, so a filled entry
            // alone would not prove that B's class arrived.
            if (std::find(underlying.begin(), underlying.end(), cls) != underlying.end()) {
                names.push_back(cls->fName);
            }
        }
        return names;
    }
};

TEST_P(AttachmentFaultTest, ReachesTheHostAndKeepsWhatWasAttachedBefore)
{
    const AttachmentFault& fault = GetParam();
    // Must come before the attachment, because gMock expectations have to be set before the mocked
    // calls are made.
    fault.inject(*this);

    EXPECT_EQ(Outcome([this] { fUnion->AddUnderlyingNamespace(fB.fNamespace, TContextMap()); }), fault.outcome);

    // A is attached by the fixture's constructor, so the count starts at 1.
    EXPECT_EQ(fUnion->GetUnderlyingNamespaces().size(), fault.reached.listed ? 2u : 1u);
    EXPECT_EQ(fUnion->GetUnionRootClass()->GetUnderlyingClasses().size(), fault.reached.rootClasses);
    EXPECT_EQ(RecordedOfB(), fault.reached.recordedOfB);
    EXPECT_EQ(fBUpcalls, fault.reached.upcalls);
    ExpectAttachedBeforeStillAnswers();
}

INSTANTIATE_TEST_SUITE_P(EachStep, AttachmentFaultTest, testing::ValuesIn(kAttachmentFaults));

TEST_F(FaultFixture, AttachingAnEmptyNamespaceFailsThePointerCheckAndChangesNothing)
{
    EXPECT_EQ(Outcome([this] { fUnion->AddUnderlyingNamespace(boost::shared_ptr<ICIMNamespace>(), TContextMap()); }),
              kEmptyPointerOutcome);
    EXPECT_EQ(fUnion->GetUnderlyingNamespaces().size(), 1u);
    ExpectAttachedBeforeStillAnswers();
}

TEST_F(FaultFixture, AFailedAttachmentCanBeRepeatedOnceTheFaultIsGone)
{
    // Without a WillRepeatedly a second call on this mock would fail the test, so the retry below
    // needs a new namespace object.
    EXPECT_CALL(*fB.fNamespace, EnumerateRootClasses(_, _)).WillOnce(testing::Throw(InjectedHostError()));
    EXPECT_EQ(Outcome([this] { fUnion->AddUnderlyingNamespace(fB.fNamespace, TContextMap()); }), kInjectedHostOutcome);

    fB = TFakeNamespace("beta");
    const boost::shared_ptr<TNiceClass> retried = fB.Add("B_Root");
    fUnion->AddUnderlyingNamespace(fB.fNamespace, TContextMap());

    // Exactly one class, the new one: fBRoot, which belongs to the first attempt, must not appear
    // beside it.
    EXPECT_EQ(UnderlyingClassesOf(*fUnion, "B_Root"), TClassList(1, retried));
    ExpectAttachedBeforeStillAnswers();
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
