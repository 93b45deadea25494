// Faults in the enumerations of the union namespace and of a union class,
// with A and B attached. Provider enumeration swallows the host's exception
// per namespace; every other enumeration lets everything through.
#include <functional>
#include <string>
#include <vector>

#include "tests/faults/FaultFixture.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::_;

// Runs the enumerations of the union namespace and of the union class Shared with one failure in
// each row, and checks both what escapes and what was reported before it. A failure comes either
// from a mocked source (the repository, or A's namespace or class) or from the caller's own
// callback, which may throw or be empty. The callbacks built by Noting and NotingProviders collect
// names into a TReports list owned by the test. After the faulty run the test repeats some
// enumerations to show that the union still works.
typedef std::vector<std::string> TReports;

struct EnumerationFault {
    const char* point;
    // Injects the fault and runs the enumeration, noting each report.
    std::function<void(FaultFixture&, TReports&)> run;
    // Text in the form that Outcome() returns; "nothing" also stands for an exception that was
    // swallowed on the way.
    std::string outcome;
    // What the callback noted up to the failure, in order of arrival.
    TReports reports;
};

std::ostream& operator<<(std::ostream& out, const EnumerationFault& fault)
{
    return out << fault.point;
}

std::string NameOf(const boost::shared_ptr<ICIMClass>& cls)
{
    // An empty pointer becomes a visible entry instead of a crash, so an unexpected one shows up
    // as a difference in the lists.
    return cls ? cls->GetName(TContextMap()) : std::string("(empty)");
}

// A class callback that notes each name and then does what `then` says.
ICIMClass::TClassCallback Noting(TReports& reports, const std::function<bool()>& then)
{
    // The list is captured by reference and must outlive the callback; the function is copied
    // because the parameter may be a temporary that is gone when the callback runs.
    return [&reports, then](boost::shared_ptr<ICIMClass> cls) {
        // Noted before the follow-up runs, so a callback that throws still leaves the name it was
        // given in the list.
        reports.push_back(NameOf(cls));
        return then();
    };
}

boost::function<bool(boost::shared_ptr<IProvider>)> NotingProviders(TReports& reports,
                                                                    const std::function<bool()>& then)
{
    return [&reports, then](boost::shared_ptr<IProvider> provider) {
        reports.push_back(provider->GetName());
        return then();
    };
}

bool GoOn()
{
    // True asks the enumeration for the next report.
    return true;
}

boost::shared_ptr<TUnionClass> UnionClassOf(FaultFixture& f, const std::string& name)
{
    // An unknown name makes at() throw std::out_of_range; inside a row's run that would surface as
    // a "std::exception: ..." outcome.
    return f.fUnion->GetUnionClassMap().at(name);
}

const EnumerationFault kEnumerationFaults[] = {
    {"root classes: the repository's enumeration throws",
     [](FaultFixture& f, TReports& reports) {
         // Fails the first call and then returns to the default action, so the checks after the
         // run see the repository's normal classes.
         FailOnce(EXPECT_CALL(*f.fRepository, EnumerateRootClasses(_, _)), testing::Throw(InjectedHostError()));
         f.fUnion->EnumerateRootClasses(Noting(reports, GoOn), TContextMap());
     },
     kInjectedHostOutcome,
     {}},
    {"root classes: the caller's callback throws",
     [](FaultFixture& f, TReports& reports) {
         // The explicit bool return type is needed because the body only throws, and the callback
         // type expects a bool.
         f.fUnion->EnumerateRootClasses(Noting(reports, []() -> bool { throw InjectedStdError(); }), TContextMap());
     },
     kInjectedStdOutcome,
     {"Repo_Root"}},
    {"root classes: the caller's callback is empty",
     [](FaultFixture& f, TReports&) { f.fUnion->EnumerateRootClasses(ICIMClass::TClassCallback(), TContextMap()); },
     "bad_function_call",
     {}},
    {"providers: the first namespace throws the host's exception",
     [](FaultFixture& f, TReports& reports) {
         // A's failure is swallowed and the loop moves on to B, so B's provider is the one name
         // reported.
         FailOnce(EXPECT_CALL(*f.fA.fNamespace, EnumerateProviders(_, _)), testing::Throw(InjectedHostError()));
         f.fUnion->EnumerateProviders(NotingProviders(reports, GoOn), TContextMap());
     },
     "nothing",
     {"beta-instances"}},
    {"providers: the caller's callback throws the host's exception",
     [](FaultFixture& f, TReports& reports) {
         // The exception is caught per namespace even when the callback throws it: alpha-instances
         // is noted, the throw is swallowed, then the same happens for B. The caller therefore
         // gets two reports and no error.
         f.fUnion->EnumerateProviders(NotingProviders(reports, []() -> bool { throw InjectedHostError(); }),
                                      TContextMap());
     },
     "nothing",
     {"alpha-instances", "beta-instances"}},
    {"providers: the first namespace throws a standard exception",
     [](FaultFixture& f, TReports& reports) {
         // Same place as the host's exception above, but a standard exception is not swallowed and
         // ends the enumeration before B is asked.
         FailOnce(EXPECT_CALL(*f.fA.fNamespace, EnumerateProviders(_, _)), testing::Throw(InjectedStdError()));
         f.fUnion->EnumerateProviders(NotingProviders(reports, GoOn), TContextMap());
     },
     kInjectedStdOutcome,
     {}},
    {"providers: the caller's callback is empty",
     [](FaultFixture& f, TReports&) {
         // boost::bad_function_call is not the host's exception either, so it passes through the
         // per-namespace handling.
         f.fUnion->EnumerateProviders(boost::function<bool(boost::shared_ptr<IProvider>)>(), TContextMap());
     },
     "bad_function_call",
     {}},
    {"subclasses: the first underlying class throws",
     [](FaultFixture& f, TReports& reports) {
         // A's class comes first in the union class, so its failure ends the enumeration before
         // Shared_B_Sub is reported.
         FailOnce(EXPECT_CALL(*f.fAShared, EnumerateSubClasses(_, _, _)), testing::Throw(InjectedHostError()));
         UnionClassOf(f, "Shared")->EnumerateSubClasses(Noting(reports, GoOn), false, TContextMap());
     },
     kInjectedHostOutcome,
     {}},
    {"subclasses: the caller's callback throws at the first report",
     [](FaultFixture& f, TReports& reports) {
         UnionClassOf(f, "Shared")
             ->EnumerateSubClasses(Noting(reports, []() -> bool { throw kInjectedInt; }), false, TContextMap());
     },
     kInjectedIntOutcome,
     {"Shared_A_Sub"}},
    {"subclasses: the caller's callback is empty",
     [](FaultFixture& f, TReports&) {
         UnionClassOf(f, "Shared")->EnumerateSubClasses(ICIMClass::TClassCallback(), false, TContextMap());
     },
     "bad_function_call",
     {}},
    {"association classes: the first underlying class throws",
     [](FaultFixture& f, TReports& reports) {
         FailOnce(EXPECT_CALL(*f.fAShared, EnumerateAssociationClasses(_, _, _, _)),
                  testing::Throw(InjectedStdError()));
         UnionClassOf(f, "Shared")->EnumerateAssociationClasses(Noting(reports, GoOn), "", "", TContextMap());
     },
     kInjectedStdOutcome,
     {}},
    {"instances: the first underlying class throws",
     [](FaultFixture& f, TReports& reports) {
         FailOnce(EXPECT_CALL(*f.fAShared, EnumerateInstances(_, _, _)), testing::Throw(InjectedHostError()));
         UnionClassOf(f, "Shared")
             ->EnumerateInstances(
                 [&reports](boost::shared_ptr<ICIMInstance>) {
                     // A fixed text is enough here, since the row is about how many instances
                     // arrive, not which ones.
                     reports.push_back("instance");
                     return true;
                 },
                 false, TContextMap());
     },
     kInjectedHostOutcome,
     {}},
    {"instances: the caller's callback throws at the first instance",
     [](FaultFixture& f, TReports& reports) {
         UnionClassOf(f, "Shared")
             ->EnumerateInstances(
                 [&reports](boost::shared_ptr<ICIMInstance>) -> bool {
                     reports.push_back("instance");
                     // Unlike in the provider rows, the host's exception is not swallowed here.
                     // B's instance would have added a second entry, so the single one shows that
                     // the enumeration stopped.
                     throw InjectedHostError();
                 },
                 false, TContextMap());
     },
     kInjectedHostOutcome,
     {"instance"}},
};

class EnumerationFaultTest : public FaultFixture, public testing::WithParamInterface<EnumerationFault> {
protected:
    // The base constructor has already attached A, so B comes second, and the expected lists rely
    // on that order.
    void SetUp() override { fUnion->AddUnderlyingNamespace(fB.fNamespace, TContextMap()); }
};

TEST_P(EnumerationFaultTest, ReachesTheCallerOrIsSwallowedAndTheNamespaceStillAnswers)
{
    const EnumerationFault& fault = GetParam();
    TReports reports;
    // The run is wrapped so that a throw becomes text to compare and the checks below still
    // execute.
    EXPECT_EQ(Outcome([&] { fault.run(*this, reports); }), fault.outcome);
    EXPECT_EQ(reports, fault.reports);
    ExpectAttachedBeforeStillAnswers();

    // The same enumerations, healed, report in full.
    TReports subclasses;
    // The one-shot faults are used up by now, so A's class answers normally again, also in the row
    // that made this enumeration fail.
    UnionClassOf(*this, "Shared")->EnumerateSubClasses(Noting(subclasses, GoOn), false, TContextMap());
    EXPECT_EQ(subclasses, (TReports{"Shared_A_Sub", "Shared_B_Sub"}));
    EXPECT_EQ(ProviderNames(), (TReports{"alpha-instances", "beta-instances"}));
}

INSTANTIATE_TEST_SUITE_P(EachStep, EnumerationFaultTest, testing::ValuesIn(kEnumerationFaults));

} // namespace
} // namespace test
} // namespace NQOVKSV20
