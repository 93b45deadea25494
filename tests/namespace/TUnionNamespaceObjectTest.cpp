// The union namespace object: construction from the context, the refused
// operations, the provider, ClearInstances, assignment and the weak
// reference to the repository.
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/ICIMIndicationFilter.h"
#include "host/INamespaceProvider.h"
#include "provider/TUnionNamespaceProvider.h"
#include "tests/namespace/UnionNamespaceFixture.h"
#include "tests/support/ContextMatchers.h"
#include "tests/support/RecordingLogger.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::_;
using testing::StrictMock;

// Exercises the life of a union namespace object: how it takes its repository from a context
// entry, what it refuses, what clearing and assignment leave behind, and what happens once the
// repository is gone. The entry carries the address of the caller's shared pointer as a number,
// and the union keeps a weak reference made from it. Tables of lambdas supply the contexts and the
// refused calls. Strict mocks stand for objects that must not be called, and state is read back
// through the union's getters.
typedef StrictMock<MockCIMNamespace> TStrictNamespace;

struct TRepositoryEntryCase {
    const char* description;
    // Takes the pointer by reference because the entry depends on the address of that very pointer
    // object; a copy would have another address.
    std::function<TContextMap(const boost::shared_ptr<ICIMNamespace>&)> makeContext;
    bool valid;
};

// The address is that of the shared pointer itself, not of the namespace it points to. It is a
// decimal text, which serves the row where the value is right but its type is wrong.
std::string Address(const boost::shared_ptr<ICIMNamespace>& repository)
{
    return std::to_string(reinterpret_cast<std::uintptr_t>(&repository));
}

// The same address as a number. Callers must pass the original pointer and keep it alive for as
// long as the address may be read.
unsigned long long AddressValue(const boost::shared_ptr<ICIMNamespace>& repository)
{
    return static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&repository));
}

const TRepositoryEntryCase kRepositoryEntryCases[] = {
    {"valid entry", [](const boost::shared_ptr<ICIMNamespace>& r) { return RepositoryContext(r); }, true},
    {"valid entry among others, an \"nspID\" included",
     [](const boost::shared_ptr<ICIMNamespace>& r) {
         TContextMap context = MarkedContext();
         context["nspID"] = TCIMValue("plugin");
         // A key that merely begins with "repository" must be ignored, even though its value is no
         // address.
         context["repositoryX"] = TCIMValue(std::string("junk"));
         return RepositoryContext(r, context);
     },
     true},
    {"empty context", [](const boost::shared_ptr<ICIMNamespace>&) { return TContextMap(); }, false},
    {"other entries only", [](const boost::shared_ptr<ICIMNamespace>&) { return MarkedContext(); }, false},
    {"key differs in case",
     [](const boost::shared_ptr<ICIMNamespace>& r) {
         TContextMap context;
         // The value is valid here and the key alone is wrong, so the row fails if keys are ever
         // compared without regard to case.
         context["Repository"] = TCIMValue(AddressValue(r));
         return context;
     },
     false},
    {"address as a string (type 13)",
     [](const boost::shared_ptr<ICIMNamespace>& r) {
         TContextMap context;
         context["repository"] = TCIMValue(Address(r));
         return context;
     },
     false},
    {"address as a signed 64-bit integer (type 9)",
     [](const boost::shared_ptr<ICIMNamespace>& r) {
         TContextMap context;
         // The same bits as the valid entry but signed: the type of the value decides, not whether
         // it could be converted.
         context["repository"] = TCIMValue(static_cast<long long>(AddressValue(r)));
         return context;
     },
     false},
    {"address as a uint32 (type 6)",
     [](const boost::shared_ptr<ICIMNamespace>& r) {
         TContextMap context;
         // A fixed small number is enough, as the type has to be refused before the value is used
         // as an address.
         context["repository"] = TCIMValue::FromText(TCIMValue::TCIMType::kUint32, "1");
         static_cast<void>(r);
         return context;
     },
     false},
    {"address 0",
     [](const boost::shared_ptr<ICIMNamespace>&) {
         TContextMap context;
         // The type is right this time, so this row tests the check of the address itself; without
         // it a null pointer would be followed.
         context["repository"] = TCIMValue(0ULL);
         return context;
     },
     false},
};

TEST(TUnionNamespaceConstruction, RepositoryEntryRule)
{
    for (const TRepositoryEntryCase& row : kRepositoryEntryCases) {
        SCOPED_TRACE(row.description);
        // Strict, so building the union may not call anything on the repository.
        const boost::shared_ptr<ICIMNamespace> repository(new TStrictNamespace());
        const TContextMap context = row.makeContext(repository);
        if (row.valid) {
            const boost::shared_ptr<TUnionNamespace> unionNamespace(new TUnionNamespace(context));
            // The shared pointer made by lock() ends with this statement, which is why the owner
            // count after it is back to 1.
            EXPECT_EQ(unionNamespace->GetRepositoryNamespace().lock(), repository);
            // Weak: the repository's owners are the host's alone.
            EXPECT_EQ(repository.use_count(), 1);
            EXPECT_TRUE(unionNamespace->GetUnionClassMap().empty());
            EXPECT_TRUE(unionNamespace->GetUnderlyingNamespaces().empty());
            EXPECT_FALSE(unionNamespace->GetUnionRootClass());
        } else {
            try {
                // The constructor itself has to throw; an object that was built and failed later
                // would reach the failure line below.
                TUnionNamespace unionNamespace(context);
                ADD_FAILURE() << "no exception";
            } catch (const TKSVException& error) {
                EXPECT_EQ(error.GetCode(), 38u);
            }
        }
    }
}

// Each refused operation, called with empty arguments or with a namespace
// that must not be touched.
struct TRefusalCase {
    const char* description;
    // Takes the union by reference and a second namespace, which most rows ignore; passing both
    // keeps the rows free of state of their own.
    std::function<void(TUnionNamespace&, const boost::shared_ptr<ICIMNamespace>&)> call;
};

const TRefusalCase kRefusalCases[] = {
    {"SetUpcallNamespace, empty",
     [](TUnionNamespace& u, const boost::shared_ptr<ICIMNamespace>&) {
         u.SetUpcallNamespace(boost::shared_ptr<ICIMNamespace>(), TContextMap());
     }},
    {"SetUpcallNamespace, a namespace",
     [](TUnionNamespace& u, const boost::shared_ptr<ICIMNamespace>& other) {
         // A real namespace is refused just like the empty pointer above, so the refusal does not
         // depend on the argument.
         u.SetUpcallNamespace(other, MarkedContext());
     }},
    {"Subscribe",
     [](TUnionNamespace& u, const boost::shared_ptr<ICIMNamespace>&) {
         u.Subscribe(boost::shared_ptr<ICIMIndicationFilter>(), ICIMNamespace::TInstanceCallback(), TContextMap());
     }},
    {"DeleteInstance",
     [](TUnionNamespace& u, const boost::shared_ptr<ICIMNamespace>&) {
         u.DeleteInstance(TCIMReference(), TContextMap());
     }},
    {"ModifyInstance",
     [](TUnionNamespace& u, const boost::shared_ptr<ICIMNamespace>&) {
         // Path and values are filled in here, to show that a plausible request is refused as
         // well.
         u.ModifyInstance(TCIMReference("CIM_A"), MarkedContext("values"), TContextMap());
     }},
    {"ExecuteQuery",
     [](TUnionNamespace& u, const boost::shared_ptr<ICIMNamespace>&) {
         std::string language;
         std::string query;
         u.ExecuteQuery(ICIMNamespace::TInstanceCallback(), language, query, TContextMap());
     }},
};

TEST(TUnionNamespaceRefusals, StatusOneAndNothingChanged)
{
    const boost::shared_ptr<ICIMNamespace> repository(new TStrictNamespace());
    const boost::shared_ptr<TUnionNamespace> unionNamespace = MakeUnionNamespace(repository);
    // One attached namespace gives the union a class, a list entry and a root class, so that a
    // refused call would have something to damage.
    TFakeNamespace underlying;
    underlying.Add("CIM_A");
    unionNamespace->AddUnderlyingNamespace(underlying.fNamespace, TContextMap());
    // Taken once before the loop; each row is compared with this first state, so a change shows up
    // at the row that made it.
    const std::vector<std::string> keys = MapKeys(*unionNamespace);
    const TClassList rootClasses = unionNamespace->GetUnionRootClass()->GetUnderlyingClasses();
    // Strict and without expectations: a refused SetUpcallNamespace that still called into its
    // argument would fail the test.
    const boost::shared_ptr<ICIMNamespace> untouched(new TStrictNamespace());

    for (const TRefusalCase& row : kRefusalCases) {
        SCOPED_TRACE(row.description);
        try {
            row.call(*unionNamespace, untouched);
            ADD_FAILURE() << "no exception";
        } catch (const TKSVException& error) {
            EXPECT_EQ(error.GetCode(), 1u);
        }
        EXPECT_EQ(MapKeys(*unionNamespace), keys);
        EXPECT_EQ(unionNamespace->GetUnderlyingNamespaces(),
                  std::vector<boost::shared_ptr<ICIMNamespace>>(1, underlying.fNamespace));
        EXPECT_EQ(unionNamespace->GetUnionRootClass()->GetUnderlyingClasses(), rootClasses);
        EXPECT_EQ(unionNamespace->GetRepositoryNamespace().lock(), repository);
    }
}

TEST(TUnionNamespaceProviderLink, EveryNamespaceAnswersTheOneUnionProvider)
{
    const boost::shared_ptr<ICIMNamespace> repository(new TStrictNamespace());
    const boost::shared_ptr<TUnionNamespace> first = MakeUnionNamespace(repository);
    const boost::shared_ptr<TUnionNamespace> second = MakeUnionNamespace(repository);

    const boost::shared_ptr<INamespaceProvider> provider = first->GetNamespaceProvider(MarkedContext());
    ASSERT_TRUE(provider);
    // Pointers are compared, not names: two unions share one provider object, whatever context
    // they are asked with.
    EXPECT_EQ(provider, second->GetNamespaceProvider(TContextMap()));
    EXPECT_EQ(provider, TUnionNamespaceProvider::GetInstance());
    EXPECT_EQ(provider->GetName(TContextMap()), "union");
}

TEST(TUnionNamespaceClearInstances, NewNamespaceStaysEmpty)
{
    const boost::shared_ptr<ICIMNamespace> repository(new TStrictNamespace());
    const boost::shared_ptr<TUnionNamespace> unionNamespace = MakeUnionNamespace(repository);
    EXPECT_NO_THROW(unionNamespace->ClearInstances());
    EXPECT_TRUE(unionNamespace->GetUnionClassMap().empty());
    EXPECT_TRUE(unionNamespace->GetUnderlyingNamespaces().empty());
    // Clearing does not create a root class; the pointer stays empty as it was after construction.
    EXPECT_FALSE(unionNamespace->GetUnionRootClass());
}

TEST(TUnionNamespaceClearInstances, EmptiesListAndMapButKeepsRootClass)
{
    // Strict repository: clearing touches nothing in it.
    const boost::shared_ptr<ICIMNamespace> repository(new TStrictNamespace());
    const boost::shared_ptr<TUnionNamespace> unionNamespace = MakeUnionNamespace(repository);
    TFakeNamespace first;
    TFakeNamespace second("other");
    first.Add("CIM_A");
    second.Add("CIM_B");
    unionNamespace->AddUnderlyingNamespace(first.fNamespace, TContextMap());
    unionNamespace->AddUnderlyingNamespace(second.fNamespace, TContextMap());
    // Held weakly so that the test does not keep the union class alive itself. at() throws if
    // CIM_A was not merged, so the later expiry check cannot pass on a missing entry.
    const boost::weak_ptr<TUnionClass> unionClass = unionNamespace->GetUnionClassMap().at("CIM_A");
    // No call reaches the underlying namespaces: their upcall stays as it was.
    EXPECT_CALL(*first.fNamespace, SetUpcallNamespace(_, _)).Times(0);
    // Set after both namespaces were attached, so the ban applies to ClearInstances and not to the
    // calls made while attaching.
    EXPECT_CALL(*second.fNamespace, SetUpcallNamespace(_, _)).Times(0);

    unionNamespace->ClearInstances();

    EXPECT_TRUE(unionNamespace->GetUnionClassMap().empty());
    EXPECT_TRUE(unionNamespace->GetUnderlyingNamespaces().empty());
    // The map must have been the last owner: expiry shows that the union class is destroyed, not
    // just taken out of the map.
    EXPECT_TRUE(unionClass.expired());
    ASSERT_TRUE(unionNamespace->GetUnionRootClass());
    // The union root class still lists both root classes in the order of attachment, although the
    // namespaces have left the list.
    EXPECT_EQ(unionNamespace->GetUnionRootClass()->GetUnderlyingClasses(),
              TClassList({first.fRootClass, second.fRootClass}));
    EXPECT_EQ(unionNamespace->GetRepositoryNamespace().lock(), repository);
}

TEST(TUnionNamespaceAssignment, ChangesNeitherSideAndReturnsLeft)
{
    const boost::shared_ptr<ICIMNamespace> repository(new TStrictNamespace());
    const boost::shared_ptr<ICIMNamespace> otherRepository(new TStrictNamespace());
    const boost::shared_ptr<TUnionNamespace> left = MakeUnionNamespace(repository);
    const boost::shared_ptr<TUnionNamespace> right = MakeUnionNamespace(otherRepository);
    TFakeNamespace underlying;
    underlying.Add("CIM_A");
    // Just the right side gets content. A copy in either direction would then show, as a class on
    // the left or a loss on the right.
    right->AddUnderlyingNamespace(underlying.fNamespace, TContextMap());

    // The static type picks the overload: through the interface reference the assignment takes an
    // ICIMNamespace, while the one further down uses the assignment of the class itself. Both need
    // testing, as changing one does not change the other.
    ICIMNamespace& rightAsInterface = *right;
    ICIMNamespace& result = (*left = rightAsInterface);
    EXPECT_EQ(&result, left.get());
    TUnionNamespace& sameTypeResult = (*left = *right);
    EXPECT_EQ(&sameTypeResult, left.get());

    EXPECT_TRUE(left->GetUnionClassMap().empty());
    EXPECT_TRUE(left->GetUnderlyingNamespaces().empty());
    EXPECT_FALSE(left->GetUnionRootClass());
    // The two sides have different repositories, so a copied weak reference would be noticed here.
    EXPECT_EQ(left->GetRepositoryNamespace().lock(), repository);
    EXPECT_EQ(MapKeys(*right), std::vector<std::string>({"CIM_A"}));
    EXPECT_EQ(right->GetUnderlyingNamespaces().size(), 1u);
    EXPECT_EQ(right->GetRepositoryNamespace().lock(), otherRepository);
}

TEST(TUnionNamespaceRepository, WeakReferenceExpiresWhenHostDropsIt)
{
    // Not const, unlike in the other tests, because the test plays the host and gives up its
    // pointer later.
    boost::shared_ptr<ICIMNamespace> repository(new TNiceNamespace());
    const boost::weak_ptr<ICIMNamespace> watch = repository;
    const boost::shared_ptr<TUnionNamespace> unionNamespace = MakeUnionNamespace(repository);
    ScopedRecordingLogger logger;

    // Drops the last owner. The union stays usable, but each use of the repository now has to cope
    // with a weak reference that has expired.
    repository.reset();

    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(unionNamespace->GetRepositoryNamespace().expired());
    // What needs the repository fails its pointer check; nothing goes through it.
    const std::vector<std::function<void()>> calls = {
        [&] { unionNamespace->AllocateClass("CIM_A", boost::shared_ptr<ICIMClass>(), TContextMap()); },
        [&] { unionNamespace->EnumerateRootClasses(ICIMNamespace::TClassCallback(), TContextMap()); },
        [&] {
            // The arguments are well formed, so the missing repository is what makes the call
            // fail.
            unionNamespace->AllocateQualifierDecl("Key", TCIMValue(true), ICIMQualifierDecl::kScopeProperty,
                                                  ICIMQualifierDecl::kFlavorDefault, TContextMap());
        },
        [&] { unionNamespace->GetQualifierDecl("Key", TContextMap()); },
        [&] {
            // The callback is empty, but the expected status is kEmptyPointer: the repository is
            // checked before a callback is called.
            unionNamespace->EnumerateQualifierDecls(boost::function<bool(boost::shared_ptr<ICIMQualifierDecl>)>(),
                                                    TContextMap());
        },
    };
    // Each call is tried separately, and its index goes into the trace because the lambdas carry
    // no description.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        try {
            calls[i]();
            ADD_FAILURE() << "no exception";
        } catch (const TKSVException& error) {
            EXPECT_EQ(error.GetCode(), static_cast<unsigned int>(TKSVStatusCode::kEmptyPointer));
        }
    }
    // Class lookup logs and answers empty.
    logger->Clear();
    // Lookup differs from the calls above: the failed pointer check falls under the guard around
    // the repository step, so it turns into a log line and an empty result.
    EXPECT_FALSE(unionNamespace->GetClass("CIM_A", TContextMap()));
    EXPECT_EQ(logger->LinesAt(ILogger::kInfo),
              std::vector<std::string>({"TUnionNamespace::GetClass() CIM_A can not be found in "
                                        "fUnionRepositoryNamespace"}));
}

TEST(TUnionNamespaceOwnership, NotOwnedBySharedPointerFailsBeforeAnyChange)
{
    const boost::shared_ptr<ICIMNamespace> repository(new TStrictNamespace());
    // Lives on the stack, so no shared pointer owns it. Operations that need a shared or weak
    // pointer to the union itself then fail with bad_weak_ptr.
    TUnionNamespace unowned(RepositoryContext(repository));
    // Strict, so the failure has to come before the first call to the namespace being attached;
    // otherwise it could be left half connected.
    const boost::shared_ptr<ICIMNamespace> underlying(new TStrictNamespace());

    EXPECT_THROW(unowned.AddUnderlyingNamespace(underlying, TContextMap()), boost::bad_weak_ptr);
    EXPECT_THROW(unowned.EnumerateRootClasses(ICIMNamespace::TClassCallback(), TContextMap()), boost::bad_weak_ptr);
    // Shows the order inside AddUnderlyingNamespace: the pointer to itself is obtained before the
    // list is extended, so a failed call leaves no entry.
    EXPECT_TRUE(unowned.GetUnderlyingNamespaces().empty());
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
