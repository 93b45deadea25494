// serve with HTTPS and authentication, run as a user runs it and asked by
// wbemcli; certificates made at test time. Every connection stays on
// 127.0.0.1, also when the server listens on 0.0.0.0.
#include <signal.h>

#include <chrono>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <boost/beast/core/detail/base64.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/unionhost/wbem/ServeProcess.h"
#include "tests/unionhost/wbem/ServedExample.h"
#include "tests/unionhost/wbem/WbemClientSupport.h"
#include "tests/unionhost/wbem/WbemXml.h"
#include "tests/unionhost/wbem/tls/TestCertificates.h"
#include "unionhost/wbem/auth/TWbemPasswordHash.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::HasSubstr;
using testing::Not;

const char kPassword[] = "c0rrect-h0rse";
const char kWrongPassword[] = "wr0ng-batt3ry";

// SHA-512 crypt: quick enough under valgrind, where every test here runs too.
std::string QuickHash(const std::string& password)
{
    return TWbemPasswordHash::HashWith(password, TWbemPasswordHash::MakeSetting("$6$", 0));
}

std::string Basic(const std::string& credentials)
{
    std::string encoded(boost::beast::detail::base64::encoded_size(credentials.size()), '\0');
    encoded.resize(boost::beast::detail::base64::encode(&encoded[0], credentials.data(), credentials.size()));
    return "Basic " + encoded;
}

// One serve process, its port, and what it printed.
class Served {
public:
    explicit Served(const std::vector<std::string>& words, const std::string& verbosity = "-v")
        : fProcess(Arguments(words, verbosity))
    {
        const std::string& shown = fProcess.ReadUntil("stop with", std::chrono::seconds(20));
        std::smatch port;
        if (std::regex_search(shown, port, std::regex("serving root/union at https?://[0-9.]+:([0-9]+)/cimom"))) {
            fPort = std::stoi(port[1]);
        }
    }

    int GetPort() const { return fPort; }
    ServeProcess& Process() { return fProcess; }

    // Everything it printed, once it stopped on SIGTERM.
    std::string Stop()
    {
        fProcess.Signal(SIGTERM);
        const std::string shown = fProcess.ReadUntil("stopped", std::chrono::seconds(10));
        EXPECT_EQ(0, fProcess.Wait());
        return shown;
    }

    static std::vector<std::string> Arguments(const std::vector<std::string>& words, const std::string& verbosity)
    {
        std::vector<std::string> arguments{
            WBEM_PROGRAM, verbosity, "--plugins", WBEM_PLUGINS, WBEM_EXAMPLES "/host.xml", "serve"};
        arguments.insert(arguments.end(), words.begin(), words.end());
        return arguments;
    }

private:
    ServeProcess fProcess;
    int fPort = 0;
};

class TWbemServeSecurityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fCertificates = new TestCertificates();
        std::ofstream(fCertificates->Path("users")) << "ann:" << QuickHash(kPassword) << "\n";
    }
    static void TearDownTestSuite()
    {
        delete fCertificates;
        fCertificates = nullptr;
    }

    static std::string File(const std::string& name) { return fCertificates->Path(name); }
    static std::vector<std::string> Tls()
    {
        return {"--tls-cert", File("server-chain.pem"), "--tls-key", File("server.key")};
    }
    static std::vector<std::string> TlsAndUsers()
    {
        std::vector<std::string> words = Tls();
        words.insert(words.end(), {"--users", File("users")});
        return words;
    }
    static std::vector<std::string> On(const std::string& address, std::vector<std::string> words)
    {
        words.insert(words.begin(), {address, "0"});
        return words;
    }

    // wbemcli's enumeration of class names over HTTPS, with the options given.
    static std::string Enumerate(int port, const std::string& credentials, const std::string& options, int& status,
                                 const std::string& scheme = "https")
    {
        return RunCommand("wbemcli " + options + " ecn '" + scheme + "://" + credentials +
                              "127.0.0.1:" + std::to_string(port) + "/root/union'",
                          status);
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream file(path);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    static TestCertificates* fCertificates;
};

TestCertificates* TWbemServeSecurityTest::fCertificates = nullptr;

TEST_F(TWbemServeSecurityTest, WbemcliOverHttpsGetsAnswersOnlyWithTheRightPassword)
{
    Served served(On("127.0.0.1", TlsAndUsers()));
    ASSERT_NE(0, served.GetPort());
    EXPECT_THAT(served.Process().ReadUntil("stop with", std::chrono::seconds(1)),
                HasSubstr("for instance: wbemcli -cacert CA-FILE ecn 'https://USER:PASSWORD@127.0.0.1:" +
                          std::to_string(served.GetPort()) + "/root/union'"));
    int status = 0;
    EXPECT_THAT(Enumerate(served.GetPort(), std::string("ann:") + kPassword + "@", "-noverify", status),
                HasSubstr("/root/union:EX_ManagedElement"));
    EXPECT_EQ(0, status);
    // The server's chain leads to the root CA: wbemcli verifies it.
    EXPECT_THAT(
        Enumerate(served.GetPort(), std::string("ann:") + kPassword + "@", "-cacert " + File("root.pem"), status),
        HasSubstr("/root/union:EX_ManagedElement"));
    struct TCase {
        const char* fDescription;
        std::string fCredentials;
        const char* fError;
    };
    const TCase refused[] = {
        {"a wrong password", std::string("ann:") + kWrongPassword + "@", "Invalid username/password"},
        {"an unknown user", std::string("bob:") + kPassword + "@", "Invalid username/password"},
        {"no credentials", "", "Username/password required"},
    };
    for (const TCase& c : refused) {
        EXPECT_THAT(Enumerate(served.GetPort(), c.fCredentials, "-noverify", status), HasSubstr(c.fError))
            << c.fDescription;
        EXPECT_NE(0, status) << c.fDescription;
    }
}

TEST_F(TWbemServeSecurityTest, PlainHttpToTheTlsPortFailsCleanly)
{
    Served served(On("127.0.0.1", TlsAndUsers()));
    int status = 0;
    const std::string credentials = std::string("ann:") + kPassword + "@";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THAT(Enumerate(served.GetPort(), credentials, "", status, "http"), Not(HasSubstr("EX_ManagedElement")));
    EXPECT_NE(0, status);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "waited for a deadline";
    EXPECT_THAT(Enumerate(served.GetPort(), credentials, "-noverify", status), HasSubstr("EX_ManagedElement"));
    EXPECT_THAT(served.Stop(), Not(HasSubstr("error")));
}

// A client that connects and never begins its handshake is closed at the
// request deadline, not the idle one.
TEST_F(TWbemServeSecurityTest, TheHandshakeCountsAgainstTheRequestDeadline)
{
    std::vector<std::string> words = On("127.0.0.1", Tls());
    words.insert(words.end(), {"--request-timeout", "0.3", "--idle-timeout", "60"});
    Served served(words);
    HttpClient silent(served.GetPort());
    ASSERT_TRUE(silent.SendRaw(""));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(silent.Read()) << "an answer without a handshake";
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST_F(TWbemServeSecurityTest, RequiresAClientCertificateOfTheGivenCa)
{
    std::vector<std::string> words = On("127.0.0.1", TlsAndUsers());
    words.insert(words.end(), {"--tls-client-ca", File("root.pem")});
    Served served(words);
    const std::string credentials = std::string("ann:") + kPassword + "@";
    int status = 0;
    EXPECT_THAT(Enumerate(served.GetPort(), credentials,
                          "-noverify -clientcert " + File("client.pem") + " -clientkey " + File("client.key"), status),
                HasSubstr("EX_ManagedElement"));
    EXPECT_EQ(0, status);
    for (const std::string& options :
         {std::string("-noverify"),
          "-noverify -clientcert " + File("stranger-client.pem") + " -clientkey " + File("stranger-client.key")}) {
        EXPECT_THAT(Enumerate(served.GetPort(), credentials, options, status), Not(HasSubstr("EX_ManagedElement")))
            << options;
        EXPECT_NE(0, status) << options;
    }
}

TEST_F(TWbemServeSecurityTest, TheLogAtDebugNeverShowsAPasswordOrHash)
{
    Served served(On("127.0.0.1", TlsAndUsers()), "-vvvv");
    int status = 0;
    Enumerate(served.GetPort(), std::string("ann:") + kPassword + "@", "-noverify", status);
    Enumerate(served.GetPort(), std::string("ann:") + kWrongPassword + "@", "-noverify", status);
    Enumerate(served.GetPort(), std::string(kPassword) + ":x@", "-noverify", status);
    const std::string log = served.Stop();
    EXPECT_THAT(log, HasSubstr("[4 debug] user ann from 127.0.0.1 authenticated"));
    EXPECT_THAT(log, HasSubstr("[2 notice] authentication from 127.0.0.1 refused: a wrong password for user ann"));
    const std::string users = ReadFile(File("users"));
    const std::string hash = users.substr(4, users.size() - 5);
    for (const std::string& secret :
         {std::string(kPassword), std::string(kWrongPassword), hash, hash.substr(hash.rfind('$')),
          Basic(std::string("ann:") + kPassword).substr(6), Basic(std::string("ann:") + kWrongPassword).substr(6)}) {
        EXPECT_THAT(log, Not(HasSubstr(secret)));
    }
    EXPECT_THAT(log, Not(HasSubstr("Authorization")));
}

TEST_F(TWbemServeSecurityTest, RefusesToStartOnUnusableFilesWithStatus2)
{
    const std::string good = ReadFile(File("users"));
    fCertificates->Run("cp '" + File("server.key") + "' '" + File("shared.key") + "' && chmod 644 '" +
                       File("shared.key") + "'");
    struct TCase {
        const char* fDescription;
        std::string fUsers;
        std::vector<std::string> fWords;
        std::string fError;
    };
    const TCase cases[] = {
        {"a bad hash", good + "bob:$6$rounds=x$y\n", {}, "bad-users:2: a malformed hash"},
        {"a missing colon", "bob\n" + good, {}, "bad-users:1: no ':' between user and hash"},
        {"an empty line", good + "\n" + good, {}, "bad-users:2: an empty line"},
        {"a key others may read",
         good,
         {"--tls-cert", File("server-chain.pem"), "--tls-key", File("shared.key")},
         "the key file " + File("shared.key") + " is readable by group or others (mode 0644)"},
        {"a certificate that is not there",
         good,
         {"--tls-cert", File("none.pem"), "--tls-key", File("server.key")},
         "cannot read the certificate file " + File("none.pem")},
    };
    for (const TCase& c : cases) {
        std::ofstream(File("bad-users")) << c.fUsers;
        std::vector<std::string> words = On("127.0.0.1", c.fWords);
        words.insert(words.end(), {"--users", File("bad-users")});
        ServeProcess serve(Served::Arguments(words, "-v"));
        const std::string shown = serve.ReadUntil("usage", std::chrono::seconds(20));
        EXPECT_THAT(shown, HasSubstr(c.fError)) << c.fDescription;
        EXPECT_THAT(shown, Not(HasSubstr("serving"))) << c.fDescription;
        EXPECT_EQ(2, serve.Wait()) << c.fDescription;
    }
}

TEST_F(TWbemServeSecurityTest, OffLoopbackOnlyWithTlsAndUsers)
{
    struct TCase {
        std::vector<std::string> fWords;
        const char* fMissing;
    };
    const TCase cases[] = {
        {{}, "without TLS (--tls-cert, --tls-key) and users (--users)"},
        {{"--users", File("users")}, "without TLS (--tls-cert, --tls-key)"},
        {Tls(), "without users (--users)"},
    };
    for (const TCase& c : cases) {
        ServeProcess serve(Served::Arguments(On("0.0.0.0", c.fWords), "-v"));
        const std::string shown = serve.ReadUntil("usage", std::chrono::seconds(20));
        EXPECT_THAT(shown, HasSubstr(std::string("refusing to serve on 0.0.0.0, which is not a loopback address, ") +
                                     c.fMissing));
        EXPECT_EQ(2, serve.Wait()) << c.fMissing;
    }
    Served served(On("0.0.0.0", TlsAndUsers()));
    ASSERT_NE(0, served.GetPort());
    int status = 0;
    EXPECT_THAT(Enumerate(served.GetPort(), std::string("ann:") + kPassword + "@", "-noverify", status),
                HasSubstr("EX_ManagedElement"));
}

TEST_F(TWbemServeSecurityTest, UsersOverPlainHttpOrInAFileOthersReadWarnAndGetTheChallenge)
{
    fCertificates->Run("cp '" + File("users") + "' '" + File("open-users") + "' && chmod 644 '" + File("open-users") +
                       "'");
    Served served(On("127.0.0.1", {"--users", File("open-users")}));
    const std::string shown = served.Process().ReadUntil("stop with", std::chrono::seconds(1));
    EXPECT_THAT(shown, HasSubstr("[1 warning] users authenticate over plain HTTP on 127.0.0.1"));
    EXPECT_THAT(shown, HasSubstr("[1 warning] the users file " + File("open-users") +
                                 " is readable by group or others: chmod 600 it"));
    WbemClient client(served.GetPort());
    const std::string getClass = Call("GetClass", ClassNameParam("ClassName", "EX_System"));
    const std::optional<HttpResult> challenged = client.Post("GetClass", getClass);
    ASSERT_TRUE(challenged);
    EXPECT_EQ(401, challenged->status);
    EXPECT_EQ("Basic realm=\"unionhost\"", challenged->Header("WWW-Authenticate"));
    const std::optional<HttpResult> answered =
        client.PostAuthorized(Basic(std::string("ann:") + kPassword), "GetClass", getClass);
    ASSERT_TRUE(answered);
    EXPECT_EQ(200, answered->status);
    EXPECT_THAT(answered->body, HasSubstr("<CLASS NAME=\"EX_System\""));
    // On the same connection: the accepted header again, then another.
    for (const auto& step : {std::make_pair(std::string("ann:") + kPassword, 200),
                             std::make_pair(std::string("ann:") + kWrongPassword, 401),
                             std::make_pair(std::string("ann:") + kPassword, 200)}) {
        const std::optional<HttpResult> result = client.PostAuthorized(Basic(step.first), "GetClass", getClass);
        ASSERT_TRUE(result);
        EXPECT_EQ(step.second, result->status) << step.first;
    }
}

// Maps of a running serve: OpenSSL only in one given a certificate.
TEST_F(TWbemServeSecurityTest, OnlyAServeWithTlsMapsOpenSsl)
{
    Served plain(On("127.0.0.1", {}));
    Served tls(On("127.0.0.1", Tls()));
    ASSERT_NE(0, plain.GetPort());
    ASSERT_NE(0, tls.GetPort());
    const std::string plainMaps = ReadFile("/proc/" + std::to_string(plain.Process().GetPid()) + "/maps");
    const std::string tlsMaps = ReadFile("/proc/" + std::to_string(tls.Process().GetPid()) + "/maps");
    EXPECT_THAT(plainMaps, HasSubstr("libunion.nsp.so")) << "read the wrong process";
    EXPECT_THAT(plainMaps, Not(HasSubstr("libcrypto")));
    EXPECT_THAT(plainMaps, Not(HasSubstr("libssl")));
    EXPECT_THAT(tlsMaps, HasSubstr("libunionhost_tls.so"));
    EXPECT_THAT(tlsMaps, HasSubstr("libssl"));
}

// In process: the slowed address waits on a timer, and the one worker
// goes on answering another address meanwhile.
TEST(TWbemFailedAttemptsServeTest, ASlowedAddressHoldsNoWorker)
{
    TWbemUsersFile users;
    users.Set("ann", QuickHash(kPassword));
    TWbemServerOptions options;
    options.fWorkers = 1;
    ServedExample served(options, std::make_shared<TWbemBasicAuthenticator>(users));
    const std::string getClass = Call("GetClass", ClassNameParam("ClassName", "EX_System"));
    WbemClient guesser(served.GetPort(), "127.0.0.2");
    for (int failure = 0; failure < 3; ++failure) {
        const std::optional<HttpResult> refused = guesser.PostAuthorized(Basic("ann:guess"), "GetClass", getClass);
        ASSERT_TRUE(refused);
        EXPECT_EQ(401, refused->status);
    }
    const auto start = std::chrono::steady_clock::now();
    std::future<std::optional<HttpResult>> slowed = std::async(std::launch::async, [&guesser, &getClass]() {
        return guesser.PostAuthorized(Basic("ann:guess"), "GetClass", getClass);
    });
    WbemClient user(served.GetPort());
    const std::optional<HttpResult> answered =
        user.PostAuthorized(Basic(std::string("ann:") + kPassword), "GetClass", getClass);
    const auto userDone = std::chrono::steady_clock::now();
    ASSERT_TRUE(answered);
    EXPECT_EQ(200, answered->status);
    const std::optional<HttpResult> refused = slowed.get();
    const auto guesserDone = std::chrono::steady_clock::now();
    ASSERT_TRUE(refused);
    EXPECT_EQ(401, refused->status);
    EXPECT_GE(guesserDone - start, std::chrono::milliseconds(950));
    EXPECT_LT(userDone, guesserDone) << "another address waited for the slowed one";
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
