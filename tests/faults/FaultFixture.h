#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "class/TUnionClass.h"
#include "host/TKSVException.h"
#include "namespace/TUnionNamespace.h"
#include "tests/class/MockCIMInstance.h"
#include "tests/namespace/UnionNamespaceFixture.h"
#include "tests/support/FakeProvider.h"
#include "tests/support/RecordingLogger.h"

namespace NQOVKSV20 {
namespace test {

typedef testing::NiceMock<MockCIMInstance> TNiceInstance;

// What left an operation, as one comparable text: "nothing",
// "TKSVException <code>", "bad_weak_ptr", "bad_function_call",
// "std::exception: <what>", "int <value>".
inline std::string Outcome(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const TKSVException& error) {
        return "TKSVException " + std::to_string(error.GetCode());
    } catch (const boost::bad_weak_ptr&) {
        return "bad_weak_ptr";
    } catch (const boost::bad_function_call&) {
        return "bad_function_call";
    } catch (const std::exception& error) {
        return std::string("std::exception: ") + error.what();
    } catch (int value) {
        return "int " + std::to_string(value);
    }
    return "nothing";
}

// The faults that fixtures inject: the host's exception, a standard one and
// one from outside the standard family.
inline TKSVException InjectedHostError()
{
    return TKSVException(TKSVStatusCode(TKSVStatusCode::kNotFound), "injected");
}
const char kInjectedHostOutcome[] = "TKSVException 2";
inline std::runtime_error InjectedStdError()
{
    return std::runtime_error("injected");
}
const char kInjectedStdOutcome[] = "std::exception: injected";
const int kInjectedInt = 7;
const char kInjectedIntOutcome[] = "int 7";
const char kEmptyPointerOutcome[] = "TKSVException 11";

// Makes an expectation fail once, with `fault`, at the first call of its
// point (which must be reached); later calls behave normally.
template <typename Expectation, typename Fault> void FailOnce(Expectation& expectation, const Fault& fault)
{
    expectation.WillOnce(fault).WillRepeatedly(testing::DoDefault());
}

// A core logger that fails once, at the first line containing the text
// given (any line when it is empty), and drops the others.
class ThrowingLogger : public ILogger {
public:
    explicit ThrowingLogger(const std::string& text = std::string()) : fText(text) {}

    void Log(EKSVLogSeverity, std::string line) override
    {
        if (!fThrown && line.find(fText) != std::string::npos) {
            fThrown = true;
            throw InjectedStdError();
        }
    }

private:
    std::string fText;
    bool fThrown = false;
};

// A union namespace over a mocked repository with one healthy namespace A
// attached, and a second namespace B ready to be attached (or attached) with
// a fault. Every object is watched weakly so that a test can tell, once the
// fixture lets go, that nothing was kept alive by a fault.
class FaultFixture : public testing::Test {
public:
    // Public: the tables of fault points reach into the fixture.
    FaultFixture() : fRepository(new TNiceNamespace()), fA("alpha"), fB("beta")
    {
        using testing::_;
        fRepositoryRoot = AddRepositoryClass("Repo_Root");
        AddRepositoryClass("Shared");
        const boost::shared_ptr<TClassList> roots(new TClassList(1, fRepositoryRoot));
        ON_CALL(*fRepository, EnumerateRootClasses(_, _))
            .WillByDefault(
                [roots](const ICIMClass::TClassCallback& callback, TContextMap) { ReportClasses(*roots, callback); });

        fARoot = fA.Add("A_Root");
        fAChild = fA.Add("A_Child", fARoot);
        fAShared = fA.Add("Shared", fAChild);
        fBRoot = fB.Add("B_Root");
        fBChild = fB.Add("B_Child", fBRoot);
        fBShared = fB.Add("Shared", fBChild);
        // Below the shared class each namespace has a subclass of its own,
        // which the repository knows too.
        fA.Add("Shared_A_Sub", fAShared);
        fB.Add("Shared_B_Sub", fBShared);
        AddRepositoryClass("Shared_A_Sub");
        AddRepositoryClass("Shared_B_Sub");

        fAInstance.reset(new TNiceInstance());
        fBInstance.reset(new TNiceInstance());
        ServeInstance(fA, "A_Child", fAInstance);
        ServeInstance(fB, "B_Child", fBInstance);
        ServeInstances(*fAShared, fAInstance);
        ServeInstances(*fBShared, fBInstance);
        ServeProvider(fA, "alpha-instances");
        ServeProvider(fB, "beta-instances");
        for (const boost::shared_ptr<TNiceClass>& cls : {fARoot, fAChild, fAShared}) {
            ON_CALL(*fA.fNamespace, GetClass(cls->fName, _)).WillByDefault(testing::Return(cls));
        }
        for (const boost::shared_ptr<TNiceClass>& cls : {fBRoot, fBChild, fBShared}) {
            ON_CALL(*fB.fNamespace, GetClass(cls->fName, _)).WillByDefault(testing::Return(cls));
        }
        // One-shot faults on a lookup of one name leave the other names alone.
        for (TNiceNamespace* ns : {fRepository.get(), fA.fNamespace.get(), fB.fNamespace.get()}) {
            EXPECT_CALL(*ns, GetClass(_, _)).Times(testing::AnyNumber());
        }
        int* upcalls = &fBUpcalls;
        ON_CALL(*fB.fNamespace, SetUpcallNamespace(_, _))
            .WillByDefault([upcalls](boost::shared_ptr<ICIMNamespace>, TContextMap) { ++*upcalls; });

        fUnion = MakeUnionNamespace(fRepository);
        fUnion->AddUnderlyingNamespace(fA.fNamespace, TContextMap());
    }

    void TearDown() override { ExpectNothingKeptAlive(); }

    // What A brought before any fault: still there, and still answering.
    void ExpectAttachedBeforeStillAnswers()
    {
        ASSERT_TRUE(fUnion);
        ASSERT_FALSE(fUnion->GetUnderlyingNamespaces().empty());
        EXPECT_EQ(fUnion->GetUnderlyingNamespaces().front(), fA.fNamespace);
        for (const boost::shared_ptr<TNiceClass>& cls : {fARoot, fAChild, fAShared}) {
            const TClassList underlying = UnderlyingClassesOf(*fUnion, cls->fName);
            ASSERT_FALSE(underlying.empty()) << cls->fName;
            EXPECT_EQ(underlying.front(), cls) << cls->fName;
        }
        ASSERT_TRUE(fUnion->GetUnionRootClass());
        EXPECT_EQ(fUnion->GetUnionRootClass()->GetUnderlyingClasses().front(), fA.fRootClass);

        EXPECT_EQ(fUnion->GetInstance(TCIMReference("A_Child"), TContextMap()), fAInstance);
        EXPECT_EQ(fUnion->GetClass("Repo_Root", TContextMap()), fRepositoryRoot);
        EXPECT_EQ(fUnion->GetClass("A_Root", NspID("alpha")), fARoot);
        const std::vector<std::string> providers = ProviderNames();
        ASSERT_FALSE(providers.empty());
        EXPECT_EQ(providers.front(), "alpha-instances");
        EXPECT_EQ(RootClassNames(), std::vector<std::string>{"Repo_Root"});
    }

    std::vector<std::string> ProviderNames()
    {
        std::vector<std::string> names;
        fUnion->EnumerateProviders(
            [&names](boost::shared_ptr<IProvider> provider) {
                names.push_back(provider->GetName());
                return true;
            },
            TContextMap());
        return names;
    }

    std::vector<std::string> RootClassNames()
    {
        std::vector<std::string> names;
        fUnion->EnumerateRootClasses(
            [&names](boost::shared_ptr<ICIMClass> cls) {
                names.push_back(cls ? cls->GetName(TContextMap()) : std::string("(empty)"));
                return true;
            },
            TContextMap());
        return names;
    }

    static TContextMap NspID(const std::string& provider)
    {
        TContextMap context;
        context["nspID"] = TCIMValue(provider);
        return context;
    }

    // Drops the fixture's own references; whatever a fault left in a cycle
    // or a forgotten owner then shows as a watched object still alive.
    void ExpectNothingKeptAlive()
    {
        std::vector<std::pair<std::string, boost::weak_ptr<void>>> watched;
        watched.emplace_back("union namespace", fUnion);
        watched.emplace_back("repository", fRepository);
        watched.emplace_back("namespace A", fA.fNamespace);
        watched.emplace_back("namespace B", fB.fNamespace);
        watched.emplace_back("class B_Child", fBChild);
        watched.emplace_back("instance of A", fAInstance);
        if (fUnion) {
            for (const auto& entry : fUnion->GetUnionClassMap()) {
                watched.emplace_back("union class " + entry.first, entry.second);
            }
        }
        Release();
        for (const auto& object : watched) {
            EXPECT_TRUE(object.second.expired()) << object.first << " is still alive";
        }
    }

    // Keeps the failed pointer checks' lines out of the test output.
    ScopedRecordingLogger fQuiet;
    boost::shared_ptr<TNiceNamespace> fRepository;
    boost::shared_ptr<TNiceClass> fRepositoryRoot;
    TFakeNamespace fA;
    TFakeNamespace fB;
    boost::shared_ptr<TNiceClass> fARoot, fAChild, fAShared, fBRoot, fBChild, fBShared;
    boost::shared_ptr<TNiceInstance> fAInstance, fBInstance;
    boost::shared_ptr<TUnionNamespace> fUnion;
    int fBUpcalls = 0;

private:
    boost::shared_ptr<TNiceClass> AddRepositoryClass(const std::string& name)
    {
        const boost::shared_ptr<TNiceClass> cls(new TNiceClass(name));
        ON_CALL(*fRepository, GetClass(name, testing::_)).WillByDefault(testing::Return(cls));
        return cls;
    }

    static void ServeInstance(TFakeNamespace& target, const std::string& className,
                              const boost::shared_ptr<TNiceInstance>& instance)
    {
        const boost::weak_ptr<ICIMInstance> weak = instance;
        ON_CALL(*target.fNamespace, GetInstance(testing::_, testing::_))
            .WillByDefault([className, weak](const TCIMReference& path, TContextMap) {
                return path.GetClassName() == className ? weak.lock() : boost::shared_ptr<ICIMInstance>();
            });
    }

    static void ServeInstances(TNiceClass& cls, const boost::shared_ptr<TNiceInstance>& instance)
    {
        const boost::weak_ptr<ICIMInstance> weak = instance;
        ON_CALL(cls, EnumerateInstances(testing::_, testing::_, testing::_))
            .WillByDefault([weak](const boost::function<bool(boost::shared_ptr<ICIMInstance>)>& callback, bool,
                                  TContextMap) { callback(weak.lock()); });
    }

    static void ServeProvider(TFakeNamespace& target, const std::string& name)
    {
        const boost::shared_ptr<IProvider> provider(new FakeProvider(name));
        ON_CALL(*target.fNamespace, EnumerateProviders(testing::_, testing::_))
            .WillByDefault([provider](const boost::function<bool(boost::shared_ptr<IProvider>)>& callback,
                                      TContextMap) { callback(provider); });
    }

    void Release()
    {
        fUnion.reset();
        fARoot.reset();
        fAChild.reset();
        fAShared.reset();
        fBRoot.reset();
        fBChild.reset();
        fBShared.reset();
        fAInstance.reset();
        fBInstance.reset();
        fRepositoryRoot.reset();
        fRepository.reset();
        fA = TFakeNamespace("alpha");
        fB = TFakeNamespace("beta");
    }
};

} // namespace test
} // namespace NQOVKSV20
