// Where the front end may listen, with what.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/TKSVException.h"
#include "unionhost/wbem/TWbemBindingRules.h"

namespace NQOVKSV20 {
namespace {

using ::testing::HasSubstr;

// An empty string means accepted with nothing to warn of. Of the four combinations only users
// without TLS gives a warning, and it is returned rather than thrown. The second address shows
// that loopback is more than the one usual address.
TEST(TWbemBindingRulesTest, LoopbackNeedsNeitherAndWarnsOfPasswordsInClear)
{
    for (const char* address : {"127.0.0.1", "127.1.2.3", "::1", "localhost"}) {
        EXPECT_EQ("", TWbemBindingRules::Check(address, false, false)) << address;
        EXPECT_EQ("", TWbemBindingRules::Check(address, true, true)) << address;
        EXPECT_EQ("", TWbemBindingRules::Check(address, true, false)) << address;
        EXPECT_THAT(TWbemBindingRules::Check(address, false, true), HasSubstr("plain HTTP")) << address;
    }
}

TEST(TWbemBindingRulesTest, AnotherAddressNeedsTlsAndUsers)
{
    struct TCase {
        const char* fAddress;
        bool fTls;
        bool fUsers;
        // Part of the exception's detail, which names just what is lacking: with TLS given, only
        // the users are asked for.
        const char* fMissing;
    };
    const TCase cases[] = {
        {"0.0.0.0", false, false, "without TLS (--tls-cert, --tls-key) and users (--users)"},
        {"192.0.2.1", true, false, "without users (--users)"},
        {"::", false, true, "without TLS (--tls-cert, --tls-key)"},
        {"example.invalid", false, false, "without TLS"},
    };
    for (const TCase& c : cases) {
        try {
            TWbemBindingRules::Check(c.fAddress, c.fTls, c.fUsers);
            // Reached only when Check did not throw; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << c.fAddress << " accepted";
        } catch (const TKSVException& error) {
            EXPECT_EQ(TKSVStatusCode::kRefused, error.GetCode());
            EXPECT_THAT(error.GetDetail(), HasSubstr(c.fMissing)) << c.fAddress;
            EXPECT_THAT(error.GetDetail(), HasSubstr(c.fAddress));
        }
    }
    // With both given, even the wildcard address passes, and without a warning.
    EXPECT_EQ("", TWbemBindingRules::Check("0.0.0.0", true, true));
}

TEST(TWbemBindingRulesTest, DefaultPorts)
{
    // The argument says whether TLS is used; these are the registered WBEM ports for HTTP and
    // HTTPS.
    EXPECT_EQ(5988, TWbemBindingRules::DefaultPort(false));
    EXPECT_EQ(5989, TWbemBindingRules::DefaultPort(true));
}

} // namespace
} // namespace NQOVKSV20
