// Each fault fires once, at the first call of its point; later calls behave
// normally, so the checks afterwards see the namespace as the host would.
// Faults in class lookup and in instance lookup by object path: only the
// repository step of class lookup swallows (and logs) standard exceptions.
#include <functional>
#include <string>
#include <vector>

#include "tests/faults/FaultFixture.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::_;

// The test compares whole lists of logged lines, so this text must match what the union writes
// character for character. The rows where the repository step ends in a swallowed exception expect
// it exactly once.
const char kNotInRepository[] = "TUnionNamespace::GetClass() A_Root can not be found in fUnionRepositoryNamespace";

struct ClassLookupFault {
    const char* point;
    // Runs in the test body just before the lookup. It receives the fixture because each fault is
    // set on one of the fixture's mocks, or on the core logger.
    std::function<void(FaultFixture&)> inject;
    // Empty: no "nspID" entry.
    std::string nspID;
    // The text Outcome() gives for the lookup: "nothing" when the call returns, otherwise the text
    // for what escaped.
    std::string outcome;
    // The class expected back when nothing escapes; empty for none.
    std::string answeredBy;
    // The full list of info lines in order, so an empty list demands that none reached the
    // recording logger.
    std::vector<std::string> infoLines;
};

// GoogleTest prints a failing parameter with this operator; without it the report would show the
// raw bytes of the row.
std::ostream& operator<<(std::ostream& out, const ClassLookupFault& fault)
{
    return out << fault.point;
}

// Takes a callable rather than an exception object, so that one helper can throw any type, a plain
// int included.
void RepositoryThrows(FaultFixture& f, const std::function<void()>& fault)
{
    FailOnce(EXPECT_CALL(*f.fRepository, GetClass("A_Root", _)),
             [fault](const std::string&, TContextMap) -> boost::shared_ptr<ICIMClass> {
                 // Throws in each row of the table. The return after it gives the lambda a value
                 // on the path where a callable comes back normally.
                 fault();
                 return boost::shared_ptr<ICIMClass>();
             });
}

// Rows three and four differ in what is thrown: with "alpha" in the context, a host exception is
// logged and A still answers, while an int passes the repository step, so nothing is logged and
// A's class is not returned.
const ClassLookupFault kClassLookupFaults[] = {
    {"the repository throws the host's exception",
     [](FaultFixture& f) { RepositoryThrows(f, [] { throw InjectedHostError(); }); },
     "",
     "nothing",
     "",
     {kNotInRepository}},
    {"the repository throws a standard exception",
     [](FaultFixture& f) { RepositoryThrows(f, [] { throw InjectedStdError(); }); },
     "",
     "nothing",
     "",
     {kNotInRepository}},
    {"the repository throws and the context names A's provider",
     [](FaultFixture& f) { RepositoryThrows(f, [] { throw InjectedHostError(); }); },
     "alpha",
     "nothing",
     "A",
     {kNotInRepository}},
    {"the repository throws from outside the standard family",
     [](FaultFixture& f) { RepositoryThrows(f, [] { throw kInjectedInt; }); },
     "alpha",
     kInjectedIntOutcome,
     "",
     {}},
    {"the underlying namespace's provider query throws",
     [](FaultFixture& f) {
         FailOnce(EXPECT_CALL(*f.fA.fNamespace, GetNamespaceProvider(_)), testing::Throw(InjectedHostError()));
     },
     "alpha",
     kInjectedHostOutcome,
     "",
     {}},
    {"the underlying namespace has no provider",
     [](FaultFixture& f) {
         // An empty provider is not skipped like a name that does not match: the lookup ends with
         // the empty pointer outcome.
         FailOnce(EXPECT_CALL(*f.fA.fNamespace, GetNamespaceProvider(_)),
                  testing::Return(boost::shared_ptr<INamespaceProvider>()));
     },
     "alpha",
     kEmptyPointerOutcome,
     "",
     {}},
    {"the provider's name query throws",
     [](FaultFixture& f) { FailOnce(EXPECT_CALL(*f.fA.fProvider, GetName(_)), testing::Throw(InjectedStdError())); },
     "alpha",
     kInjectedStdOutcome,
     "",
     {}},
    {"the matched namespace's lookup throws",
     [](FaultFixture& f) {
         FailOnce(EXPECT_CALL(*f.fA.fNamespace, GetClass("A_Root", _)), testing::Throw(InjectedHostError()));
     },
     "alpha",
     kInjectedHostOutcome,
     "",
     {}},
    {"the repository class's collected flag throws",
     [](FaultFixture& f) {
         // The Return action below shares ownership, so the mock class outlives this lambda and is
         // still there when the lookup asks it.
         const boost::shared_ptr<TNiceClass> collected(new TNiceClass("A_Root"));
         // ON_CALL sets behaviour without demanding a call, and it throws each time. The fault is
         // still limited to one lookup, because the repository hands this class out once.
         ON_CALL(*collected, hasCollected()).WillByDefault(testing::Throw(InjectedHostError()));
         FailOnce(EXPECT_CALL(*f.fRepository, GetClass("A_Root", _)), testing::Return(collected));
     },
     "plugin",
     kInjectedHostOutcome,
     "",
     {}},
    {"the core logger throws while the missing class is logged",
     [](FaultFixture& f) {
         // Two faults are chained: the swallowed repository exception leads to the log line, and
         // writing that line throws. The outcome is therefore the logger's standard exception, not
         // the host's.
         RepositoryThrows(f, [] { throw InjectedHostError(); });
         // Replaces the fixture's recording logger, which is why this row expects no info lines.
         TRootObject::SetCoreLogger(boost::shared_ptr<ILogger>(new ThrowingLogger()));
     },
     "alpha",
     kInjectedStdOutcome,
     "",
     {}},
};

class ClassLookupFaultTest : public FaultFixture, public testing::WithParamInterface<ClassLookupFault> {
protected:
    void TearDown() override
    {
        // The core logger is shared by the whole process, so it is put back here whichever logger
        // the row left installed.
        TRootObject::SetCoreLogger(fOldLogger);
        FaultFixture::TearDown();
    }

    // Must be declared before fOldLogger, whose initializer installs it; members are initialized
    // in order of declaration.
    boost::shared_ptr<RecordingLogger> fLogger{new RecordingLogger()};
    boost::shared_ptr<ILogger> fOldLogger = TRootObject::SetCoreLogger(fLogger);
};

TEST_P(ClassLookupFaultTest, ReachesTheCallerOrIsLoggedAndTheNamespaceStillAnswers)
{
    const ClassLookupFault& fault = GetParam();
    fault.inject(*this);
    const TContextMap context = fault.nspID.empty() ? TContextMap() : NspID(fault.nspID);

    // Stays empty when the lookup throws, since the assignment is never reached, so the comparison
    // below also holds for rows whose fault escapes.
    boost::shared_ptr<ICIMClass> answer;
    EXPECT_EQ(Outcome([&] { answer = fUnion->GetClass("A_Root", context); }), fault.outcome);

    // Compares identity: the very object A holds must come back. The casts give both branches of
    // the conditional one type.
    EXPECT_EQ(answer, fault.answeredBy == "A" ? boost::shared_ptr<ICIMClass>(fARoot) : boost::shared_ptr<ICIMClass>());
    EXPECT_EQ(fLogger->LinesAt(ILogger::kInfo), fault.infoLines);
    ExpectAttachedBeforeStillAnswers();
}

INSTANTIATE_TEST_SUITE_P(EachStep, ClassLookupFaultTest, testing::ValuesIn(kClassLookupFaults));

// Instance lookup catches nothing: the first failing namespace ends the
// search even when a later one has the instance.
struct InstanceLookupFault {
    const char* point;
    std::function<void(FaultFixture&)> inject;
    std::string outcome;
};

std::ostream& operator<<(std::ostream& out, const InstanceLookupFault& fault)
{
    return out << fault.point;
}

const InstanceLookupFault kInstanceLookupFaults[] = {
    {"the first namespace's instance lookup throws",
     [](FaultFixture& f) {
         FailOnce(EXPECT_CALL(*f.fA.fNamespace, GetInstance(_, _)), testing::Throw(InjectedHostError()));
     },
     kInjectedHostOutcome},
    {"the first class's namespace query throws",
     [](FaultFixture& f) { FailOnce(EXPECT_CALL(*f.fAShared, GetNamespace(_)), testing::Throw(InjectedStdError())); },
     kInjectedStdOutcome},
    {"the first class reports no namespace",
     [](FaultFixture& f) {
         FailOnce(EXPECT_CALL(*f.fAShared, GetNamespace(_)), testing::Return(boost::shared_ptr<ICIMNamespace>()));
     },
     kEmptyPointerOutcome},
};

class InstanceLookupFaultTest : public FaultFixture, public testing::WithParamInterface<InstanceLookupFault> {};

TEST_P(InstanceLookupFaultTest, EndsTheSearchAndReachesTheCaller)
{
    // Only B knows the instance of the path; A is asked first.
    fUnion->AddUnderlyingNamespace(fB.fNamespace, TContextMap());
    // Set after B is attached, so that no call made while attaching can use up the fault.
    GetParam().inject(*this);
    int asked = 0;
    // WillRepeatedly also accepts no call at all, so the counter is what shows whether B was
    // asked. The lambda refers to a local variable and must not run after the test body ends.
    EXPECT_CALL(*fB.fNamespace, GetInstance(_, _)).WillRepeatedly([this, &asked](const TCIMReference&, TContextMap) {
        ++asked;
        return fBInstance;
    });

    EXPECT_EQ(Outcome([this] { fUnion->GetInstance(TCIMReference("Shared"), TContextMap()); }), GetParam().outcome);
    // Checked before the second lookup, which does reach B and raises the count.
    EXPECT_EQ(asked, 0);
    // Healed, the search goes on to B.
    EXPECT_EQ(fUnion->GetInstance(TCIMReference("Shared"), TContextMap()), fBInstance);
    ExpectAttachedBeforeStillAnswers();
}

INSTANTIATE_TEST_SUITE_P(EachStep, InstanceLookupFaultTest, testing::ValuesIn(kInstanceLookupFaults));

} // namespace
} // namespace test
} // namespace NQOVKSV20
