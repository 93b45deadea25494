// The union class object: its list of underlying classes, the questions the
// first class answers alone, identity and order, refusals and mutators.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "class/TUnionClass.h"
#include "host/ICIMQualifier.h"
#include "host/TKSVException.h"
#include "tests/class/MockCIMInstance.h"
#include "tests/class/MockCIMMethodDecl.h"
#include "tests/class/MockCIMPropertyDecl.h"
#include "tests/class/MockCIMQualifier.h"
#include "tests/class/UnionNamespaceFixture.h"
#include "tests/support/ContextMatchers.h"
#include "tests/support/MockCIMClass.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::HasSubstr;
using testing::NiceMock;
using testing::Return;
using testing::ReturnRef;
using testing::StrictMock;
using testing::Throw;

// TUnionClass is tested here alone, with mocks as its underlying classes. In most tests the second
// class is a strict mock without expectations, so a single call to it fails the test; that is how
// "the first class only" is proved. Flags, comparisons, refusals and mutators are tables whose
// rows are run by one loop with new mocks for each row. Contexts are matched as well: a marked one
// must arrive at the first class, while the comparison operators must ask with an empty one.
typedef boost::shared_ptr<StrictMock<MockCIMClass>> TStrictClass;

// A strict mock fails the test on a call that has no expectation, where a nice mock would quietly
// return a default.
TStrictClass MakeStrictClass(const std::string& name)
{
    return TStrictClass(new StrictMock<MockCIMClass>(name));
}

// A union class over the given classes, outside any union namespace.
boost::shared_ptr<TUnionClass> MakeUnionClass(const std::vector<boost::shared_ptr<ICIMClass>>& classes)
{
    // The list must not be empty, since front() is taken unchecked. The empty namespace pointer
    // means that these tests cover only behaviour that needs no namespace.
    boost::shared_ptr<TUnionClass> unionClass(new TUnionClass(boost::shared_ptr<TUnionNamespace>(), classes.front()));
    // Starts at 1 because the constructor already took classes[0]; starting at 0 would list it
    // twice.
    for (size_t i = 1; i < classes.size(); ++i) {
        unionClass->AddUnderlyingClass(classes[i]);
    }
    return unionClass;
}

// All three entries share one name and two share one pointer, so dropping duplicates by either
// would shorten the list and fail the comparison.
TEST(TUnionClassObject, KeepsEveryAddedClassInOrderAndTwiceWhenAddedTwice)
{
    const TStrictClass first = MakeStrictClass("CIM_Thing");
    const TStrictClass second = MakeStrictClass("CIM_Thing");
    const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass({first, second, second});

    const std::vector<boost::shared_ptr<ICIMClass>> expected = {first, second, second};
    EXPECT_EQ(expected, unionClass->GetUnderlyingClasses());
}

// The members are plain function pointers, so the lambdas in the table can capture nothing and get
// the mock, context and answer as parameters. The expectation must be set before the question is
// asked.
struct TFlagQuestion {
    const char* description;
    void (*expect)(MockCIMClass& cls, const TContextMap& context, bool answer);
    bool (*ask)(TUnionClass& unionClass, const TContextMap& context);
};

// WillOnce demands exactly one call, so a flag that was answered without asking the class, or
// asked for twice, would fail. The context matcher also rejects a call that drops or replaces the
// caller's context.
const TFlagQuestion kFlagQuestions[] = {
    {"IsAssociation",
     [](MockCIMClass& cls, const TContextMap& context, bool answer) {
         EXPECT_CALL(cls, IsAssociation(IsContext(context))).WillOnce(Return(answer));
     },
     [](TUnionClass& unionClass, const TContextMap& context) { return unionClass.IsAssociation(context); }},
    {"IsAbstract",
     [](MockCIMClass& cls, const TContextMap& context, bool answer) {
         EXPECT_CALL(cls, IsAbstract(IsContext(context))).WillOnce(Return(answer));
     },
     [](TUnionClass& unionClass, const TContextMap& context) { return unionClass.IsAbstract(context); }},
    {"IsRootClass",
     [](MockCIMClass& cls, const TContextMap& context, bool answer) {
         EXPECT_CALL(cls, IsRootClass(IsContext(context))).WillOnce(Return(answer));
     },
     [](TUnionClass& unionClass, const TContextMap& context) { return unionClass.IsRootClass(context); }},
};

TEST(TUnionClassSingleAnswers, FlagsAreTheFirstClassAnswersAndLaterClassesAreNotAsked)
{
    const TContextMap context = MarkedContext();
    for (const TFlagQuestion& question : kFlagQuestions) {
        // Both answers are tried because an implementation that returned a constant would pass one
        // of them.
        for (const bool answer : {true, false}) {
            SCOPED_TRACE(std::string(question.description) + (answer ? " true" : " false"));
            const TStrictClass first = MakeStrictClass("CIM_Thing");
            const TStrictClass later = MakeStrictClass("CIM_Thing");
            const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass({first, later});
            question.expect(*first, context, answer);

            EXPECT_EQ(answer, question.ask(*unionClass, context));
        }
    }
}

TEST(TUnionClassSingleAnswers, GetNameIsTheFirstClassNameItself)
{
    const TContextMap context = MarkedContext();
    const TStrictClass first = MakeStrictClass("CIM_Thing");
    const TStrictClass later = MakeStrictClass("CIM_Other");
    const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass({first, later});
    EXPECT_CALL(*first, GetName(IsContext(context))).WillOnce(ReturnRef(first->fName));

    // Addresses are compared, not text: the returned reference must be the first class's own
    // string, and a copy with the same characters would fail.
    EXPECT_EQ(&first->fName, &unionClass->GetName(context));
}

TEST(TUnionClassSingleAnswers, ValidateAsksTheFirstClassOnlyAndPassesItsExceptionOn)
{
    const TContextMap context = MarkedContext();
    const TStrictClass first = MakeStrictClass("CIM_Thing");
    const TStrictClass later = MakeStrictClass("CIM_Thing");
    const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass({first, later});
    // The actions are used up in order: the first call returns and the second throws. Two calls in
    // all are allowed.
    EXPECT_CALL(*first, Validate(IsContext(context)))
        .WillOnce(Return())
        .WillOnce(Throw(TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidSuperClass))));

    unionClass->Validate(context);
    try {
        unionClass->Validate(context);
        // Reached only when nothing was thrown; without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "the first class's exception did not pass";
    } catch (const TKSVException& error) {
        EXPECT_EQ(static_cast<unsigned int>(TKSVStatusCode::kInvalidSuperClass), error.GetCode());
    }
}

TEST(TUnionClassSingleAnswers, IsSubclassOfHandsTheOtherClassOnUnwrapped)
{
    const TContextMap context = MarkedContext();
    const TStrictClass first = MakeStrictClass("CIM_Thing");
    const TStrictClass later = MakeStrictClass("CIM_Thing");
    const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass({first, later});
    // Another union class as the other side: it goes on as it is, not as its first class.
    const boost::shared_ptr<const ICIMClass> other = MakeUnionClass({MakeStrictClass("CIM_Base")});
    // The matcher compares pointers, so handing on the class inside the other union class would
    // not match. That inner class is a strict mock too, so even asking it a question would fail
    // the test.
    EXPECT_CALL(*first, IsSubclassOf(other, IsContext(context))).WillOnce(Return(true));

    EXPECT_TRUE(unionClass->IsSubclassOf(other, context));
}

// One row gives the expected result of both operators for the same pair: equal for ==, less for <,
// with the union class on the left.
struct TComparison {
    const char* description;
    const char* name;
    const char* otherName;
    bool equal;
    bool less;
};

// Names are compared byte by byte and case counts. "CIM_Thing" against "cim_thing" is unequal and
// less, since 'C' (0x43) comes before 'c' (0x63). A proper prefix sorts first, so "CIM_Thing" is
// less than "CIM_ThingSet".
const TComparison kComparisons[] = {
    {"same name", "CIM_Thing", "CIM_Thing", true, false},
    {"other in lower case", "CIM_Thing", "cim_thing", false, true},
    {"this in lower case", "cim_thing", "CIM_Thing", false, false},
    {"proper prefix of the other", "CIM_Thing", "CIM_ThingSet", false, true},
    {"other a proper prefix", "CIM_ThingSet", "CIM_Thing", false, false},
    {"sorts first byte by byte", "CIM_A", "CIM_B", false, true},
    {"sorts last byte by byte", "CIM_B", "CIM_A", false, false},
};

TEST(TUnionClassIdentity, ComparesTheFirstClassNameWithTheOtherOwnNameByEmptyContexts)
{
    for (const TComparison& row : kComparisons) {
        SCOPED_TRACE(row.description);
        const TStrictClass first = MakeStrictClass(row.name);
        // This class bears the other side's name but expects no calls, so a comparison that looked
        // past the first class would fail.
        const TStrictClass later = MakeStrictClass(row.otherName);
        const TStrictClass other = MakeStrictClass(row.otherName);
        // The number of calls is left open, so an operator may read a name more than once. The
        // context is not: a call with a non-empty one has no matching expectation.
        EXPECT_CALL(*first, GetName(IsEmptyContext())).WillRepeatedly(ReturnRef(first->fName));
        EXPECT_CALL(*other, GetName(IsEmptyContext())).WillRepeatedly(ReturnRef(other->fName));
        const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass({first, later});

        EXPECT_EQ(row.equal, *unionClass == *other);
        EXPECT_EQ(row.less, *unionClass < *other);
    }
}

// The same class stands on both sides, once wrapped and once bare, so its name is compared with
// itself: equal, and therefore not less.
TEST(TUnionClassIdentity, EqualsItsOwnFirstClass)
{
    const boost::shared_ptr<NiceMock<MockCIMClass>> first(new NiceMock<MockCIMClass>("CIM_Thing"));
    const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass({first});

    EXPECT_TRUE(*unionClass == *first);
    EXPECT_FALSE(*unionClass < *first);
}

TEST(TUnionClassIdentity, AssignmentChangesNothing)
{
    const TStrictClass first = MakeStrictClass("CIM_Thing");
    const TStrictClass source = MakeStrictClass("CIM_Other");
    const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass({first});

    // Going through the interface type selects the assignment that takes any ICIMClass, here a
    // mock and not another union class.
    ICIMClass& target = *unionClass;
    // The result must be the target itself. Both classes are strict mocks, so the assignment may
    // not even read from the source.
    EXPECT_EQ(&target, &(target = *source));
    const std::vector<boost::shared_ptr<ICIMClass>> expected = {first};
    EXPECT_EQ(expected, unionClass->GetUnderlyingClasses());
}

// The first class is strict, so SetCollected must not be passed on to it either.
TEST(TUnionClassIdentity, HasNotCollectedEvenAfterSetCollected)
{
    const TStrictClass first = MakeStrictClass("CIM_Thing");
    const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass({first});

    unionClass->SetCollected();
    EXPECT_FALSE(unionClass->hasCollected());
}

TEST(TUnionClassIdentity, GetNamespaceIsTheUnionNamespaceUntilItIsGone)
{
    UnionNamespaceFixture fixture;
    const TStrictClass first = MakeStrictClass("CIM_Thing");
    boost::shared_ptr<TUnionClass> unionClass(new TUnionClass(fixture.Namespace(), first));

    // Compared by address: a shared copy here would keep the namespace alive.
    const ICIMNamespace* expected = fixture.Namespace().get();
    EXPECT_EQ(expected, unionClass->GetNamespace(MarkedContext()).get());
    // The fixture's pointer is the last owner here. If the union class kept the namespace alive
    // itself, the next call would still return it.
    fixture.DestroyNamespace();
    EXPECT_FALSE(unionClass->GetNamespace(MarkedContext()));
}

// The operation name is both the trace label and a text that must occur in the exception's detail.
// It therefore has to match the wording of the message, and the two AllocateQualifier overloads
// share one name.
struct TRefusal {
    const char* operation;
    unsigned int status;
    void (*call)(TUnionClass& unionClass, const TContextMap& context);
};

const TRefusal kRefusals[] = {
    {"AddToNamespace", TKSVStatusCode::kClassReadOnly,
     [](TUnionClass& unionClass, const TContextMap& context) { unionClass.AddToNamespace(context); }},
    {"RemoveFromNamespace", TKSVStatusCode::kClassReadOnly,
     [](TUnionClass& unionClass, const TContextMap& context) { unionClass.RemoveFromNamespace(context); }},
    {"ModifyClass", TKSVStatusCode::kClassReadOnly,
     [](TUnionClass& unionClass, const TContextMap& context) {
         unionClass.ModifyClass(boost::shared_ptr<ICIMClass>(new NiceMock<MockCIMClass>("CIM_Thing")), context);
     }},
    {"AddQualifier", TKSVStatusCode::kClassReadOnly,
     [](TUnionClass& unionClass, const TContextMap& context) {
         unionClass.AddQualifier(boost::shared_ptr<ICIMQualifier>(new NiceMock<MockCIMQualifier>()), context);
     }},
    {"AllocateQualifier", TKSVStatusCode::kClassReadOnly,
     [](TUnionClass& unionClass, const TContextMap& context) {
         // Calling through a const reference makes sure that the refusal is reachable on a const
         // union class.
         const TUnionClass& constClass = unionClass;
         constClass.AllocateQualifier(boost::shared_ptr<const ICIMQualifierDecl>(), TCIMValue(true), context);
     }},
    {"AllocateQualifier", TKSVStatusCode::kClassReadOnly,
     [](TUnionClass& unionClass, const TContextMap& context) {
         const TUnionClass& constClass = unionClass;
         // The same operation with an explicit flavor, which is a separate overload and has to
         // refuse by itself.
         constClass.AllocateQualifier(boost::shared_ptr<const ICIMQualifierDecl>(), TCIMValue(true),
                                      ICIMQualifierDecl::kFlavorDefault, context);
     }},
    {"AllocatePropertyDecl", TKSVStatusCode::kClassReadOnly,
     [](TUnionClass& unionClass, const TContextMap& context) {
         unionClass.AllocatePropertyDecl("Name", TCIMValue("text"), context);
     }},
    {"SetPropertyValue", TKSVStatusCode::kClassReadOnly,
     [](TUnionClass& unionClass, const TContextMap& context) {
         unionClass.SetPropertyValue("Name", TCIMValue("text"), context);
     }},
    {"AllocateMethodDecl", TKSVStatusCode::kClassReadOnly,
     [](TUnionClass& unionClass, const TContextMap& context) {
         unionClass.AllocateMethodDecl("Start", TCIMValue::TCIMType::kUint32, context);
     }},
    {"GetQualifier", TKSVStatusCode::kRefused,
     [](TUnionClass& unionClass, const TContextMap& context) {
         // This row differs from the others: it asks for something instead of changing it, and its
         // status is kRefused. The flag starts as true so that a refusal which first reset it to
         // false would be noticed.
         bool propagated = true;
         try {
             unionClass.GetQualifier("Description", propagated, context);
         } catch (...) {
             EXPECT_TRUE(propagated) << "the flag was written";
             // The exception has to go on to the test loop, which checks its status and detail;
             // swallowing it would count as "not refused".
             throw;
         }
     }},
};

TEST(TUnionClassRefusals, EachChangeIsRefusedAndNothingReachesTheUnderlyingClasses)
{
    for (const TRefusal& row : kRefusals) {
        SCOPED_TRACE(row.operation);
        // Strict mocks: any call that reached them would fail the test.
        const TStrictClass first = MakeStrictClass("CIM_Thing");
        const TStrictClass later = MakeStrictClass("CIM_Thing");
        const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass({first, later});
        try {
            row.call(*unionClass, MarkedContext());
            // Runs when the operation returned normally; a non-fatal failure lets the remaining
            // rows run too.
            ADD_FAILURE() << "not refused";
        } catch (const TKSVException& error) {
            EXPECT_EQ(row.status, error.GetCode());
            EXPECT_THAT(error.GetDetail(), HasSubstr(row.operation));
        }
    }
}

// The objects the structural mutators hand on.
struct TParts {
    // The default initialisers give each TParts four new objects. They are nice mocks because the
    // tests care only about which pointer is handed on.
    boost::shared_ptr<ICIMClass> cls{new NiceMock<MockCIMClass>("CIM_Part")};
    boost::shared_ptr<ICIMInstance> instance{new NiceMock<MockCIMInstance>()};
    boost::shared_ptr<ICIMPropertyDecl> property{new NiceMock<MockCIMPropertyDecl>()};
    boost::shared_ptr<ICIMMethodDecl> method{new NiceMock<MockCIMMethodDecl>()};
};

// Like the flag table, but without a context, since these operations take none.
struct TMutator {
    const char* description;
    void (*expect)(MockCIMClass& cls, const TParts& parts);
    void (*call)(TUnionClass& unionClass, const TParts& parts);
};

// An EXPECT_CALL without a count or action means exactly one call. The argument is matched by
// pointer, so passing a wrapped or copied object would fail.
const TMutator kMutators[] = {
    {"AddChildClass", [](MockCIMClass& c, const TParts& p) { EXPECT_CALL(c, AddChildClass(p.cls)); },
     [](TUnionClass& u, const TParts& p) { u.AddChildClass(p.cls); }},
    {"RemoveChildClass", [](MockCIMClass& c, const TParts& p) { EXPECT_CALL(c, RemoveChildClass(p.cls)); },
     [](TUnionClass& u, const TParts& p) { u.RemoveChildClass(p.cls); }},
    {"AddInstance", [](MockCIMClass& c, const TParts& p) { EXPECT_CALL(c, AddInstance(p.instance)); },
     [](TUnionClass& u, const TParts& p) { u.AddInstance(p.instance); }},
    {"RemoveInstance", [](MockCIMClass& c, const TParts& p) { EXPECT_CALL(c, RemoveInstance(p.instance)); },
     [](TUnionClass& u, const TParts& p) { u.RemoveInstance(p.instance); }},
    {"AddAssociationClass", [](MockCIMClass& c, const TParts& p) { EXPECT_CALL(c, AddAssociationClass(p.cls)); },
     [](TUnionClass& u, const TParts& p) { u.AddAssociationClass(p.cls); }},
    {"RemoveAssociationClass", [](MockCIMClass& c, const TParts& p) { EXPECT_CALL(c, RemoveAssociationClass(p.cls)); },
     [](TUnionClass& u, const TParts& p) { u.RemoveAssociationClass(p.cls); }},
    {"AddPropertyDecl", [](MockCIMClass& c, const TParts& p) { EXPECT_CALL(c, AddPropertyDecl(p.property)); },
     [](TUnionClass& u, const TParts& p) { u.AddPropertyDecl(p.property); }},
    {"RemovePropertyDecl", [](MockCIMClass& c, const TParts& p) { EXPECT_CALL(c, RemovePropertyDecl(p.property)); },
     [](TUnionClass& u, const TParts& p) { u.RemovePropertyDecl(p.property); }},
    {"AddMethodDecl", [](MockCIMClass& c, const TParts& p) { EXPECT_CALL(c, AddMethodDecl(p.method)); },
     [](TUnionClass& u, const TParts& p) { u.AddMethodDecl(p.method); }},
    {"RemoveMethodDecl", [](MockCIMClass& c, const TParts& p) { EXPECT_CALL(c, RemoveMethodDecl(p.method)); },
     [](TUnionClass& u, const TParts& p) { u.RemoveMethodDecl(p.method); }},
};

TEST(TUnionClassMutators, EachReachesTheFirstClassOnlyWithTheSamePointer)
{
    // One set of objects serves all rows, while the classes are made anew so that expectations do
    // not carry over from one row to the next.
    const TParts parts;
    for (const TMutator& row : kMutators) {
        SCOPED_TRACE(row.description);
        const TStrictClass first = MakeStrictClass("CIM_Thing");
        const TStrictClass later = MakeStrictClass("CIM_Thing");
        const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass({first, later});
        row.expect(*first, parts);

        row.call(*unionClass, parts);
        const std::vector<boost::shared_ptr<ICIMClass>> expected = {first, later};
        // The change belongs to the first class alone: even AddChildClass or RemoveChildClass must
        // leave the union's own list of underlying classes as it was.
        EXPECT_EQ(expected, unionClass->GetUnderlyingClasses());
    }
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
