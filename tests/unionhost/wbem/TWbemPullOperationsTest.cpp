// The pull operations: sequences of open, pulls and close over the
// fixture, the expiry and the bound of enumeration contexts, and the options
// this server refuses.
#include <atomic>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/unionhost/wbem/WbemUnionFixture.h"
#include "tests/unionhost/wbem/WbemXml.h"
#include "unionhost/wbem/TWbemCimError.h"
#include "unionhost/wbem/TWbemErrorMapper.h"
#include "unionhost/wbem/TWbemRequestParser.h"

namespace NQOVKSV20 {
namespace test {
namespace {

typedef TWbemErrorMapper M;

// The helpers share fLastBody, the body of the last answer sent through Send. Output reads from
// it, so an output parameter has to be fetched before the next Send or Pull replaces it.
class TWbemPullOperationsTest : public WbemUnionFixture {
protected:
    // The VALUE of an output PARAMVALUE of the last answer; "NULL" without one.
    std::string Output(const std::string& name) const
    {
        // The name goes into the pattern as it stands, so it must hold no regex metacharacters.
        // The group around VALUE is optional, which lets a PARAMVALUE without a value still match.
        const std::regex pattern("<PARAMVALUE NAME=\"" + name + "\"[^>]*>\\s*(<VALUE>([^<]*)</VALUE>)?");
        std::smatch match;
        // A parameter that is absent gives "(none)", while one that is present without a VALUE
        // gives "NULL". Tests can thus tell a missing output from a null one, and an empty VALUE
        // gives an empty string.
        if (!std::regex_search(fLastBody, match, pattern)) {
            return "(none)";
        }
        return match[1].matched ? match[2].str() : "NULL";
    }

    // Opens and answers the context, checking the first batch's size.
    std::string Open(const std::string& method, const std::string& parameters, const char* element,
                     unsigned int expected)
    {
        // The checks are EXPECT, so a failed open still returns whatever Output finds and the
        // calling test runs on. Callers that need a usable context have to assert it themselves.
        const ResponseReader response = Send(method, parameters);
        EXPECT_EQ(0, response.ErrorCode()) << fLastBody;
        EXPECT_EQ(expected, response.Count(element)) << fLastBody;
        return Output("EnumerationContext");
    }

    // The count is text, so "0" can be asked for as well as a batch size. The path is the
    // namespace the call is addressed to, which has to match the one the context was opened in.
    ResponseReader Pull(const std::string& method, const std::string& context, const std::string& count,
                        const std::string& path = "root/union")
    {
        return Send(method, ValueParam("EnumerationContext", context) + ValueParam("MaxObjectCount", count), path);
    }

    // Moves the test's own clock, so timeouts of a minute pass without waiting.
    void Advance(int seconds) { fNow += std::chrono::seconds(seconds); }

    const std::string kSystems = ClassNameParam("ClassName", "T_System");
    const std::string kAlpha = InstanceNameParam("InstanceName", InstanceName("T_System", StringKey("Name", "alpha")));
};

TEST_F(TWbemPullOperationsTest, OpenPullsInBatchesUntilTheEndAndThenTheContextIsGone)
{
    // The fixture serves three T_System instances. This open takes one, the first pull another,
    // and the pull of up to 10 gets the one that is left.
    const std::string context =
        Open("OpenEnumerateInstances", kSystems + ValueParam("MaxObjectCount", "1"), "VALUE.INSTANCEWITHPATH", 1);
    EXPECT_EQ("false", Output("EndOfSequence"));
    ASSERT_NE("NULL", context);
    ASSERT_NE("(none)", context);

    // EnumerationCount answers what is still to be pulled, not the total: 3 found less 1 delivered
    // is 2. A malformed answer is replaced by an empty string, so the match fails on it.
    const ResponseReader count = Send("EnumerationCount", ValueParam("EnumerationContext", context));
    EXPECT_THAT(count.IsWellFormed() ? fLastBody : std::string(), testing::HasSubstr("<VALUE>2</VALUE>"));

    EXPECT_EQ(1u, Pull("PullInstancesWithPath", context, "1").Count("VALUE.INSTANCEWITHPATH")) << fLastBody;
    EXPECT_EQ("false", Output("EndOfSequence"));
    // While objects remain, a pull hands back the same context name, so a client can go on with
    // either copy.
    EXPECT_EQ(context, Output("EnumerationContext"));
    const ResponseReader last = Pull("PullInstancesWithPath", context, "10");
    EXPECT_EQ(1u, last.Count("VALUE.INSTANCEWITHPATH"));
    // The namespace of an object path is written as one NAMESPACE element for each step, in order
    // from the root.
    EXPECT_THAT(last.Attributes("NAMESPACE", "NAME"), testing::ElementsAre("root", "union"));
    EXPECT_EQ("true", Output("EndOfSequence"));
    // The end of the sequence closes the context on the server: the name comes back null, and the
    // next pull with the old one is refused although CloseEnumeration was not called.
    EXPECT_EQ("NULL", Output("EnumerationContext"));

    EXPECT_EQ(M::kCimErrInvalidEnumerationContext, Pull("PullInstancesWithPath", context, "1").ErrorCode());
}

TEST_F(TWbemPullOperationsTest, EachOpenAnswersWhatItsOperationFinds)
{
    // 100 is more than any of these operations finds, so the opens given it deliver their whole
    // result at once.
    const std::string many = ValueParam("MaxObjectCount", "100");
    Open("OpenEnumerateInstancePaths", kSystems + many, "INSTANCEPATH", 3);
    EXPECT_EQ("true", Output("EndOfSequence"));
    EXPECT_EQ("NULL", Output("EnumerationContext"));
    Open("OpenAssociatorInstances", kAlpha + ClassNameParam("AssocClass", "T_Hosts") + many, "VALUE.INSTANCEWITHPATH",
         2);
    // No association has alpha in the role Dependent. Finding nothing is a success with zero
    // objects, which Open checks through error code 0.
    Open("OpenAssociatorInstancePaths", kAlpha + ValueParam("Role", "Dependent") + many, "INSTANCEPATH", 0);
    Open("OpenReferenceInstances", kAlpha + ArrayParam("PropertyList", {"Antecedent"}) + many, "VALUE.INSTANCEWITHPATH",
         2);
    // The property list leaves one of the reference properties in each of the two associations, so
    // two PROPERTY.REFERENCE elements remain in the whole answer.
    EXPECT_EQ(2u, ResponseReader(fLastBody).Count("PROPERTY.REFERENCE")) << fLastBody;
    Open("OpenReferenceInstancePaths", kAlpha + many, "INSTANCEPATH", 2);
    // Without MaxObjectCount an open answers none yet.
    const std::string context = Open("OpenEnumerateInstances", kSystems, "VALUE.INSTANCEWITHPATH", 0);
    // PullInstances continues a context from OpenEnumerateInstances but answers bare INSTANCE
    // elements. The count of INSTANCEPATH below checks that no paths come with them.
    EXPECT_EQ(3u, Pull("PullInstances", context, "5").Count("INSTANCE")) << fLastBody;
    EXPECT_EQ(0u, ResponseReader(fLastBody).Count("INSTANCEPATH"));
}

TEST_F(TWbemPullOperationsTest, AContextIsPulledAsItWasOpenedInItsOwnNamespaceUntilClosed)
{
    // Opened without MaxObjectCount, so all three paths are still waiting when the pulls begin.
    const std::string paths = Open("OpenEnumerateInstancePaths", kSystems, "INSTANCEPATH", 0);
    // A context opened for paths can't be pulled for instances. This refusal and the one for the
    // other namespace leave the context as it was, as the successful pull after them shows.
    EXPECT_EQ(M::kCimErrInvalidEnumerationContext, Pull("PullInstancesWithPath", paths, "1").ErrorCode());
    EXPECT_EQ(M::kCimErrInvalidEnumerationContext,
              Pull("PullInstancePaths", paths, "1", "root/union/plugin").ErrorCode());
    EXPECT_EQ(1u, Pull("PullInstancePaths", paths, "1").Count("INSTANCEPATH"));

    // Closes the sequence with two of its three paths not yet delivered. From here on the name is
    // answered like one that was never given out, for a pull and for a second close alike.
    EXPECT_EQ(0, Send("CloseEnumeration", ValueParam("EnumerationContext", paths)).ErrorCode());
    EXPECT_EQ(M::kCimErrInvalidEnumerationContext, Pull("PullInstancePaths", paths, "1").ErrorCode());
    EXPECT_EQ(M::kCimErrInvalidEnumerationContext,
              Send("CloseEnumeration", ValueParam("EnumerationContext", paths)).ErrorCode());
    EXPECT_EQ(M::kCimErrInvalidEnumerationContext, Pull("PullInstancePaths", "no-such-context", "1").ErrorCode());
}

TEST_F(TWbemPullOperationsTest, AContextExpiresWhenNotTouchedForItsTimeout)
{
    // The clock starts at 0 s for both contexts. The brief one is touched at 4 s and 8 s, so at 14
    // s it has been idle for 6 s, past its 5 s.
    const std::string brief =
        Open("OpenEnumerateInstancePaths", kSystems + ValueParam("OperationTimeout", "5"), "INSTANCEPATH", 0);
    const std::string usual = Open("OpenEnumerateInstancePaths", kSystems, "INSTANCEPATH", 0);
    Advance(4);
    EXPECT_EQ(1u, Pull("PullInstancePaths", brief, "1").Count("INSTANCEPATH")) << fLastBody;
    Advance(4);
    // A pull of zero objects delivers nothing but still counts as a touch. Had the timeout run on
    // from the open or from the first pull at 4 s, the idle check at 14 s would not test a restart
    // made here.
    EXPECT_EQ(0, Pull("PullInstancePaths", brief, "0").ErrorCode()) << "each operation restarts the timeout";
    Advance(6);
    EXPECT_EQ(M::kCimErrInvalidEnumerationContext, Pull("PullInstancePaths", brief, "1").ErrorCode());
    // The default timeout (60 s) holds the other one longer.
    EXPECT_EQ(0, Pull("PullInstancePaths", usual, "1").ErrorCode());
    // The usual context was last pulled at 14 s, so its 60 s run from there and 61 s more is just
    // past them.
    Advance(61);
    EXPECT_EQ(M::kCimErrInvalidEnumerationContext, Pull("PullInstancePaths", usual, "1").ErrorCode());
}

TEST_F(TWbemPullOperationsTest, OpenContextsAreBoundedAndAClosedOrExpiredOneFreesItsPlace)
{
    // A dispatcher of its own with room for two contexts, over the same served objects. The clock
    // is passed as a function that reads fNow on each call, so Advance works on this dispatcher
    // too.
    TWbemEnumerationContexts::TLimits limits;
    limits.fMaximumContexts = 2;
    TWbemOperationDispatcher dispatcher(Served(), limits, [this]() { return fNow; });
    TWbemRequestHandler handler(dispatcher);
    // Asks for no objects, so a successful call leaves a context open and takes up one place. It
    // returns the error code with the context name, since later calls overwrite fLastBody.
    const auto open = [&]() {
        const ResponseReader response = SendTo(handler, "OpenEnumerateInstancePaths", kSystems, "root/union");
        return std::make_pair(response.ErrorCode(), Output("EnumerationContext"));
    };
    // The first two opens fill both places and the third is refused.
    const std::string first = open().second;
    EXPECT_EQ(0, open().first);
    EXPECT_EQ(M::kCimErrServerLimitsExceeded, open().first) << fLastBody;
    // Refused before any of its batch is written: the error is the whole answer.
    const ResponseReader refused =
        SendTo(handler, "OpenEnumerateInstances", kSystems + ValueParam("MaxObjectCount", "1"), "root/union");
    EXPECT_EQ(M::kCimErrServerLimitsExceeded, refused.ErrorCode());
    EXPECT_EQ(0u, refused.Count("IRETURNVALUE"));
    // An open that ends at once keeps no context.
    EXPECT_EQ(0,
              SendTo(handler, "OpenEnumerateInstancePaths", kSystems + ValueParam("MaxObjectCount", "9"), "root/union")
                  .ErrorCode());
    SendTo(handler, "CloseEnumeration", ValueParam("EnumerationContext", first), "root/union");
    EXPECT_EQ(0, open().first);
    // Both contexts held at this point run out together. Two opens then succeed without a close,
    // so an open doesn't count expired contexts against the limit.
    Advance(61);
    EXPECT_EQ(0, open().first);
    EXPECT_EQ(0, open().first);
}

TEST(TWbemEnumerationContextsTest, AContextTakenIsNoOtherOperationsAndDoesNotExpireMeanwhile)
{
    TWbemEnumerationContexts::TClock::time_point now = TWbemEnumerationContexts::TClock::now();
    // The clock function holds a reference to now, so moving the variable moves the time the
    // contexts see.
    TWbemEnumerationContexts contexts(TWbemEnumerationContexts::TLimits(), [&now]() { return now; });
    TWbemEnumerationContexts::TContext context;
    context.fNamespace = "root/union";
    context.fTimeout = 5;
    const std::string name = contexts.Open(context);

    // The context was opened under "root/union" and is taken under "ROOT/UNION": the namespace is
    // compared without regard to case.
    const TWbemEnumerationContexts::TContextPtr taken = contexts.Take(name, "ROOT/UNION");
    ASSERT_TRUE(taken);
    // Until GiveBack, a second Take of the same name throws, so two operations can't advance one
    // sequence at the same time.
    EXPECT_THROW(contexts.Take(name, "root/union"), TWbemCimError);
    // 10 s is twice the timeout of 5 s, yet the taken context stays and is still counted as open.
    now += std::chrono::seconds(10);
    EXPECT_EQ(1u, contexts.GetOpenCount());
    contexts.GiveBack(name);
    now += std::chrono::seconds(4);
    // 14 s have passed since the open but 4 s since GiveBack, so the context is still there, and
    // Take returns the same object as before.
    EXPECT_EQ(taken, contexts.Take(name, "root/union")) << "the timeout restarts when it is given back";
    contexts.GiveBack(name);
    // Exactly 5 s after the second GiveBack the context is gone: it expires on reaching its
    // timeout, not after passing it.
    now += std::chrono::seconds(5);
    EXPECT_EQ(0u, contexts.GetOpenCount());
}

// Clients on several threads at once: each sequence of open, pulls and
// close, and each instance question, gets the answer it gets alone.
TEST_F(TWbemPullOperationsTest, ParallelClientsGetTheAnswersTheyGetAlone)
{
    // Calls the dispatcher directly and returns the answer as a value. Send would not do here,
    // because the threads would share the fixture's one fLastBody.
    const auto ask = [this](const std::string& method, const std::string& parameters) {
        const TWbemRequest request = TWbemRequestParser::Read(Call(method, parameters));
        return fDispatcher->Dispatch(request, "h");
    };
    // The answers to compare with are taken before a second thread exists.
    const std::string associators =
        ask("AssociatorNames", InstanceNameParam("ObjectName", InstanceName("T_System", StringKey("Name", "alpha"))));
    const std::string instances = ask("EnumerateInstances", kSystems);
    // Atomic because the four clients add to it without a lock. Checks are counted here and
    // asserted once after the joins.
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 4; ++t) {
        // The lambda captures by reference, so the locals above have to outlive the threads. The
        // joins below make sure of that.
        clients.emplace_back([&]() {
            for (int i = 0; i < 20; ++i) {
                const std::string opened =
                    ask("OpenEnumerateInstancePaths", kSystems + ValueParam("MaxObjectCount", "1"));
                // No std::regex here: its locale cache is shared between threads.
                const std::string::size_type at =
                    opened.find("<VALUE>", opened.find("NAME=\"EnumerationContext\"")) + 7;
                // The position found is just past the 7 characters of "<VALUE>", and the name runs
                // up to the next "<".
                const std::string context = opened.substr(at, opened.find('<', at) - at);
                unsigned int paths = ResponseReader(opened).Count("INSTANCEPATH");
                const std::string rest = ask("PullInstancePaths", ValueParam("EnumerationContext", context) +
                                                                      ValueParam("MaxObjectCount", "10"));
                paths += ResponseReader(rest).Count("INSTANCEPATH");
                // The open delivers 1 path and the pull the other 2, which also ends the sequence,
                // so a client holds at most one context at a time over its 20 rounds.
                failures += paths == 3 ? 0 : 1;
                // The answers are compared as whole text, so a changed order of objects counts as
                // a failure too.
                failures += ask("AssociatorNames",
                                InstanceNameParam("ObjectName",
                                                  InstanceName("T_System", StringKey("Name", "alpha")))) == associators
                                ? 0
                                : 1;
                failures += ask("EnumerateInstances", kSystems) == instances ? 0 : 1;
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    EXPECT_EQ(0, failures.load());
}

// One refused request with its expected CIM error code. fWhat is also turned into the test's name
// by CaseName, so it has to differ between cases.
struct TPullErrorCase {
    const char* fWhat;
    const char* fMethod;
    std::string fParameters;
    unsigned int fCode;
};

// GoogleTest finds this by argument lookup, so it stays in the namespace of TPullErrorCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const TPullErrorCase& c, std::ostream* out)
{
    *out << c.fWhat;
}

// The fixture is already a GoogleTest test class, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class TWbemPullErrorTest : public WbemUnionFixture, public testing::WithParamInterface<TPullErrorCase> {};

TEST_P(TWbemPullErrorTest, RefusesWhatThisServerDoesNotDo)
{
    const ResponseReader response = Send(GetParam().fMethod, GetParam().fParameters);
    // The cast matches the signed ErrorCode and avoids a comparison of signed with unsigned.
    EXPECT_EQ(static_cast<int>(GetParam().fCode), response.ErrorCode()) << fLastBody;
    EXPECT_FALSE(response.ErrorDescription().empty());
}

const std::string kSystemClass = ClassNameParam("ClassName", "T_System");

// The cases fix some limits and an order of checks. A timeout of 0 and one of 601 are both
// refused, as is a count of "-1". The last two cases name the same unknown context "x": the pull
// without MaxObjectCount gets the invalid parameter error, so the missing count is reported ahead
// of the unknown context, while EnumerationCount, given what it needs, reports the context.
INSTANTIATE_TEST_SUITE_P(
    Options, TWbemPullErrorTest,
    testing::Values(
        TPullErrorCase{"continue on error", "OpenEnumerateInstances",
                       kSystemClass + ValueParam("ContinueOnError", "true"), M::kCimErrContinuationOnErrorNotSupported},
        TPullErrorCase{"a filter query", "OpenEnumerateInstancePaths",
                       kSystemClass + ValueParam("FilterQueryLanguage", "DMTF:FQL") +
                           ValueParam("FilterQuery", "Name = 'alpha'"),
                       M::kCimErrFilteredEnumerationNotSupported},
        TPullErrorCase{"no timeout", "OpenEnumerateInstances", kSystemClass + ValueParam("OperationTimeout", "0"),
                       M::kCimErrInvalidOperationTimeout},
        TPullErrorCase{"a timeout past the maximum", "OpenEnumerateInstances",
                       kSystemClass + ValueParam("OperationTimeout", "601"), M::kCimErrInvalidOperationTimeout},
        TPullErrorCase{"a count that is no number", "OpenEnumerateInstances",
                       kSystemClass + ValueParam("MaxObjectCount", "-1"), M::kCimErrInvalidParameter},
        TPullErrorCase{"an unknown class", "OpenEnumerateInstances", ClassNameParam("ClassName", "T_None"),
                       M::kCimErrInvalidClass},
        TPullErrorCase{"associators of no instance", "OpenAssociatorInstances",
                       InstanceNameParam("InstanceName", InstanceName("T_System", StringKey("Name", "nobody"))),
                       M::kCimErrNotFound},
        TPullErrorCase{"a pull without a count", "PullInstancesWithPath", ValueParam("EnumerationContext", "x"),
                       M::kCimErrInvalidParameter},
        TPullErrorCase{"a count of no context", "EnumerationCount", ValueParam("EnumerationContext", "x"),
                       M::kCimErrInvalidEnumerationContext}),
    [](const testing::TestParamInfo<TPullErrorCase>& info) { return CaseName(info.param.fWhat); });

} // namespace
} // namespace test
} // namespace NQOVKSV20
