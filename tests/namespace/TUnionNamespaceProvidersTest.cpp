// Provider enumeration over the underlying namespaces, and the qualifier
// declarations, which only the repository answers.
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/namespace/UnionNamespaceFixture.h"
#include "tests/support/ContextMatchers.h"
#include "tests/support/FakeProvider.h"
#include "tests/support/RecordingLogger.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::_;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Return;
using testing::StrictMock;

// Checks what a union namespace passes on and what it keeps back when asked for providers or
// qualifier declarations. The table test attaches fake namespaces in order, lets each feed its
// providers to one recording callback, and compares both the providers received and the namespaces
// asked, so a needless call shows up even when it reports nothing. Further tests cover exceptions
// other than TKSVException and an empty callback. The repository is a strict mock throughout, so a
// test must announce each call it expects there before making it.
typedef boost::function<bool(boost::shared_ptr<IProvider>)> TProviderCallback;
typedef boost::function<bool(boost::shared_ptr<ICIMQualifierDecl>)> TQualifierDeclCallback;

// What an underlying namespace does when asked for its providers.
struct TSource {
    // Reported in this order until the callback answers false or throws.
    std::vector<std::string> providers;
    bool throwsFirst; // throws TKSVException before reporting anything
};

// One row: how the sources and the callback behave, then the two records expected from a single
// enumeration.
struct TProvidersCase {
    const char* description;
    std::vector<TSource> sources;
    std::string stopAt;  // the callback answers false for this provider
    std::string throwAt; // the callback throws TKSVException for this provider
    // Includes the provider at which the callback stops or throws, because the callback records a
    // name before acting on it.
    std::vector<std::string> received;
    // Indexes into sources in the order asked; a namespace that throws at once still counts as
    // asked.
    std::vector<int> asked;
};

// In the last row the callback takes P, then records Q and throws, so S is never offered; the
// union goes on to namespace 1 and R arrives, giving P, Q, R from namespaces 0 and 1.
const TProvidersCase kProvidersCases[] = {
    {"nothing attached", {}, "", "", {}, {}},
    {"in order of attachment, reported twice", {{{"P", "Q"}, false}, {{"P"}, false}}, "", "", {"P", "Q", "P"}, {0, 1}},
    {"a false answer: no further namespace", {{{"P", "Q"}, false}, {{"R"}, false}}, "P", "", {"P"}, {0}},
    {"a namespace that throws is skipped", {{{"P"}, true}, {{"R"}, false}}, "", "", {"R"}, {0, 1}},
    {"the callback throws: that namespace ends, the next is asked",
     {{{"P", "Q", "S"}, false}, {{"R"}, false}},
     "",
     "Q",
     {"P", "Q", "R"},
     {0, 1}},
};

class ProvidersTest : public testing::Test {
protected:
    // Members are initialised in declaration order, so fRepository must stay declared before
    // fUnion, whose construction reads it.
    ProvidersTest() : fRepository(new StrictMock<MockCIMNamespace>()), fUnion(MakeUnionNamespace(fRepository)) {}

    ScopedRecordingLogger fLogger;
    // Keep this exact pointer type: the union's context carries the address of this member, and a
    // pointer to the mock type would be converted to a temporary whose address is soon stale.
    boost::shared_ptr<ICIMNamespace> fRepository;
    boost::shared_ptr<TUnionNamespace> fUnion;
};

TEST_F(ProvidersTest, EnumerationTable)
{
    for (const TProvidersCase& row : kProvidersCases) {
        SCOPED_TRACE(row.description);
        // A new union for each row, so that namespaces attached by earlier rows are not asked
        // again.
        fUnion = MakeUnionNamespace(fRepository);
        fLogger->Clear();
        const TContextMap context = MarkedContext();
        std::vector<boost::shared_ptr<TFakeNamespace>> underlying;
        std::vector<int> asked;
        for (std::size_t i = 0; i < row.sources.size(); ++i) {
            underlying.emplace_back(new TFakeNamespace());
            const TSource source = row.sources[i];
            // A default action sets no expectation on the number of calls; the asked list checks
            // that. The index and source are captured by value because both change or end with
            // each pass of the loop.
            ON_CALL(*underlying[i]->fNamespace, EnumerateProviders(_, _))
                .WillByDefault([&asked, i, source, context](const TProviderCallback& callback, TContextMap given) {
                    asked.push_back(static_cast<int>(i));
                    EXPECT_EQ(given, context);
                    if (source.throwsFirst) {
                        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kNotSupported));
                    }
                    for (const std::string& name : source.providers) {
                        if (!callback(boost::shared_ptr<IProvider>(new FakeProvider(name)))) {
                            // Returning looks the same to the union as running out of providers,
                            // so the union itself has to remember the false answer to leave the
                            // next namespace unasked.
                            return;
                        }
                    }
                });
            fUnion->AddUnderlyingNamespace(underlying[i]->fNamespace, TContextMap());
        }
        std::vector<std::string> received;
        const TProviderCallback callback = [&received, &row](boost::shared_ptr<IProvider> provider) {
            received.push_back(provider->GetName());
            if (provider->GetName() == row.throwAt) {
                throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError));
            }
            return provider->GetName() != row.stopAt;
        };

        fUnion->EnumerateProviders(callback, context);

        EXPECT_EQ(received, row.received);
        EXPECT_EQ(asked, row.asked);
        // Swallowed without a word.
        EXPECT_THAT(fLogger->Lines(), IsEmpty());
        // Lets go of the union while the fakes, and the asked list their actions refer to, still
        // exist.
        fUnion.reset();
    }
}

// Only TKSVException is skipped over; a std::runtime_error from the first namespace reaches the
// caller, and the second namespace must stay unasked in both halves of the test.
TEST_F(ProvidersTest, OtherExceptionsEndTheEnumeration)
{
    TFakeNamespace first;
    TFakeNamespace second;
    fUnion->AddUnderlyingNamespace(first.fNamespace, TContextMap());
    fUnion->AddUnderlyingNamespace(second.fNamespace, TContextMap());
    EXPECT_CALL(*first.fNamespace, EnumerateProviders(_, _)).WillOnce(testing::Throw(std::runtime_error("down")));
    EXPECT_CALL(*second.fNamespace, EnumerateProviders(_, _)).Times(0);
    EXPECT_THROW(fUnion->EnumerateProviders([](boost::shared_ptr<IProvider>) { return true; }, TContextMap()),
                 std::runtime_error);

    // An empty callback fails at the first provider, and that is not swallowed.
    EXPECT_CALL(*first.fNamespace, EnumerateProviders(_, _))
        .WillOnce([](const TProviderCallback& callback, TContextMap) {
            callback(boost::shared_ptr<IProvider>(new FakeProvider("P")));
        });
    // boost::bad_function_call is not a TKSVException, so it takes the same way out as the
    // runtime_error above.
    EXPECT_THROW(fUnion->EnumerateProviders(TProviderCallback(), TContextMap()), boost::bad_function_call);
}

TEST_F(ProvidersTest, RepositoryProvidersAreNotReported)
{
    // The strict repository fails the test if it is asked anything.
    int calls = 0;
    fUnion->EnumerateProviders(
        [&calls](boost::shared_ptr<IProvider>) {
            ++calls;
            return true;
        },
        TContextMap());
    EXPECT_EQ(calls, 0);
}

// Qualifier declarations: the repository's answers unchanged, the caller's
// own callback, and no underlying namespace asked.
TEST_F(ProvidersTest, QualifierDeclarationsComeFromTheRepositoryOnly)
{
    const boost::shared_ptr<ICIMNamespace> underlying(new StrictMock<MockCIMNamespace>());
    // The downcast holds because the fixture's constructor creates exactly this mock type.
    StrictMock<MockCIMNamespace>& repository = *static_cast<StrictMock<MockCIMNamespace>*>(fRepository.get());
    // Attach a strict namespace without a walk: it must not be asked anything after.
    EXPECT_CALL(*static_cast<MockCIMNamespace*>(underlying.get()), EnumerateRootClasses(_, _));
    // Attaching looks up the root class, so it needs a real object here; the root enumeration
    // expected above has no action and therefore reports no classes to walk.
    EXPECT_CALL(*static_cast<MockCIMNamespace*>(underlying.get()), GetClass("<root>", _))
        .WillOnce(Return(boost::shared_ptr<ICIMClass>(new TNiceClass("<root>"))));
    EXPECT_CALL(*static_cast<MockCIMNamespace*>(underlying.get()), SetUpcallNamespace(_, _));
    // The expectations above each allow one call, so from here on any call to the underlying
    // namespace fails the test.
    fUnion->AddUnderlyingNamespace(underlying, TContextMap());

    const TContextMap context = MarkedContext();
    const TCIMValue value(true);
    const boost::shared_ptr<ICIMQualifierDecl> allocated;
    EXPECT_CALL(repository, AllocateQualifierDecl("Key", value, ICIMQualifierDecl::kScopeProperty,
                                                  ICIMQualifierDecl::kFlavorDefault, IsContext(context)))
        .WillOnce(Return(allocated));
    fUnion->AllocateQualifierDecl("Key", value, ICIMQualifierDecl::kScopeProperty, ICIMQualifierDecl::kFlavorDefault,
                                  context);

    // An empty answer is handed back as it is; falling back to the underlying namespace would trip
    // its strict mock.
    EXPECT_CALL(repository, GetQualifierDecl("OnlyBelow", IsContext(context)))
        .WillOnce(Return(boost::shared_ptr<ICIMQualifierDecl>()));
    EXPECT_FALSE(fUnion->GetQualifierDecl("OnlyBelow", context));

    // Declared with the exact callback type so that it binds by reference. A bare lambda would be
    // converted to a temporary, and the address comparison below would have nothing to compare
    // with.
    const TQualifierDeclCallback callback = [](boost::shared_ptr<ICIMQualifierDecl>) { return true; };
    const TQualifierDeclCallback* passed = nullptr;
    EXPECT_CALL(repository, EnumerateQualifierDecls(_, IsContext(context)))
        .WillOnce([&passed](const TQualifierDeclCallback& given, TContextMap) { passed = &given; });
    fUnion->EnumerateQualifierDecls(callback, context);
    EXPECT_EQ(passed, &callback);
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
