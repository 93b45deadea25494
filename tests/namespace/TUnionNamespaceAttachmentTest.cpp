// Attachment: the depth-first walk into the union class map, the list of
// underlying namespaces, the root union class, the upcall namespace, the
// contexts each call gets, and what a fault at each step leaves behind.
#include <functional>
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
using testing::StrictMock;

typedef std::vector<boost::shared_ptr<ICIMNamespace>> TNamespaceList;

// Gives each test a fresh union namespace over a strict repository mock: a call on the repository
// without a matching expectation fails the test. fRepository must stay declared before fUnion,
// because members are initialised in declaration order and fUnion is built from it. fLogger comes
// first and therefore outlives both.
class AttachmentTest : public testing::Test {
protected:
    AttachmentTest() : fRepository(new StrictMock<MockCIMNamespace>()), fUnion(MakeUnionNamespace(fRepository)) {}

    // The union root class does not exist until an attachment has got as far as the root step, so
    // an empty pointer is reported as an empty list.
    TClassList RootClasses() const
    {
        return fUnion->GetUnionRootClass() ? fUnion->GetUnionRootClass()->GetUnderlyingClasses() : TClassList();
    }

    ScopedRecordingLogger fLogger;
    boost::shared_ptr<ICIMNamespace> fRepository;
    boost::shared_ptr<TUnionNamespace> fUnion;
};

TEST_F(AttachmentTest, WalkIsDepthFirstPreOrderAndRecordsEveryClassOnce)
{
    TFakeNamespace underlying;
    const boost::shared_ptr<TNiceClass> a = underlying.Add("A");
    const boost::shared_ptr<TNiceClass> a1 = underlying.Add("A1", a);
    const boost::shared_ptr<TNiceClass> a1x = underlying.Add("A1x", a1);
    const boost::shared_ptr<TNiceClass> a1xy = underlying.Add("A1xy", a1x);
    const boost::shared_ptr<TNiceClass> a2 = underlying.Add("A2", a);
    const boost::shared_ptr<TNiceClass> b = underlying.Add("B");

    fUnion->AddUnderlyingNamespace(underlying.fNamespace, TContextMap());

    // The visit list is what proves the order: a breadth-first walk would reach B before A1. The
    // map keys come out sorted, and for these names sorting happens to give the same sequence.
    EXPECT_THAT(underlying.fVisited, ElementsAre("A", "A1", "A1x", "A1xy", "A2", "B"));
    EXPECT_THAT(MapKeys(*fUnion), ElementsAre("A", "A1", "A1x", "A1xy", "A2", "B"));
    EXPECT_EQ(UnderlyingClassesOf(*fUnion, "A1xy"), TClassList({a1xy}));
    EXPECT_EQ(fUnion->GetUnderlyingNamespaces(), TNamespaceList({underlying.fNamespace}));
    EXPECT_EQ(RootClasses(), TClassList({underlying.fRootClass}));
}

// The caller's context goes to the enumerations of classes, while name queries, the root class
// lookup and the upcall setting get an empty one.
TEST_F(AttachmentTest, EachCallGetsTheContextItsRoleRequires)
{
    TFakeNamespace underlying;
    const boost::shared_ptr<TNiceClass> a = underlying.Add("A");
    const boost::shared_ptr<TNiceClass> a1 = underlying.Add("A1", a);
    const TContextMap context = MarkedContext("attach");

    // An expectation without an action falls back to the mock's default action, so the fake must
    // still deliver its classes here for the walk to reach A and A1.
    EXPECT_CALL(*underlying.fNamespace, EnumerateRootClasses(_, IsContext(context)));
    for (const boost::shared_ptr<TNiceClass>& cls : {a, a1}) {
        EXPECT_CALL(*cls, GetName(IsEmptyContext())).Times(testing::AtLeast(1));
        // Forbids a name query with any other context. The expectation above alone would only ask
        // for at least one query with an empty context.
        EXPECT_CALL(*cls, GetName(testing::Not(IsEmptyContext()))).Times(0);
        // Direct subclasses only, with the attachment's context.
        EXPECT_CALL(*cls, EnumerateSubClasses(_, false, IsContext(context)));
    }
    EXPECT_CALL(*underlying.fNamespace, GetClass("<root>", IsEmptyContext()));
    EXPECT_CALL(*underlying.fNamespace, SetUpcallNamespace(SameObject(fUnion.get()), IsEmptyContext()));

    fUnion->AddUnderlyingNamespace(underlying.fNamespace, context);
}

TEST_F(AttachmentTest, SameNameFromTwoNamespacesMakesOneUnionClassInAttachmentOrder)
{
    TFakeNamespace first;
    TFakeNamespace second("other");
    const boost::shared_ptr<TNiceClass> firstA = first.Add("CIM_A");
    const boost::shared_ptr<TNiceClass> secondA = second.Add("CIM_A");
    // Letter case makes another name, within one namespace and across two.
    const boost::shared_ptr<TNiceClass> lower = first.Add("cim_a");
    const boost::shared_ptr<TNiceClass> upper = second.Add("CIM_a", secondA);

    fUnion->AddUnderlyingNamespace(first.fNamespace, TContextMap());
    fUnion->AddUnderlyingNamespace(second.fNamespace, TContextMap());

    // Keys sort by character code, with upper case before lower: 'A' is 65 and 'a' is 97, so CIM_A
    // precedes CIM_a, and both precede cim_a. The order of attachment shows in the class lists
    // below instead.
    EXPECT_THAT(MapKeys(*fUnion), ElementsAre("CIM_A", "CIM_a", "cim_a"));
    EXPECT_EQ(UnderlyingClassesOf(*fUnion, "CIM_A"), TClassList({firstA, secondA}));
    EXPECT_EQ(UnderlyingClassesOf(*fUnion, "cim_a"), TClassList({lower}));
    EXPECT_EQ(UnderlyingClassesOf(*fUnion, "CIM_a"), TClassList({upper}));
    EXPECT_EQ(fUnion->GetUnderlyingNamespaces(), TNamespaceList({first.fNamespace, second.fNamespace}));
    EXPECT_EQ(RootClasses(), TClassList({first.fRootClass, second.fRootClass}));
}

// Listing, rooting and the upcall do not depend on the walk finding a class.
TEST_F(AttachmentTest, NamespaceWithoutClassesIsStillListedRootedAndUpcalled)
{
    TFakeNamespace empty;
    EXPECT_CALL(*empty.fNamespace, SetUpcallNamespace(SameObject(fUnion.get()), _));

    fUnion->AddUnderlyingNamespace(empty.fNamespace, TContextMap());

    EXPECT_THAT(MapKeys(*fUnion), IsEmpty());
    EXPECT_EQ(fUnion->GetUnderlyingNamespaces(), TNamespaceList({empty.fNamespace}));
    EXPECT_EQ(RootClasses(), TClassList({empty.fRootClass}));
}

// Attachment does not look for duplicates: the second call appends the same namespace, class and
// root class again.
TEST_F(AttachmentTest, NamespaceAttachedTwiceCountsTwiceEverywhere)
{
    TFakeNamespace underlying;
    const boost::shared_ptr<TNiceClass> a = underlying.Add("A");

    fUnion->AddUnderlyingNamespace(underlying.fNamespace, TContextMap());
    fUnion->AddUnderlyingNamespace(underlying.fNamespace, TContextMap());

    EXPECT_EQ(fUnion->GetUnderlyingNamespaces(), TNamespaceList({underlying.fNamespace, underlying.fNamespace}));
    EXPECT_EQ(UnderlyingClassesOf(*fUnion, "A"), TClassList({a, a}));
    EXPECT_EQ(RootClasses(), TClassList({underlying.fRootClass, underlying.fRootClass}));
}

TEST_F(AttachmentTest, AfterClearInstancesANewMapStartsWhileTheRootClassGoesOn)
{
    TFakeNamespace before;
    TFakeNamespace after("other");
    before.Add("Old");
    const boost::shared_ptr<TNiceClass> shared = after.Add("Shared");
    before.Add("Shared");
    fUnion->AddUnderlyingNamespace(before.fNamespace, TContextMap());

    // Empties the class map and the namespace list but keeps the union root class. Hence "Old" is
    // gone and "Shared" has only its new class, while the root still lists the class from before,
    // followed by the new one.
    fUnion->ClearInstances();
    fUnion->AddUnderlyingNamespace(after.fNamespace, TContextMap());

    EXPECT_THAT(MapKeys(*fUnion), ElementsAre("Shared"));
    EXPECT_EQ(UnderlyingClassesOf(*fUnion, "Shared"), TClassList({shared}));
    EXPECT_EQ(fUnion->GetUnderlyingNamespaces(), TNamespaceList({after.fNamespace}));
    EXPECT_EQ(RootClasses(), TClassList({before.fRootClass, after.fRootClass}));
}

// A fault at each step: what stays is what the steps before it did.
TEST_F(AttachmentTest, FaultAtEachStepKeepsWhatWasDoneBefore)
{
    // One fault and the state it must leave. inject receives the fake namespace and its class A1,
    // and the remaining fields say what is expected after the throw.
    struct TCase {
        const char* description;
        std::function<void(TFakeNamespace&, const boost::shared_ptr<TNiceClass>& sub)> inject;
        std::vector<std::string> keys;
        bool listed;
        bool rooted;
        // Whether the upcall step is reached, not whether it succeeds: it is true in the last row,
        // where the call itself throws.
        bool upcalled;
    };
    const TCase cases[] = {
        {"root classes cannot be enumerated",
         [](TFakeNamespace& ns, const boost::shared_ptr<TNiceClass>&) {
             // The walk fails before the first class, so neither map nor list receives anything.
             EXPECT_CALL(*ns.fNamespace, EnumerateRootClasses(_, _))
                 .WillOnce(testing::Throw(TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError))));
         },
         {},
         false,
         false,
         false},
        {"a subclass's name fails mid-walk",
         [](TFakeNamespace&, const boost::shared_ptr<TNiceClass>& sub) {
             // A is recorded before its subclasses are visited. A1 then throws, so B is never
             // reached and A alone remains. The fault repeats because the number of name queries
             // is not fixed here.
             EXPECT_CALL(*sub, GetName(_)).WillRepeatedly(testing::Throw(std::runtime_error("gone")));
         },
         {"A"},
         false,
         false,
         false},
        {"the root class cannot be had",
         [](TFakeNamespace& ns, const boost::shared_ptr<TNiceClass>&) {
             // The walk and the listing are complete by now, so all three keys and the namespace
             // stay, but no union root class exists yet.
             EXPECT_CALL(*ns.fNamespace, GetClass("<root>", _)).WillOnce(testing::Throw(std::runtime_error("no root")));
         },
         {"A", "A1", "B"},
         true,
         false,
         false},
        {"the upcall cannot be set",
         [](TFakeNamespace& ns, const boost::shared_ptr<TNiceClass>&) {
             // This is the last step, so everything before it remains in place although the
             // attachment as a whole throws.
             EXPECT_CALL(*ns.fNamespace, SetUpcallNamespace(_, _))
                 .WillOnce(testing::Throw(TKSVException(TKSVStatusCode(TKSVStatusCode::kRefused))));
         },
         {"A", "A1", "B"},
         true,
         true,
         true},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.description);
        // Each row needs its own union namespace, since the state left by one fault would
        // otherwise count towards the next.
        const boost::shared_ptr<TUnionNamespace> unionNamespace = MakeUnionNamespace(fRepository);
        TFakeNamespace underlying;
        const boost::shared_ptr<TNiceClass> a = underlying.Add("A");
        const boost::shared_ptr<TNiceClass> a1 = underlying.Add("A1", a);
        underlying.Add("B");
        row.inject(underlying, a1);
        if (!row.upcalled) {
            // Makes an upcall after an earlier fault a failure; without this expectation it could
            // fall through to the default action unnoticed.
            EXPECT_CALL(*underlying.fNamespace, SetUpcallNamespace(_, _)).Times(0);
        }

        // The rows throw two unrelated types, TKSVException and std::runtime_error, so the type is
        // left open.
        EXPECT_ANY_THROW(unionNamespace->AddUnderlyingNamespace(underlying.fNamespace, TContextMap()));

        EXPECT_EQ(MapKeys(*unionNamespace), row.keys);
        EXPECT_EQ(unionNamespace->GetUnderlyingNamespaces().size(), row.listed ? 1u : 0u);
        EXPECT_EQ(static_cast<bool>(unionNamespace->GetUnionRootClass()), row.rooted);
        // Checks the namespace's expectations while this row's trace is still in scope, so a
        // failure names the row, and drops them before the objects are torn down.
        testing::Mock::VerifyAndClearExpectations(underlying.fNamespace.get());
    }
}

// Covers the two places where an empty pointer can come in: the namespace passed by the caller,
// and a class reported by an underlying namespace during the walk.
TEST_F(AttachmentTest, EmptyNamespaceOrEmptyClassFailsThePointerCheck)
{
    try {
        fUnion->AddUnderlyingNamespace(boost::shared_ptr<ICIMNamespace>(), TContextMap());
        // Without this line an attachment that does not throw would pass silently, because the
        // check on the code sits in the handler.
        ADD_FAILURE() << "no exception";
    } catch (const TKSVException& error) {
        EXPECT_EQ(error.GetCode(), static_cast<unsigned int>(TKSVStatusCode::kEmptyPointer));
    }
    EXPECT_THAT(fUnion->GetUnderlyingNamespaces(), IsEmpty());
    EXPECT_FALSE(fUnion->GetUnionRootClass());

    TFakeNamespace reportsEmpty;
    // Hands the walk an empty class. The exception raised in the callback travels back through the
    // mock's enumeration to the caller.
    EXPECT_CALL(*reportsEmpty.fNamespace, EnumerateRootClasses(_, _))
        .WillOnce(
            [](const ICIMClass::TClassCallback& callback, TContextMap) { callback(boost::shared_ptr<ICIMClass>()); });
    try {
        fUnion->AddUnderlyingNamespace(reportsEmpty.fNamespace, TContextMap());
        ADD_FAILURE() << "no exception";
    } catch (const TKSVException& error) {
        EXPECT_EQ(error.GetCode(), static_cast<unsigned int>(TKSVStatusCode::kEmptyPointer));
    }
    // The namespace is listed only after its walk has finished, so the fault leaves no entry.
    EXPECT_THAT(fUnion->GetUnderlyingNamespaces(), IsEmpty());
}

TEST_F(AttachmentTest, AllocateClassGoesToTheRepositoryAndLeavesTheMapAlone)
{
    TFakeNamespace underlying;
    underlying.Add("A");
    fUnion->AddUnderlyingNamespace(underlying.fNamespace, TContextMap());
    // A separate object that merely shares its name with the attached class A. The identity match
    // below thus shows that the caller's pointer is passed on, not one looked up by name.
    const boost::shared_ptr<ICIMClass> superClass(new TNiceClass("A"));
    const boost::shared_ptr<ICIMClass> allocated(new TNiceClass("B"));
    const TContextMap context = MarkedContext();
    // The fixture holds the repository by its interface, so it is cast back to the mock type it
    // was created with before an expectation can be set.
    EXPECT_CALL(*static_cast<MockCIMNamespace*>(fRepository.get()),
                AllocateClass("B", SameObject(superClass.get()), IsContext(context)))
        .WillOnce(Return(allocated));

    EXPECT_EQ(fUnion->AllocateClass("B", superClass, context), allocated);
    // B does not appear: allocating a class does not enter it in the union map, which attachment
    // fills.
    EXPECT_THAT(MapKeys(*fUnion), ElementsAre("A"));
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
