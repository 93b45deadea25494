// The TLS module and the stream over it, in process: an HTTP exchange of
// Beast over TWbemTlsStream against an OpenSSL client of the test's own.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/TKSVException.h"
#include "tests/unionhost/wbem/tls/TestCertificates.h"
#include "unionhost/wbem/tls/TWbemTlsModule.h"
#include "unionhost/wbem/tls/TWbemTlsStream.h"

namespace NQOVKSV20 {
namespace {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using net::ip::tcp;
using test::TestCertificates;
using ::testing::HasSubstr;

// Answers each request with the server's body and the request's target,
// on every connection until the test ends; counts failed handshakes.
class TlsServer {
public:
    // Accept() queues the first accept before the thread starts, so run() has work and does not
    // return at once. The acceptor already listens by then, so a client may connect as soon as the
    // constructor returns. The context is kept by reference and must outlive the server.
    TlsServer(IWbemTlsContext& context, std::string body) : fContext(context), fBody(std::move(body))
    {
        Accept();
        fThread = std::thread([this]() { fIo.run(); });
    }
    // The thread is joined before any member goes, since its handlers use fIo, fBody and the
    // failure count. Sessions still waiting are released when fIo destroys its pending handlers.
    ~TlsServer()
    {
        fIo.stop();
        fThread.join();
    }

    // The acceptor binds port 0, so the system picks a free port and this is the only way to learn
    // it.
    unsigned short GetPort() const { return fAcceptor.local_endpoint().port(); }
    // The server may learn of a refused handshake after the client did:
    // waits a while for the count to reach at least expected.
    int WaitForHandshakeFailures(int expected) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // On a timeout the count is returned as it stands, so the caller's comparison fails with
        // the real number instead of hanging.
        while (fHandshakeFailures < expected && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return fHandshakeFailures;
    }

private:
    class Session : public std::enable_shared_from_this<Session> {
    public:
        // The socket goes into a beast::tcp_stream because a plain socket has no deadline to set
        // in Start().
        Session(tcp::socket socket, TlsServer& server)
            : fStream(beast::tcp_stream(std::move(socket)), server.fContext), fServer(server)
        {
        }
        // The session must already be owned by a shared_ptr, as shared_from_this() needs one. Each
        // handler captures self, and that is all that keeps the session alive: Accept() drops its
        // own pointer right after this call.
        void Start()
        {
            // Set once and not renewed by this class, so the ten seconds cover the handshake and
            // the requests after it together.
            beast::get_lowest_layer(fStream).expires_after(std::chrono::seconds(10));
            fStream.async_handshake([self = shared_from_this()](const boost::system::error_code& error) {
                if (error) {
                    // Runs on the server's thread while the test thread polls the count, hence the
                    // atomic. Returning without a new operation drops the last reference and
                    // closes the connection.
                    ++self->fServer.fHandshakeFailures;
                    return;
                }
                self->Read();
            });
        }

    private:
        void Read()
        {
            // Beast needs an empty message to read into, and this one still holds the previous
            // request. fBuffer is kept on purpose, as it may already hold bytes of the next
            // request.
            fRequest = {};
            http::async_read(fStream, fBuffer, fRequest,
                             [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                                 if (error) {
                                     // A client that simply closes the connection ends up here
                                     // too. The empty handler holds self, so the stream lives
                                     // until the shutdown completes.
                                     self->fStream.async_shutdown([self](const boost::system::error_code&) {});
                                     return;
                                 }
                                 self->Answer();
                             });
        }
        void Answer()
        {
            // 11 is HTTP/1.1, which keeps the connection open by default. The response is a member
            // because async_write refers to it until its handler runs.
            fResponse = {http::status::ok, 11};
            // With the body "answer" and the target "/x" the client receives "answer/x", which
            // shows that the answer belongs to its request.
            fResponse.body() = fServer.fBody + std::string(fRequest.target());
            // Sets Content-Length, from which the client knows where the body ends although the
            // connection stays open.
            fResponse.prepare_payload();
            http::async_write(fStream, fResponse,
                              [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                                  if (!error) {
                                      // The next read starts only after the write is done, so
                                      // fRequest and fResponse are never used by two operations at
                                      // once.
                                      self->Read();
                                  }
                              });
        }

        TWbemTlsStream fStream;
        TlsServer& fServer;
        beast::flat_buffer fBuffer;
        http::request<http::string_body> fRequest;
        http::response<http::string_body> fResponse;
    };

    void Accept()
    {
        // Each connection gets a strand of its own. The handler starts the next accept itself, so
        // an accept error ends accepting for good.
        fAcceptor.async_accept(net::make_strand(fIo),
                               [this](const boost::system::error_code& error, tcp::socket socket) {
                                   if (!error) {
                                       std::make_shared<Session>(std::move(socket), *this)->Start();
                                       Accept();
                                   }
                               });
    }

    IWbemTlsContext& fContext;
    std::string fBody;
    net::io_context fIo;
    // Declared after fIo, which it is built from; members are initialised in the order of
    // declaration.
    tcp::acceptor fAcceptor{fIo, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0)};
    std::atomic<int> fHandshakeFailures{0};
    std::thread fThread;
};

// A client as an HTTPS client is: it trusts the root CA only and checks
// the name, so the server must send its chain whole.
class TlsClient {
public:
    // A maxVersion other than 0 sets both the lowest and the highest version, so the client offers
    // exactly that one; 0 leaves OpenSSL's defaults.
    explicit TlsClient(const TestCertificates& certificates, int maxVersion = 0) : fContext(ssl::context::tls_client)
    {
        fContext.load_verify_file(certificates.Path("root.pem"));
        fContext.set_verify_mode(ssl::verify_peer);
        if (maxVersion != 0) {
            // OpenSSL may rule out TLS 1.1 on its own at higher security levels. Level 0 lets the
            // client offer it, so that the refusal is the server's.
            SSL_CTX_set_security_level(fContext.native_handle(), 0);
            SSL_CTX_set_min_proto_version(fContext.native_handle(), maxVersion);
            SSL_CTX_set_max_proto_version(fContext.native_handle(), maxVersion);
        }
    }
    // Call it before Connect, because a stream takes the certificate from the context when it is
    // created.
    void UseCertificate(const TestCertificates& certificates, const std::string& name)
    {
        fContext.use_certificate_chain_file(certificates.Path(name + ".pem"));
        fContext.use_private_key_file(certificates.Path(name + ".key"), ssl::context::pem);
    }

    // The error of connecting and the handshake; after it Get asks.
    boost::system::error_code Connect(unsigned short port)
    {
        // A new stream for each call, since an SSL object that has been through a handshake is not
        // reused for another connection.
        fStream.reset(new ssl::stream<tcp::socket>(fIo, fContext));
        // Checks the address against the certificate, which carries it as a subjectAltName of type
        // IP.
        fStream->set_verify_callback(ssl::host_name_verification("127.0.0.1"));
        boost::system::error_code error;
        fStream->lowest_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), error);
        if (!error) {
            fStream->handshake(ssl::stream_base::client, error);
        }
        return error;
    }

    // Uses the throwing overloads: a connection the server has refused surfaces as
    // boost::system::system_error, which the client certificate test relies on.
    std::string Get(const std::string& target)
    {
        http::request<http::empty_body> request{http::verb::get, target, 11};
        http::write(*fStream, request);
        beast::flat_buffer buffer;
        http::response<http::string_body> response;
        http::read(*fStream, buffer, response);
        return response.body();
    }

    std::string GetProtocol() { return SSL_get_version(fStream->native_handle()); }

private:
    net::io_context fIo;
    ssl::context fContext;
    std::unique_ptr<ssl::stream<tcp::socket>> fStream;
};

class TWbemTlsTest : public ::testing::Test {
protected:
    // Made once for all tests of the suite, as each certificate costs several runs of openssl.
    static void SetUpTestSuite() { fCertificates = new TestCertificates(); }
    static void TearDownTestSuite()
    {
        delete fCertificates;
        fCertificates = nullptr;
    }

    // Without a client CA; a test that wants client certificates adds it to its copy.
    static TWbemTlsSettings Settings()
    {
        TWbemTlsSettings settings;
        settings.fCertificateFile = fCertificates->Path("server-chain.pem");
        settings.fKeyFile = fCertificates->Path("server.key");
        return settings;
    }

    static TestCertificates* fCertificates;
};

TestCertificates* TWbemTlsTest::fCertificates = nullptr;

// The client knows the root only, so the handshake succeeds only if the server sends the
// intermediate certificate too. The second Get shows that the connection survives a large answer.
TEST_F(TWbemTlsTest, ServesHttpWithTheWholeChainOverSeveralRequests)
{
    const std::unique_ptr<IWbemTlsContext> context = TWbemTlsModule::MakeContext(Settings());
    // Larger than a TLS record, in pieces Beast gathers.
    const std::string body(200 * 1024 + 7, 'x');
    TlsServer server(*context, body);
    TlsClient client(*fCertificates);
    ASSERT_FALSE(client.Connect(server.GetPort()));
    EXPECT_THAT(client.GetProtocol(), HasSubstr("TLSv1."));
    EXPECT_EQ(body + "/one", client.Get("/one"));
    EXPECT_EQ(body + "/two", client.Get("/two"));
}

TEST_F(TWbemTlsTest, RefusesTls11)
{
    const std::unique_ptr<IWbemTlsContext> context = TWbemTlsModule::MakeContext(Settings());
    TlsServer server(*context, "answer");
    TlsClient old(*fCertificates, TLS1_1_VERSION);
    EXPECT_TRUE(old.Connect(server.GetPort()));
    // The same server accepts a client pinned to TLS 1.2 in the same way, so the failure above is
    // due to the version.
    TlsClient current(*fCertificates, TLS1_2_VERSION);
    ASSERT_FALSE(current.Connect(server.GetPort()));
    EXPECT_EQ("answer/", current.Get("/"));
}

TEST_F(TWbemTlsTest, RequiresAClientCertificateOfTheGivenCa)
{
    TWbemTlsSettings settings = Settings();
    settings.fClientCaFile = fCertificates->Path("root.pem");
    const std::unique_ptr<IWbemTlsContext> context = TWbemTlsModule::MakeContext(settings);
    TlsServer server(*context, "answer");

    TlsClient withCertificate(*fCertificates);
    withCertificate.UseCertificate(*fCertificates, "client");
    ASSERT_FALSE(withCertificate.Connect(server.GetPort()));
    EXPECT_EQ("answer/x", withCertificate.Get("/x"));

    // The empty name stands for a client that sends no certificate; the other certificate comes
    // from a CA the server was not given.
    for (const char* name : {"", "stranger-client"}) {
        TlsClient refused(*fCertificates);
        if (*name != '\0') {
            refused.UseCertificate(*fCertificates, name);
        }
        // With TLS 1.3 the client learns of the refusal at its first read.
        const bool connected = !refused.Connect(server.GetPort());
        EXPECT_TRUE(!connected || [&refused]() {
            try {
                refused.Get("/");
                return false;
            } catch (const boost::system::system_error&) {
                return true;
            }
        }()) << name;
    }
    // Exactly the two refused clients are counted; the accepted one adds nothing.
    EXPECT_EQ(2, server.WaitForHandshakeFailures(2));
}

TEST_F(TWbemTlsTest, RefusesUnusableFilesNamingThem)
{
    const TestCertificates& files = *fCertificates;
    // The variants get file names of their own, because the other tests share the directory and
    // need server.key unchanged.
    files.Run("cp '" + files.Path("server.key") + "' '" + files.Path("open.key") + "' && chmod 640 '" +
              files.Path("open.key") + "'");
    // Mode 0600 gets this key past the permission check, so that the passphrase is what fails.
    files.Run("openssl pkey -in '" + files.Path("server.key") + "' -aes256 -passout pass:pw -out '" +
              files.Path("locked.key") + "' && chmod 600 '" + files.Path("locked.key") + "'");
    struct TCase {
        const char* fDescription;
        std::string fCertificate;
        std::string fKey;
        std::string fClientCa;
        unsigned int fStatus;
        std::string fText;
    };
    const std::string chain = files.Path("server-chain.pem");
    const std::string key = files.Path("server.key");
    const TCase cases[] = {
        {"a key readable by group", chain, files.Path("open.key"), "", TKSVStatusCode::kRefused,
         "the key file " + files.Path("open.key") + " is readable by group or others (mode 0640)"},
        {"no certificate file", files.Path("none.pem"), key, "", TKSVStatusCode::kIOError,
         "cannot read the certificate file " + files.Path("none.pem") + ": No such file"},
        {"a key as the certificate", key, key, "", TKSVStatusCode::kIOError,
         "cannot use the certificate file " + key + ": no start line"},
        {"a key as the client CA", chain, key, key, TKSVStatusCode::kIOError, "cannot use the client CA file " + key},
        {"no key file", chain, files.Path("none.key"), "", TKSVStatusCode::kIOError,
         "cannot read the key file " + files.Path("none.key")},
        {"the key of another certificate", chain, files.Path("client.key"), "", TKSVStatusCode::kIOError,
         "key values mismatch"},
        {"a key with a passphrase", chain, files.Path("locked.key"), "", TKSVStatusCode::kIOError,
         "without a passphrase"},
        {"no client CA file", chain, key, files.Path("none-ca.pem"), TKSVStatusCode::kIOError,
         "cannot read the client CA file " + files.Path("none-ca.pem") + ": No such file"},
    };
    for (const TCase& c : cases) {
        TWbemTlsSettings settings;
        settings.fCertificateFile = c.fCertificate;
        settings.fKeyFile = c.fKey;
        settings.fClientCaFile = c.fClientCa;
        try {
            TWbemTlsModule::MakeContext(settings);
            // ADD_FAILURE does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.fDescription << ": accepted";
        } catch (const TKSVException& error) {
            EXPECT_EQ(c.fStatus, error.GetCode()) << c.fDescription;
            EXPECT_THAT(error.GetDetail(), HasSubstr(c.fText)) << c.fDescription;
        }
    }
}

} // namespace
} // namespace NQOVKSV20
