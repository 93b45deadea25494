// Instances of a union class are those of all its underlying classes, in
// their order; one instance is fetched through the underlying classes' own
// namespaces; creation and methods go to the first class.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "class/TUnionClass.h"
#include "host/ICIMNamespace.h"
#include "host/TKSVException.h"
#include "tests/class/MockCIMInstance.h"
#include "tests/support/ContextMatchers.h"
#include "tests/support/MockCIMClass.h"
#include "tests/support/MockCIMNamespace.h"
#include "tests/support/RecordingLogger.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::_;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::InSequence;
using testing::NiceMock;
using testing::Ref;
using testing::Return;
using testing::StrictMock;
using testing::Throw;
using testing::WithArg;

typedef boost::function<bool(boost::shared_ptr<ICIMInstance>)> TInstanceCallback;
typedef std::vector<boost::shared_ptr<ICIMInstance>> TInstances;
typedef boost::shared_ptr<StrictMock<MockCIMClass>> TStrictClass;

boost::shared_ptr<ICIMInstance> MakeInstance()
{
    // Nice, because these instances are only passed along and compared by pointer; calls on them
    // need no expectation.
    return boost::shared_ptr<ICIMInstance>(new NiceMock<MockCIMInstance>());
}

// Strict, so an underlying class that should be left alone fails the test as soon as anything is
// asked of it.
TStrictClass MakeStrictClass()
{
    return TStrictClass(new StrictMock<MockCIMClass>("CIM_Thing"));
}

// Needs at least one class. The namespace pointer is empty, so the calls tested in this file have
// to work without the union namespace: instances are reached through the underlying classes alone.
boost::shared_ptr<TUnionClass> MakeUnionClass(const std::vector<TStrictClass>& classes)
{
    boost::shared_ptr<TUnionClass> unionClass(new TUnionClass(boost::shared_ptr<TUnionNamespace>(), classes.front()));
    for (size_t i = 1; i < classes.size(); ++i) {
        unionClass->AddUnderlyingClass(classes[i]);
    }
    return unionClass;
}

// An underlying class's enumeration as the host's: in order, ending after a false answer.
auto ReportInstances(const TInstances& instances)
{
    // Takes its own copy of the list, since the expectation runs it after the caller's temporary
    // is gone. WithArg<0> drops the deep flag and the context, which the expectations match
    // themselves.
    return WithArg<0>([instances](const TInstanceCallback& callback) {
        for (const boost::shared_ptr<ICIMInstance>& instance : instances) {
            if (!callback(instance)) {
                return;
            }
        }
    });
}

// The caller's callback: keeps what it receives and answers false at the stopAt-th (0: never).
struct TInstanceSink {
    TInstances received;
    size_t stopAt = 0;

    TInstanceCallback Callback()
    {
        // Holds a pointer to the sink, which must therefore outlive the enumeration and must not
        // be moved meanwhile.
        return [this](boost::shared_ptr<ICIMInstance> instance) {
            received.push_back(instance);
            // Compared after the push, so a stopAt of 4 answers true three times and then false,
            // and 0 never matches.
            return received.size() != stopAt;
        };
    }
};

// The first class gives two instances and the second two more before the fourth answer, false,
// ends the walk. The third instance of the second class is not delivered, and the third class has
// no expectation, so asking it would fail.
TEST(TUnionClassEnumerateInstances, StopsAtTheSecondInstanceOfTheSecondOfThreeClasses)
{
    const TContextMap context = MarkedContext();
    // Both values are tried because the flag must reach each underlying class unchanged. The mocks
    // are made anew in each pass, so one pass cannot satisfy the expectations of the other.
    for (const bool deep : {true, false}) {
        SCOPED_TRACE(deep ? "deep" : "not deep");
        const TInstances first = {MakeInstance(), MakeInstance()};
        const TInstances second = {MakeInstance(), MakeInstance(), MakeInstance()};
        const std::vector<TStrictClass> classes = {MakeStrictClass(), MakeStrictClass(), MakeStrictClass()};
        EXPECT_CALL(*classes[0], EnumerateInstances(_, deep, IsContext(context))).WillOnce(ReportInstances(first));
        EXPECT_CALL(*classes[1], EnumerateInstances(_, deep, IsContext(context))).WillOnce(ReportInstances(second));
        const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass(classes);
        TInstanceSink sink;
        sink.stopAt = 4;

        unionClass->EnumerateInstances(sink.Callback(), deep, context);
        EXPECT_THAT(sink.received, ElementsAre(first[0], first[1], second[0], second[1]));
    }
}

// Unlike class enumeration, which lets a name through once, instances are not compared with each
// other: the shared one arrives twice. The empty second class does not end the walk, since only a
// false answer does.
TEST(TUnionClassEnumerateInstances, DeliversEveryInstanceOfEveryClassDuplicatesIncluded)
{
    const boost::shared_ptr<ICIMInstance> shared = MakeInstance();
    const boost::shared_ptr<ICIMInstance> own = MakeInstance();
    const std::vector<TStrictClass> classes = {MakeStrictClass(), MakeStrictClass(), MakeStrictClass()};
    EXPECT_CALL(*classes[0], EnumerateInstances(_, false, _)).WillOnce(ReportInstances({shared}));
    EXPECT_CALL(*classes[1], EnumerateInstances(_, false, _)).WillOnce(ReportInstances({}));
    EXPECT_CALL(*classes[2], EnumerateInstances(_, false, _)).WillOnce(ReportInstances({shared, own}));
    const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass(classes);
    TInstanceSink sink;

    unionClass->EnumerateInstances(sink.Callback(), false, TContextMap());
    EXPECT_THAT(sink.received, ElementsAre(shared, shared, own));
}

// The list of underlying classes keeps duplicates, so the same class is enumerated once per entry
// and its instance arrives twice.
TEST(TUnionClassEnumerateInstances, AClassAddedTwiceIsAskedTwice)
{
    const boost::shared_ptr<ICIMInstance> instance = MakeInstance();
    const TStrictClass cls = MakeStrictClass();
    EXPECT_CALL(*cls, EnumerateInstances(_, true, _)).Times(2).WillRepeatedly(ReportInstances({instance}));
    const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass({cls, cls});
    TInstanceSink sink;

    unionClass->EnumerateInstances(sink.Callback(), true, TContextMap());
    EXPECT_THAT(sink.received, ElementsAre(instance, instance));
}

// In both passes the first class is the one that fails, and the second has no expectation. An
// exception that was caught so that the walk could continue would therefore show up as an
// unexpected call.
TEST(TUnionClassEnumerateInstances, AnExceptionEndsTheWalk)
{
    const TKSVException failure(TKSVStatusCode(TKSVStatusCode::kNotSupported));
    for (const bool fromCallback : {true, false}) {
        SCOPED_TRACE(fromCallback ? "from the caller's callback" : "from an underlying class");
        const std::vector<TStrictClass> classes = {MakeStrictClass(), MakeStrictClass()};
        if (fromCallback) {
            EXPECT_CALL(*classes[0], EnumerateInstances(_, true, _)).WillOnce(ReportInstances({MakeInstance()}));
        } else {
            EXPECT_CALL(*classes[0], EnumerateInstances(_, true, _)).WillOnce(Throw(failure));
        }
        const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass(classes);
        // Used only in the first pass. In the second the underlying class throws before it reports
        // anything, so this callback is not reached.
        const TInstanceCallback callback = [&failure](boost::shared_ptr<ICIMInstance>) -> bool { throw failure; };

        EXPECT_THROW(unionClass->EnumerateInstances(callback, true, TContextMap()), TKSVException);
    }
}

// An empty boost::function throws when it is called, not when it is passed on. The first class
// reports nothing and is passed; the one instance of the second makes the call that throws, and
// the third class is not asked.
TEST(TUnionClassEnumerateInstances, AnEmptyCallbackFailsAtTheFirstInstanceNotBefore)
{
    const std::vector<TStrictClass> classes = {MakeStrictClass(), MakeStrictClass(), MakeStrictClass()};
    EXPECT_CALL(*classes[0], EnumerateInstances(_, true, _)).WillOnce(ReportInstances({}));
    EXPECT_CALL(*classes[1], EnumerateInstances(_, true, _)).WillOnce(ReportInstances({MakeInstance()}));
    const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass(classes);

    EXPECT_THROW(unionClass->EnumerateInstances(TInstanceCallback(), true, TContextMap()), boost::bad_function_call);
}

// What each underlying namespace does when asked for the instance.
enum EAnswer { kHasIt, kLacksIt, kThrows };

// One row of the GetInstance test. The size of answers sets how many underlying classes there are,
// and asked counts, from the first, those that get the question. A row with throws set has no
// result, so its found is -1 and is not used.
struct TLookup {
    const char* description;
    std::vector<EAnswer> answers;
    size_t asked;
    int found; // index of the namespace whose instance is the result; -1 for none
    bool throws;
};

const TLookup kLookups[] = {
    {"the first has it: the others are not asked", {kHasIt, kHasIt, kHasIt}, 1, 0, false},
    {"only the third has it: all are asked in order", {kLacksIt, kLacksIt, kHasIt}, 3, 2, false},
    {"none has it: empty", {kLacksIt, kLacksIt, kLacksIt}, 3, -1, false},
    {"the first throws though the third has it", {kThrows, kLacksIt, kHasIt}, 1, -1, true},
    {"the second throws after the first lacks it", {kLacksIt, kThrows, kHasIt}, 2, -1, true},
};

// A namespace that lacks the instance answers with an empty pointer, and the search goes on. The
// first instance found or the first exception ends it, so in the fourth row the error is passed on
// although the third namespace has the instance.
TEST(TUnionClassGetInstance, AsksEachUnderlyingNamespaceInTurnUntilOneAnswers)
{
    const TContextMap context = MarkedContext();
    const TCIMReference path = TCIMReference::Parse("CIM_Thing.Name=\"one\"");
    for (const TLookup& row : kLookups) {
        SCOPED_TRACE(row.description);
        std::vector<TStrictClass> classes;
        std::vector<boost::shared_ptr<StrictMock<MockCIMNamespace>>> namespaces;
        TInstances instances;
        // Puts the expectations of this pass in one sequence: class 0, its namespace, class 1, its
        // namespace and so on. Collecting all namespaces first and then asking them would break
        // that order.
        InSequence inOrder;
        for (size_t i = 0; i < row.answers.size(); ++i) {
            classes.push_back(MakeStrictClass());
            namespaces.emplace_back(new StrictMock<MockCIMNamespace>());
            instances.push_back(row.answers[i] == kHasIt ? MakeInstance() : boost::shared_ptr<ICIMInstance>());
            // Classes past the last one asked are still part of the union class but get no
            // expectation, so a search that goes too far fails on the strict mock.
            if (i >= row.asked) {
                continue;
            }
            // The underlying class is asked for its namespace with an empty context; the caller's
            // context goes only to GetInstance.
            EXPECT_CALL(*classes[i], GetNamespace(IsEmptyContext())).WillOnce(Return(namespaces[i]));
            if (row.answers[i] == kThrows) {
                // Ref matches by address, so the caller's own path object has to arrive, not an
                // equal copy.
                EXPECT_CALL(*namespaces[i], GetInstance(Ref(path), IsContext(context)))
                    .WillOnce(Throw(TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError))));
            } else {
                EXPECT_CALL(*namespaces[i], GetInstance(Ref(path), IsContext(context))).WillOnce(Return(instances[i]));
            }
        }
        const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass(classes);

        if (row.throws) {
            EXPECT_THROW(unionClass->GetInstance(path, context), TKSVException);
        } else {
            // No index is valid when found is -1, so the empty pointer is chosen before instances
            // is read.
            const boost::shared_ptr<ICIMInstance> expected =
                row.found < 0 ? boost::shared_ptr<ICIMInstance>() : instances[row.found];
            EXPECT_EQ(expected, unionClass->GetInstance(path, context));
        }
    }
}

// A missing namespace is an error, not a reason to try the next class: the second class has no
// expectation and must stay untouched.
TEST(TUnionClassGetInstance, AClassWithoutANamespaceFailsThePointerCheck)
{
    // Made before the call, so that the error line from the failed pointer check is recorded.
    ScopedRecordingLogger logger;
    const std::vector<TStrictClass> classes = {MakeStrictClass(), MakeStrictClass()};
    EXPECT_CALL(*classes[0], GetNamespace(_)).WillOnce(Return(nullptr));
    const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass(classes);

    try {
        unionClass->GetInstance(TCIMReference::Parse("CIM_Thing.Name=\"one\""), TContextMap());
        ADD_FAILURE() << "no exception";
    } catch (const TKSVException& error) {
        EXPECT_EQ(static_cast<unsigned int>(TKSVStatusCode::kEmptyPointer), error.GetCode());
    }
    // The logged text is the condition that boost::shared_ptr asserts on dereference, here for the
    // empty namespace pointer.
    EXPECT_THAT(logger->LinesAt(ILogger::kError), ElementsAre(HasSubstr("px != 0")));
}

// The second class has no expectation, so sending either call to it as well would fail. The
// created instance and the method's return value are handed back unchanged.
TEST(TUnionClassInstances, AllocateInstanceAndInvokeMethodGoToTheFirstClassOnly)
{
    const TContextMap context = MarkedContext();
    const std::vector<TStrictClass> classes = {MakeStrictClass(), MakeStrictClass()};
    const boost::shared_ptr<ICIMInstance> created = MakeInstance();
    EXPECT_CALL(*classes[0], AllocateInstance(IsContext(context))).WillOnce(Return(created));
    EXPECT_CALL(*classes[0], InvokeMethod("Start", _, IsContext(context)))
        .WillOnce([](const std::string&, TContextMap& parameters, TContextMap) {
            // Written through the reference. If the union class passed the first class a copy of
            // the parameters, Out would not be in the caller's map after the call.
            parameters["Out"] = TCIMValue("written");
            return TCIMValue(7ULL);
        });
    const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass(classes);

    EXPECT_EQ(created, unionClass->AllocateInstance(context));
    TContextMap parameters;
    parameters["In"] = TCIMValue("given");
    EXPECT_EQ(TCIMValue(7ULL), unionClass->InvokeMethod("Start", parameters, context));
    EXPECT_EQ(TCIMValue("written"), parameters["Out"]);
    // The input stays in the map next to the new output, so the map was added to and not replaced.
    EXPECT_EQ(TCIMValue("given"), parameters["In"]);
}

// Neither class has an expectation, so passing the call on to them would fail. Both entries must
// also still be there, since clearing instances must not clear the list of classes.
TEST(TUnionClassInstances, ClearInstancesTouchesNothing)
{
    const std::vector<TStrictClass> classes = {MakeStrictClass(), MakeStrictClass()};
    const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass(classes);

    unionClass->ClearInstances();
    EXPECT_EQ(2u, unionClass->GetUnderlyingClasses().size());
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
