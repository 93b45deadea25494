// The repository or the union namespace going away between operations and
// in the middle of one, and union classes that outlive their namespace.
#include <functional>
#include <string>
#include <vector>

#include "tests/faults/FaultFixture.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::_;

// Takes away the repository or the union namespace, between operations or from inside a callback,
// and checks which operations fail the pointer check and which still answer. The fixture's own
// shared pointers are reset to make an object go, so the results depend on who else holds it at
// that moment. Two tables list operations to run one after another on a single fixture: one
// without a repository, one on a union class whose namespace is gone. The tests between them drop
// an owner in the middle of a running enumeration or attachment.
struct ExpiredOperation {
    const char* operation;
    std::function<void(FaultFixture&)> run;
    std::string outcome;
};

// The rows share one union namespace and run in this order, so state carries over: B is attached
// from the AddUnderlyingNamespace row onward.
const ExpiredOperation kWithoutRepository[] = {
    {"AllocateClass",
     [](FaultFixture& f) { f.fUnion->AllocateClass("New", boost::shared_ptr<ICIMClass>(), TContextMap()); },
     kEmptyPointerOutcome},
    {"GetQualifierDecl", [](FaultFixture& f) { f.fUnion->GetQualifierDecl("Key", TContextMap()); },
     kEmptyPointerOutcome},
    {"AllocateQualifierDecl",
     [](FaultFixture& f) {
         f.fUnion->AllocateQualifierDecl("Key", TCIMValue(true), ICIMQualifierDecl::EScope(),
                                         ICIMQualifierDecl::EFlavor(), TContextMap());
     },
     kEmptyPointerOutcome},
    {"EnumerateQualifierDecls",
     [](FaultFixture& f) {
         f.fUnion->EnumerateQualifierDecls([](boost::shared_ptr<ICIMQualifierDecl>) { return true; }, TContextMap());
     },
     kEmptyPointerOutcome},
    {"EnumerateRootClasses",
     [](FaultFixture& f) {
         f.fUnion->EnumerateRootClasses([](boost::shared_ptr<ICIMClass>) { return true; }, TContextMap());
     },
     kEmptyPointerOutcome},
    // Class lookup logs the missing class and answers nothing.
    {"GetClass", [](FaultFixture& f) { EXPECT_FALSE(f.fUnion->GetClass("Repo_Root", TContextMap())); }, "nothing"},
    // The operations that do not need the repository go on.
    {"AddUnderlyingNamespace",
     [](FaultFixture& f) { f.fUnion->AddUnderlyingNamespace(f.fB.fNamespace, TContextMap()); }, "nothing"},
    {"GetInstance",
     [](FaultFixture& f) { EXPECT_EQ(f.fUnion->GetInstance(TCIMReference("A_Child"), TContextMap()), f.fAInstance); },
     "nothing"},
    {"GetClass with nspID",
     [](FaultFixture& f) { EXPECT_EQ(f.fUnion->GetClass("A_Root", f.NspID("alpha")), f.fARoot); }, "nothing"},
    {"EnumerateProviders", [](FaultFixture& f) { EXPECT_FALSE(f.ProviderNames().empty()); }, "nothing"},
};

TEST_F(FaultFixture, ARepositoryThatWentAwayFailsOnlyTheOperationsThatNeedIt)
{
    // Created inside the test, so it holds no lines from the fixture's construction, and the exact
    // comparison below covers this test's operations.
    ScopedRecordingLogger logger;
    // The expected failures depend on this being the last owner: if the union namespace held the
    // repository strongly, these operations would succeed.
    fRepository.reset();
    for (const ExpiredOperation& operation : kWithoutRepository) {
        // The operation's name is appended because a loop failure would otherwise not tell which
        // row it belongs to.
        EXPECT_EQ(Outcome([&] { operation.run(*this); }), operation.outcome) << operation.operation;
    }
    // Two lines, in table order. The lookup with nspID also logs that A_Root is not in the
    // repository, although it then answers with A's class.
    EXPECT_EQ(
        logger->LinesAt(ILogger::kInfo),
        (std::vector<std::string>{"TUnionNamespace::GetClass() Repo_Root can not be found in fUnionRepositoryNamespace",
                                  "TUnionNamespace::GetClass() A_Root can not be found in fUnionRepositoryNamespace"}));
    // Still A's class alone, although the table has attached B meanwhile: B has no class of that
    // name.
    EXPECT_EQ(UnderlyingClassesOf(*fUnion, "A_Root"), TClassList(1, fARoot));
}

TEST_F(FaultFixture, ARepositoryDroppedDuringTheRootEnumerationLastsUntilItEnds)
{
    // Fetched while the repository is still there, to give the enumeration below a second class to
    // report.
    const boost::shared_ptr<ICIMClass> second = fRepository->GetClass("Shared", TContextMap());
    // Replaces the fixture's default, which reports a single class. With two, the second report
    // happens after the first one has dropped the repository.
    EXPECT_CALL(*fRepository, EnumerateRootClasses(_, _))
        .WillOnce([this, second](const ICIMClass::TClassCallback& callback, TContextMap) {
            ReportClasses(TClassList{fRepositoryRoot, second}, callback);
        });
    // Watches the repository without owning it, so the test can tell when it is destroyed.
    const boost::weak_ptr<ICIMNamespace> repository = fRepository;
    std::vector<boost::shared_ptr<ICIMClass>> reported;

    EXPECT_EQ(Outcome([&] {
                  fUnion->EnumerateRootClasses(
                      [&](boost::shared_ptr<ICIMClass> cls) {
                          reported.push_back(cls);
                          // Drops the fixture's reference while the repository's own method is
                          // still running; on the second report this does nothing.
                          fRepository.reset();
                          return true;
                      },
                      TContextMap());
              }),
              "nothing");

    EXPECT_EQ(reported, (std::vector<boost::shared_ptr<ICIMClass>>{fRepositoryRoot, second}));
    // The collected references go first, so that the test's own list plays no part in the expiry
    // check.
    reported.clear();
    // Whatever kept the repository during the call has let go: the hold lasts for the enumeration
    // and no longer.
    EXPECT_TRUE(repository.expired());
    // Instances come from the underlying namespaces, so this lookup still works without a
    // repository.
    EXPECT_EQ(fUnion->GetInstance(TCIMReference("A_Child"), TContextMap()), fAInstance);
}

TEST_F(FaultFixture, AUnionNamespaceDroppedDuringAnAttachmentLastsUntilItEnds)
{
    const boost::weak_ptr<TUnionNamespace> unionNamespace = fUnion;
    EXPECT_CALL(*fB.fNamespace, EnumerateRootClasses(_, _))
        .WillOnce([this](const ICIMClass::TClassCallback& callback, TContextMap) {
            // Resets the fixture's pointer before the first class is reported, so the rest of the
            // walk runs without it.
            fUnion.reset();
            callback(fBRoot);
        });
    // Has to be taken before the call, since fUnion is empty afterwards; it is also what the
    // checks below read the result from.
    const boost::shared_ptr<TUnionNamespace> attaching = fUnion;

    EXPECT_EQ(Outcome([&] { attaching->AddUnderlyingNamespace(fB.fNamespace, TContextMap()); }), "nothing");
    // Only B_Root was reported directly, so finding B_Child shows that the walk went on below it
    // after the reset.
    EXPECT_EQ(UnderlyingClassesOf(*attaching, "B_Child"), TClassList(1, fBChild));
    // The upcall namespace is set after the walk, so a count of 1 shows that the attachment ran to
    // its end.
    EXPECT_EQ(fBUpcalls, 1);
}

TEST_F(FaultFixture, AUnionNamespaceDroppedDuringASubclassEnumerationFailsTheNextReport)
{
    // With B attached there are two subclasses to report, Shared_A_Sub and Shared_B_Sub, and the
    // reset falls between them.
    fUnion->AddUnderlyingNamespace(fB.fNamespace, TContextMap());
    // Owning the union class separately keeps it usable when the namespace and its class map go.
    const boost::shared_ptr<TUnionClass> shared = fUnion->GetUnionClassMap().at("Shared");
    std::vector<std::string> reported;

    EXPECT_EQ(Outcome([&] {
                  shared->EnumerateSubClasses(
                      [&](boost::shared_ptr<ICIMClass> cls) {
                          reported.push_back(cls->GetName(TContextMap()));
                          // The report in progress is already delivered; the next one needs the
                          // namespace and fails the pointer check, so Shared_B_Sub does not
                          // arrive.
                          fUnion.reset();
                          return true;
                      },
                      false, TContextMap());
              }),
              kEmptyPointerOutcome);

    EXPECT_EQ(reported, std::vector<std::string>{"Shared_A_Sub"});
    // Asking for the missing namespace gives an empty pointer, not an exception.
    EXPECT_FALSE(shared->GetNamespace(TContextMap()));
    EXPECT_EQ(shared->GetName(TContextMap()), "Shared");
}

// A union class kept by the host after its namespace has gone: what needs
// the namespace fails the pointer check, the rest still answers.
struct OrphanOperation {
    const char* operation;
    // The fixture is passed along for the expected values: its A and B objects are still there,
    // only the union namespace is gone.
    std::function<void(TUnionClass&, FaultFixture&)> run;
    std::string outcome;
};

const OrphanOperation kOrphanOperations[] = {
    {"GetNamespace", [](TUnionClass& c, FaultFixture&) { EXPECT_FALSE(c.GetNamespace(TContextMap())); }, "nothing"},
    {"GetName", [](TUnionClass& c, FaultFixture&) { EXPECT_EQ(c.GetName(TContextMap()), "Shared"); }, "nothing"},
    {"operator==", [](TUnionClass& c, FaultFixture& f) { EXPECT_TRUE(c == *f.fAShared); }, "nothing"},
    {"GetSuperClass", [](TUnionClass& c, FaultFixture&) { c.GetSuperClass(TContextMap()); }, kEmptyPointerOutcome},
    {"EnumerateSubClasses",
     [](TUnionClass& c, FaultFixture&) {
         c.EnumerateSubClasses([](boost::shared_ptr<ICIMClass>) { return true; }, false, TContextMap());
     },
     kEmptyPointerOutcome},
    {"EnumerateInstances",
     [](TUnionClass& c, FaultFixture& f) {
         std::vector<boost::shared_ptr<ICIMInstance>> instances;
         c.EnumerateInstances(
             [&instances](boost::shared_ptr<ICIMInstance> instance) {
                 instances.push_back(instance);
                 return true;
             },
             false, TContextMap());
         // A's instance precedes B's, in order of attachment; the underlying classes answer
         // without the union namespace.
         EXPECT_EQ(instances, (std::vector<boost::shared_ptr<ICIMInstance>>{f.fAInstance, f.fBInstance}));
     },
     "nothing"},
    {"GetInstance",
     [](TUnionClass& c, FaultFixture& f) {
         // The path names B_Child while the call goes to the union class Shared, and the answer is
         // still B's instance.
         EXPECT_EQ(c.GetInstance(TCIMReference("B_Child"), TContextMap()), f.fBInstance);
     },
     "nothing"},
    {"AddToNamespace", [](TUnionClass& c, FaultFixture&) { c.AddToNamespace(TContextMap()); }, "TKSVException 31"},
};

TEST_F(FaultFixture, AUnionClassOutlivingItsNamespaceStillAnswersWhatItCan)
{
    fUnion->AddUnderlyingNamespace(fB.fNamespace, TContextMap());
    // The action below is stored in A's Shared mock; a strong pointer there would keep A_Child
    // alive for as long as that mock.
    const boost::weak_ptr<ICIMClass> parent = fAChild;
    // Gives A's Shared a superclass to return, which the GetSuperClass row relies on.
    ON_CALL(*fAShared, GetSuperClass(_)).WillByDefault([parent](TContextMap) { return parent.lock(); });
    boost::shared_ptr<TUnionClass> orphan = fUnion->GetUnionClassMap().at("Shared");
    // Lets the end of the test check that the union class is really destroyed.
    const boost::weak_ptr<TUnionClass> watched = orphan;
    // From here the union class is held by orphan alone, its namespace and the class map being
    // gone.
    fUnion.reset();

    for (const OrphanOperation& operation : kOrphanOperations) {
        EXPECT_EQ(Outcome([&] { operation.run(*orphan, *this); }), operation.outcome) << operation.operation;
    }
    orphan.reset();
    // Fails if one of the operations above left a reference to the union class behind.
    EXPECT_TRUE(watched.expired());
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
