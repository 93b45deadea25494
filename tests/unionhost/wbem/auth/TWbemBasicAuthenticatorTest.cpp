// HTTP Basic authentication against a users file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/beast/core/detail/base64.hpp>

#include "tests/unionhost/wbem/auth/PasswordHashes.h"
#include "unionhost/wbem/auth/TWbemBasicAuthenticator.h"
#include "unionhost/wbem/auth/TWbemPasswordHash.h"

namespace NQOVKSV20 {
namespace {

using test::HashIn;
using ::testing::HasSubstr;
using ::testing::Not;

std::string Basic(const std::string& credentials)
{
    // The string is first made large enough for the encoder to write into, then cut to the length
    // it reports. The 6 bytes of bob:pw become 8 characters, so the header value is 14 long with
    // the scheme and the space.
    std::string encoded(boost::beast::detail::base64::encoded_size(credentials.size()), '\0');
    encoded.resize(boost::beast::detail::base64::encode(&encoded[0], credentials.data(), credentials.size()));
    return "Basic " + encoded;
}

class TWbemBasicAuthenticatorTest : public ::testing::Test {
protected:
    static TWbemUsersFile Users()
    {
        // One user for each accepted form of hash. The password of ann contains a colon, so
        // credentials must be split at the first colon and not the last. The users bob and cid
        // share a password, which lets the tests check that a match for one says nothing about the
        // other's entry.
        TWbemUsersFile users;
        users.Set("ann", HashIn(nullptr, "s3cret:with colon"));
        users.Set("bob", HashIn("$6$", "pw"));
        users.Set("cid", HashIn("$2b$", "pw"));
        return users;
    }

    // GoogleTest makes a new fixture for each test, so a password remembered in one test is not
    // there in the next.
    TWbemBasicAuthenticator fAuthenticator{Users()};
};

TEST_F(TWbemBasicAuthenticatorTest, AcceptsTheRightPasswordInEveryForm)
{
    struct TCase {
        std::string fAuthorization;
        const char* fUser;
    };
    // substr(6) drops the scheme and its space, leaving the bare base64. The last two rows check
    // that the scheme's case does not matter and that extra spaces before the credentials and a
    // blank after them are tolerated.
    const TCase cases[] = {
        {Basic("ann:s3cret:with colon"), "ann"},
        {Basic("bob:pw"), "bob"},
        {Basic("cid:pw"), "cid"},
        {"basic " + Basic("bob:pw").substr(6), "bob"},
        {"BASIC   " + Basic("bob:pw").substr(6) + " ", "bob"},
    };
    for (const TCase& c : cases) {
        const TWbemBasicAuthenticator::TResult result = fAuthenticator.Check(c.fAuthorization);
        EXPECT_TRUE(result.fAccepted) << c.fAuthorization << ": " << result.fReason;
        EXPECT_EQ(c.fUser, result.fUser);
    }
}

TEST_F(TWbemBasicAuthenticatorTest, RefusesAndSaysWhyWithoutThePassword)
{
    // fPresented is false just for the empty header, which separates a client that sent nothing
    // from one that sent something wrong. fUser is filled in only when the name is that of a known
    // user, and fReason is a part of the expected text.
    struct TCase {
        const char* fDescription;
        std::string fAuthorization;
        bool fPresented;
        const char* fUser;
        const char* fReason;
    };
    // The unknown user is named hunter2, as when a password is typed into the name field, so the
    // checks below also prove that an unknown name is not repeated in the reason. In the malformed
    // rows, the colon is outside the base64 alphabet, and 11 characters leave 5 after the scheme,
    // which is not a multiple of 4.
    const TCase cases[] = {
        {"none", "", false, "", "no credentials"},
        {"a wrong password", Basic("ann:hunter2"), true, "ann", "a wrong password"},
        {"the password of another user", Basic("cid:s3cret:with colon"), true, "cid", "a wrong password"},
        {"an empty password", Basic("bob:"), true, "bob", "a wrong password"},
        {"an unknown user", Basic("hunter2:pw"), true, "", "an unknown user"},
        {"a user's name in another case", Basic("BOB:pw"), true, "", "an unknown user"},
        {"no colon", Basic("bobpw"), true, "", "without a ':'"},
        {"another scheme", "Bearer " + Basic("bob:pw").substr(6), true, "", "not of the Basic scheme"},
        {"no space after the scheme", "Basic" + Basic("bob:pw").substr(6), true, "", "not of the Basic scheme"},
        {"the scheme alone", "Basic ", true, "", "not of the Basic scheme"},
        {"not base64", "Basic bob:pw", true, "", "malformed"},
        {"base64 cut short", Basic("bob:pw").substr(0, 11), true, "", "malformed"},
    };
    for (const TCase& c : cases) {
        const TWbemBasicAuthenticator::TResult result = fAuthenticator.Check(c.fAuthorization);
        EXPECT_FALSE(result.fAccepted) << c.fDescription;
        EXPECT_EQ(c.fPresented, result.fPresented) << c.fDescription;
        EXPECT_EQ(c.fUser, result.fUser) << c.fDescription;
        EXPECT_THAT(result.fReason, HasSubstr(c.fReason)) << c.fDescription;
        EXPECT_THAT(result.fReason, Not(HasSubstr("pw"))) << c.fDescription;
        EXPECT_THAT(result.fReason, Not(HasSubstr("hunter2"))) << c.fDescription;
    }
}

// The quick hash kept of a matched password takes that password only, for
// that user only.
TEST_F(TWbemBasicAuthenticatorTest, AMatchedPasswordKeptStandsForItselfOnly)
{
    // One authenticator takes all the steps, so their order matters. The second bob:pw comes after
    // a match, and the steps after it try near misses: another case, a trailing space and an empty
    // password. The password pw then fails for ann although it has matched for both bob and cid,
    // and the right passwords still work after the failures.
    const struct {
        const char* fCredentials;
        bool fAccepted;
    } sequence[] = {
        {"bob:pw", true},  {"bob:pw", true}, {"bob:pW", false}, {"bob:pw ", false}, {"cid:pw", true},
        {"cid:pW", false}, {"bob:pw", true}, {"ann:pw", false}, {"bob:", false},    {"cid:pw", true},
    };
    for (const auto& step : sequence) {
        EXPECT_EQ(step.fAccepted, fAuthenticator.Check(Basic(step.fCredentials)).fAccepted) << step.fCredentials;
    }
}

TEST(TWbemPasswordHashTest, MakesTheDefaultFormWithAFreshSalt)
{
    const std::string first = TWbemPasswordHash::Make("pw");
    const std::string second = TWbemPasswordHash::Make("pw");
    // rfind with position 0 can match only at the very start, so this checks the prefix. The salts
    // make the two hashes of the same password differ, yet the password matches the second as
    // well. Fault gives an empty string for a good hash, and text that is no hash is a mismatch
    // and not an error.
    EXPECT_EQ(0u, first.rfind("$y$", 0)) << first;
    EXPECT_NE(first, second);
    EXPECT_EQ("", TWbemPasswordHash::Fault(first));
    EXPECT_TRUE(TWbemPasswordHash::Matches("pw", second));
    EXPECT_FALSE(TWbemPasswordHash::Matches("pw", "not a hash"));
}

TEST(TWbemPasswordHashTest, EqualInConstantTimeComparesAllBytesAndLengths)
{
    // Covers a difference in the last byte, a difference in the first byte, and each argument as a
    // prefix of the other. Only the results are checked here, not the time taken.
    EXPECT_TRUE(TWbemPasswordHash::EqualInConstantTime("abc", "abc"));
    EXPECT_TRUE(TWbemPasswordHash::EqualInConstantTime("", ""));
    EXPECT_FALSE(TWbemPasswordHash::EqualInConstantTime("abc", "abd"));
    EXPECT_FALSE(TWbemPasswordHash::EqualInConstantTime("xbc", "abc"));
    EXPECT_FALSE(TWbemPasswordHash::EqualInConstantTime("abc", "abcd"));
    EXPECT_FALSE(TWbemPasswordHash::EqualInConstantTime("abcd", "abc"));
}

} // namespace
} // namespace NQOVKSV20
