// The class enumerations of a union class gather from all underlying classes
// and hand out, once per name, what the union namespace's lookup answers; the
// superclass is the first class's, looked up by name.
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "class/TUnionClass.h"
#include "host/TKSVException.h"
#include "tests/class/UnionNamespaceFixture.h"
#include "tests/support/ContextMatchers.h"
#include "tests/support/MockCIMClass.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::_;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Return;
using testing::ReturnRef;
using testing::StrictMock;
using testing::WithArg;

typedef ICIMClass::TClassCallback TClassCallback;
typedef std::vector<boost::shared_ptr<ICIMClass>> TClasses;
typedef boost::shared_ptr<StrictMock<MockCIMClass>> TStrictClass;
// Plays one underlying class's enumeration: it receives the callback that the union class passes
// down and calls it once per reported class.
typedef std::function<void(const TClassCallback&)> TSource;

// Strict, so a call without an expectation fails the test. The cases below rely on this to show
// that a class was not asked.
TStrictClass MakeStrictClass(const std::string& name)
{
    return TStrictClass(new StrictMock<MockCIMClass>(name));
}

// A class as an underlying class reports it: only its name may be asked, with an empty context.
boost::shared_ptr<ICIMClass> Reported(const std::string& name)
{
    const TStrictClass cls = MakeStrictClass(name);
    // WillRepeatedly without Times also accepts no call at all, so a class that is listed but not
    // reached, such as CIM_C below, causes no failure. The reference points into the mock itself
    // and stays valid as long as the class does.
    EXPECT_CALL(*cls, GetName(IsEmptyContext())).WillRepeatedly(ReturnRef(cls->fName));
    return cls;
}

// An underlying class's enumeration as the host's: in order, ending after a
// false answer; keeps the answers it got.
TSource Report(const TClasses& classes, std::vector<bool>* answers)
{
    // The list is copied into the lambda because the expectation keeps it after Report has
    // returned. The answers are written through the caller's pointer, so that vector must still
    // exist when the enumeration runs.
    return [classes, answers](const TClassCallback& callback) {
        for (const boost::shared_ptr<ICIMClass>& cls : classes) {
            // The answer is stored before it is tested, so a walk that was stopped leaves false as
            // its last entry.
            answers->push_back(callback(cls));
            if (!answers->back()) {
                return;
            }
        }
    };
}

// The caller's callback: keeps what it receives and answers false at the stopAt-th (0: never).
struct TClassSink {
    TClasses received;
    size_t stopAt = 0;

    TClassCallback Callback()
    {
        // Captures this, so the sink must stay in place and outlive every use of the callback. A
        // changed stopAt takes effect for callbacks already handed out.
        return [this](boost::shared_ptr<ICIMClass> cls) {
            received.push_back(cls);
            // The size is taken after the push and is at least 1, so stopAt 0 never matches. With
            // stopAt 2 the first class is answered true and the second false.
            return received.size() != stopAt;
        };
    }
};

// One enumeration method of the union class, as a pair of functions: expect prepares an underlying
// mock and run makes the matching call. Both must use the same arguments, or the strict mock
// rejects the call. The lambdas in the table capture nothing, which lets them convert to plain
// function pointers.
struct TEnumeration {
    const char* name;
    // The underlying class expects the enumeration `times` times, with the
    // caller's arguments and context, and answers it from the source.
    void (*expect)(MockCIMClass& cls, const TContextMap& context, const TSource& source, int times);
    void (*run)(TUnionClass& unionClass, const TClassCallback& callback, const TContextMap& context);
};

const TEnumeration kEnumerations[] = {
    {"SubClassesDeep",
     [](MockCIMClass& cls, const TContextMap& context, const TSource& source, int times) {
         // The callback is matched with _ because the union class hands down one of its own that
         // filters names, not the caller's. WithArg<0> gives that callback alone to the source and
         // drops the other arguments.
         EXPECT_CALL(cls, EnumerateSubClasses(_, true, IsContext(context)))
             .Times(times)
             .WillRepeatedly(WithArg<0>(source));
     },
     [](TUnionClass& unionClass, const TClassCallback& callback, const TContextMap& context) {
         unionClass.EnumerateSubClasses(callback, true, context);
     }},
    {"SubClassesDirect",
     [](MockCIMClass& cls, const TContextMap& context, const TSource& source, int times) {
         EXPECT_CALL(cls, EnumerateSubClasses(_, false, IsContext(context)))
             .Times(times)
             .WillRepeatedly(WithArg<0>(source));
     },
     [](TUnionClass& unionClass, const TClassCallback& callback, const TContextMap& context) {
         unionClass.EnumerateSubClasses(callback, false, context);
     }},
    {"AssociatedClasses",
     [](MockCIMClass& cls, const TContextMap& context, const TSource& source, int times) {
         // The four filters are all different, so two of them passed on in the wrong order would
         // fail to match.
         EXPECT_CALL(cls,
                     EnumerateAssociatedClasses(_, "CIM_Assoc", "CIM_Result", "Role", "ResultRole", IsContext(context)))
             .Times(times)
             .WillRepeatedly(WithArg<0>(source));
     },
     [](TUnionClass& unionClass, const TClassCallback& callback, const TContextMap& context) {
         unionClass.EnumerateAssociatedClasses(callback, "CIM_Assoc", "CIM_Result", "Role", "ResultRole", context);
     }},
    {"AssociatedClassesUnfiltered",
     [](MockCIMClass& cls, const TContextMap& context, const TSource& source, int times) {
         // Empty filters must arrive as empty strings; the union class neither replaces them nor
         // leaves out the call.
         EXPECT_CALL(cls, EnumerateAssociatedClasses(_, "", "", "", "", IsContext(context)))
             .Times(times)
             .WillRepeatedly(WithArg<0>(source));
     },
     [](TUnionClass& unionClass, const TClassCallback& callback, const TContextMap& context) {
         unionClass.EnumerateAssociatedClasses(callback, "", "", "", "", context);
     }},
    {"AssociationClasses",
     [](MockCIMClass& cls, const TContextMap& context, const TSource& source, int times) {
         EXPECT_CALL(cls, EnumerateAssociationClasses(_, "CIM_Result", "Role", IsContext(context)))
             .Times(times)
             .WillRepeatedly(WithArg<0>(source));
     },
     [](TUnionClass& unionClass, const TClassCallback& callback, const TContextMap& context) {
         unionClass.EnumerateAssociationClasses(callback, "CIM_Result", "Role", context);
     }},
};

// Every test also checks the contexts: the caller's reaches the underlying
// classes (expect), the reported classes' names and the repository lookups
// are asked with empty ones (Reported, UnionNamespaceFixture).
class TUnionClassEnumerationTest : public testing::TestWithParam<TEnumeration> {
protected:
    // Needs a count of at least 1, since the first class goes to the constructor. The others are
    // added in index order, so an index into fClasses is also the position in which the union
    // class asks. All of them carry the same name, as the parts of one union class do here.
    boost::shared_ptr<TUnionClass> MakeUnionClass(size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            fClasses.push_back(MakeStrictClass("CIM_Thing"));
        }
        boost::shared_ptr<TUnionClass> unionClass(new TUnionClass(fFixture.Namespace(), fClasses.front()));
        for (size_t i = 1; i < count; ++i) {
            unionClass->AddUnderlyingClass(fClasses[i]);
        }
        return unionClass;
    }

    // Call this only for classes that should be asked. A class left without it has no expectation,
    // and as a strict mock it fails the test when the enumeration reaches it.
    void Expect(size_t index, const TSource& source, int times = 1)
    {
        GetParam().expect(*fClasses[index], fContext, source, times);
    }

    void Run(TUnionClass& unionClass, const TClassCallback& callback)
    {
        GetParam().run(unionClass, callback, fContext);
    }

    UnionNamespaceFixture fFixture;
    std::vector<TStrictClass> fClasses;
    // Run passes this context and Expect matches it, so a union class that dropped or replaced it
    // would not meet the expectation.
    const TContextMap fContext = MarkedContext();
};

// The classes report CIM_A, CIM_B and then CIM_B, cim_a, CIM_A. Names are compared with their
// case, so cim_a is a third name, while the second CIM_B and CIM_A are held back. Five reports
// thus become three classes for the caller.
TEST_P(TUnionClassEnumerationTest, LetsEachNameThroughOnceAsTheLookupAnswersItWithCaseKept)
{
    const boost::shared_ptr<ICIMClass> upper = fFixture.AddRepositoryClass("CIM_A");
    const boost::shared_ptr<ICIMClass> other = fFixture.AddRepositoryClass("CIM_B");
    const boost::shared_ptr<ICIMClass> lower = fFixture.AddRepositoryClass("cim_a");
    // One lookup per distinct name, however many classes report it.
    EXPECT_CALL(fFixture.Repository(), GetClass("CIM_A", IsEmptyContext())).Times(1);
    // Neither expectation sets an action, so the mock's default action supplies the class. A
    // second lookup of either name would exceed Times(1) and fail.
    EXPECT_CALL(fFixture.Repository(), GetClass("CIM_B", IsEmptyContext())).Times(1);
    const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass(2);
    std::vector<bool> firstAnswers;
    std::vector<bool> secondAnswers;
    Expect(0, Report({Reported("CIM_A"), Reported("CIM_B")}, &firstAnswers));
    Expect(1, Report({Reported("CIM_B"), Reported("cim_a"), Reported("CIM_A")}, &secondAnswers));
    TClassSink sink;

    Run(*unionClass, sink.Callback());
    // The order is that of the first report of each name, and the objects are the repository's,
    // not the mocks that the underlying classes reported.
    EXPECT_THAT(sink.received, ElementsAre(upper, other, lower));
    EXPECT_THAT(firstAnswers, ElementsAre(true, true));
    // A repeated name is answered true without a call to the caller; false would end the
    // underlying walk and lose the names after it.
    EXPECT_THAT(secondAnswers, ElementsAre(true, true, true));
}

// The caller answers false at CIM_B, the second class. That answer must reach the first underlying
// class, which then does not report CIM_C, and must also keep the union class from going on: the
// second and third classes have no expectation and would fail if asked.
TEST_P(TUnionClassEnumerationTest, AFalseAnswerEndsTheWalkLaterClassesAreNotAsked)
{
    const boost::shared_ptr<ICIMClass> first = fFixture.AddRepositoryClass("CIM_A");
    const boost::shared_ptr<ICIMClass> second = fFixture.AddRepositoryClass("CIM_B");
    const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass(3);
    std::vector<bool> answers;
    Expect(0, Report({Reported("CIM_A"), Reported("CIM_B"), Reported("CIM_C")}, &answers));
    TClassSink sink;
    sink.stopAt = 2;

    Run(*unionClass, sink.Callback());
    EXPECT_THAT(sink.received, ElementsAre(first, second));
    EXPECT_THAT(answers, ElementsAre(true, false));
}

// The name is reported twice but is not in the repository. The caller still hears of it, once, as
// an empty pointer, so callbacks must be ready for one. The failed lookup counts as having seen
// the name, and the second report is answered true and passed over.
TEST_P(TUnionClassEnumerationTest, ANameTheLookupCannotResolveGivesOneEmptyPointer)
{
    const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass(2);
    std::vector<bool> answers;
    Expect(0, Report({Reported("Only_Underlying")}, &answers));
    Expect(1, Report({Reported("Only_Underlying")}, &answers));
    TClassSink sink;

    Run(*unionClass, sink.Callback());
    EXPECT_THAT(sink.received, ElementsAre(boost::shared_ptr<ICIMClass>()));
    EXPECT_THAT(answers, ElementsAre(true, true));
}

// The names already seen, and a stop by the caller, belong to one call. If either were kept in the
// union class, the second run would not deliver CIM_A again.
TEST_P(TUnionClassEnumerationTest, EachCallStartsAfresh)
{
    const boost::shared_ptr<ICIMClass> found = fFixture.AddRepositoryClass("CIM_A");
    const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass(1);
    std::vector<bool> answers;
    Expect(0, Report({Reported("CIM_A")}, &answers), 2);
    TClassSink sink;
    sink.stopAt = 1;

    Run(*unionClass, sink.Callback());
    // The sink keeps what it received in the first run, so the second delivery makes the size 2,
    // and both runs are checked together below.
    sink.stopAt = 0;
    Run(*unionClass, sink.Callback());
    EXPECT_THAT(sink.received, ElementsAre(found, found));
}

// The exception passes through the underlying enumeration and the union class to the caller. The
// second class has no expectation, so going on to it after the throw would fail the test.
TEST_P(TUnionClassEnumerationTest, AnExceptionFromTheCallbackEndsTheWalk)
{
    fFixture.AddRepositoryClass("CIM_A");
    const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass(2);
    std::vector<bool> answers;
    Expect(0, Report({Reported("CIM_A")}, &answers));
    // The return type must be written out: the body only throws, so it would otherwise be deduced
    // as void and would not fit a callback that returns bool.
    const TClassCallback callback = [](boost::shared_ptr<ICIMClass>) -> bool {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kNotSupported));
    };

    EXPECT_THROW(Run(*unionClass, callback), TKSVException);
}

// The first class reports nothing and is passed without trouble although the namespace is gone.
// The failure comes with CIM_A from the second class, because the namespace is needed only once a
// name has to be looked up.
TEST_P(TUnionClassEnumerationTest, AnExpiredUnionNamespaceFailsThePointerCheckAtTheFirstReport)
{
    const boost::shared_ptr<TUnionClass> unionClass = MakeUnionClass(2);
    std::vector<bool> answers;
    Expect(0, Report({}, &answers));
    Expect(1, Report({Reported("CIM_A")}, &answers));
    // Must come after MakeUnionClass, which still needs the namespace for the constructor. The
    // union class does not keep it alive, so from here on the lookup finds none.
    fFixture.DestroyNamespace();
    TClassSink sink;

    try {
        Run(*unionClass, sink.Callback());
        ADD_FAILURE() << "no exception";
    } catch (const TKSVException& error) {
        // EXPECT_THROW would check only the type; catching the exception here lets the test check
        // the status code as well.
        EXPECT_EQ(static_cast<unsigned int>(TKSVStatusCode::kEmptyPointer), error.GetCode());
    }
    EXPECT_TRUE(sink.received.empty());
    // This is the condition boost::shared_ptr asserts when it is dereferenced. The failed check is
    // seen twice: as the exception above and as exactly one error line in the log.
    EXPECT_THAT(fFixture.Logger().LinesAt(ILogger::kError), ElementsAre(HasSubstr("px != 0")));
}

// Runs each TEST_P above once for each of the five rows. The row names become part of the test
// names, so they may hold only letters, digits and underscores, and no two may be the same.
INSTANTIATE_TEST_SUITE_P(AllClassEnumerations, TUnionClassEnumerationTest, testing::ValuesIn(kEnumerations),
                         [](const testing::TestParamInfo<TEnumeration>& info) { return info.param.name; });

struct TSuperClassCase {
    const char* description;
    const char* superName; // nullptr: the first class is a root class
    bool known;            // the lookup resolves the name
};

const TSuperClassCase kSuperClassCases[] = {
    {"the first class's superclass, as the lookup answers its name", "CIM_Base", true},
    {"the first class is a root class: empty, no lookup", nullptr, false},
    {"a superclass name the lookup cannot resolve: empty", "Only_Underlying", false},
};

// Each row builds its own fixture and mocks, so no repository class carries over and the
// expectations are verified at the end of every pass, while SCOPED_TRACE still names the row.
TEST(TUnionClassGetSuperClass, IsTheFirstClassSuperclassLookedUpByName)
{
    const TContextMap context = MarkedContext();
    for (const TSuperClassCase& row : kSuperClassCases) {
        SCOPED_TRACE(row.description);
        UnionNamespaceFixture fixture;
        const TStrictClass first = MakeStrictClass("CIM_Thing");
        // Strict: a later class that disagrees about its superclass is not asked.
        const TStrictClass later = MakeStrictClass("CIM_Thing");
        boost::shared_ptr<TUnionClass> unionClass(new TUnionClass(fixture.Namespace(), first));
        unionClass->AddUnderlyingClass(later);
        boost::shared_ptr<ICIMClass> expected;
        // An empty superclass pointer must be returned as it is. Asking it for a name would
        // dereference it, and Times(0) shows that no lookup is tried.
        if (row.superName == nullptr) {
            EXPECT_CALL(*first, GetSuperClass(IsContext(context))).WillOnce(Return(nullptr));
            EXPECT_CALL(fixture.Repository(), GetClass(_, _)).Times(0);
        } else {
            // The first class answers with an object of its own that allows only GetName. The
            // result must be a different object, the repository's, so handing this one straight
            // back would fail the comparison below.
            EXPECT_CALL(*first, GetSuperClass(IsContext(context))).WillOnce(Return(Reported(row.superName)));
            // For an unknown name expected stays empty: the lookup is still made once, and its
            // empty answer is the result.
            if (row.known) {
                expected = fixture.AddRepositoryClass(row.superName);
            }
            EXPECT_CALL(fixture.Repository(), GetClass(row.superName, IsEmptyContext())).Times(1);
        }

        EXPECT_EQ(expected, unionClass->GetSuperClass(context));
    }
}

// The first class does have a superclass, so its name must be looked up and the missing namespace
// matters. A root class would return before reaching that point.
TEST(TUnionClassGetSuperClass, AnExpiredUnionNamespaceFailsThePointerCheck)
{
    UnionNamespaceFixture fixture;
    const TStrictClass first = MakeStrictClass("CIM_Thing");
    boost::shared_ptr<TUnionClass> unionClass(new TUnionClass(fixture.Namespace(), first));
    EXPECT_CALL(*first, GetSuperClass(_)).WillOnce(Return(Reported("CIM_Base")));
    fixture.DestroyNamespace();

    try {
        unionClass->GetSuperClass(TContextMap());
        ADD_FAILURE() << "no exception";
    } catch (const TKSVException& error) {
        EXPECT_EQ(static_cast<unsigned int>(TKSVStatusCode::kEmptyPointer), error.GetCode());
    }
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
