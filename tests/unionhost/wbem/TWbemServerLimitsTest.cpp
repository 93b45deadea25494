// The server's behaviour at its edges, over real sockets on loopback: what
// it refuses at the HTTP level and how, its limits and deadlines, clients
// that stay idle or trickle, pipelined and parallel requests, and answers
// that go out chunked. (Parallel clients: TWbemServerConcurrencyTest.)
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/unionhost/wbem/RawConnection.h"
#include "tests/unionhost/wbem/ServedExample.h"
#include "tests/unionhost/wbem/WbemClientSupport.h"
#include "tests/unionhost/wbem/WbemXml.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

typedef std::chrono::steady_clock Clock;

const std::chrono::seconds kPatience(5);

std::string Post(const std::string& method, const std::string& body, const std::string& extra = std::string())
{
    return "POST /cimom HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/xml\r\nCIMOperation: MethodCall\r\n"
           "CIMMethod: " +
           method + "\r\nCIMObject: root%2Funion\r\n" + extra + "Content-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// The head of a POST whose body follows in chunks.
std::string ChunkedHead(const std::string& extra)
{
    const std::string head = Post("GetClass", "", extra);
    return head.substr(0, head.find("Content-Length")) + "Transfer-Encoding: chunked\r\n\r\n";
}

const std::string kGetSystem = Call("GetClass", ClassNameParam("ClassName", "EX_System"));
const std::string kGetService = Call("GetClass", ClassNameParam("ClassName", "EX_Service"));
const std::string kQualifiers = Call("EnumerateQualifiers", "");

struct TRefusalCase {
    const char* fWhat;
    std::string fRequest;
    int fStatus;
    std::string fHeader;
};

void PrintTo(const TRefusalCase& c, std::ostream* out)
{
    *out << c.fWhat;
}

class TWbemServerRefusalTest : public testing::TestWithParam<TRefusalCase> {
protected:
    static void SetUpTestSuite()
    {
        TWbemServerOptions options;
        options.fMaxHeaderBytes = 4096;
        options.fMaxBodyBytes = 64 * 1024;
        fgServed = new ServedExample(options);
    }
    static void TearDownTestSuite() { delete fgServed; }

    static ServedExample* fgServed;
};

ServedExample* TWbemServerRefusalTest::fgServed = nullptr;

TEST_P(TWbemServerRefusalTest, AnswersItsStatusAndClosesTheConnection)
{
    const TRefusalCase& refusal = GetParam();
    RawConnection connection(fgServed->GetPort());
    ASSERT_TRUE(connection.Send(refusal.fRequest));
    ASSERT_TRUE(connection.WaitForClose(kPatience)) << connection.GetRead();
    EXPECT_THAT(connection.GetRead(), StartsWith("HTTP/1.1 " + std::to_string(refusal.fStatus) + " "));
    EXPECT_THAT(connection.GetRead(), HasSubstr(refusal.fHeader));
    EXPECT_THAT(connection.GetRead(), HasSubstr("Connection: close\r\n"));
}

std::string ManyHeaders(int count)
{
    std::string headers;
    for (int i = 0; i < count; ++i) {
        headers += "X-" + std::to_string(i) + ": v\r\n";
    }
    return headers;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, TWbemServerRefusalTest,
    testing::Values(
        TRefusalCase{"M-POST", "M-POST /cimom HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n", 501, ""},
        TRefusalCase{"GET", "GET /cimom HTTP/1.1\r\nHost: h\r\n\r\n", 405, "Allow: POST\r\n"},
        TRefusalCase{"PUT", "PUT /cimom HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n", 405, "Allow: POST\r\n"},
        TRefusalCase{"another path", "POST /other HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n", 404, ""},
        TRefusalCase{"one header past the header limit",
                     Post("GetClass", kGetSystem, "X-Big: " + std::string(8000, 'a') + "\r\n"), 431, ""},
        TRefusalCase{"many small headers past the header limit", Post("GetClass", kGetSystem, ManyHeaders(1000)), 431,
                     ""},
        TRefusalCase{"a declared length past the body limit",
                     "POST /cimom HTTP/1.1\r\nHost: h\r\nContent-Length: 50000000\r\n\r\n", 413, ""},
        TRefusalCase{"a compressed body", Post("GetClass", "\x1f\x8b\x08", "Content-Encoding: gzip\r\n"), 415, ""},
        TRefusalCase{"no HTTP at all", "HELLO THERE\r\n\r\n", 400, ""}),
    [](const testing::TestParamInfo<TRefusalCase>& info) { return CaseName(info.param.fWhat); });

// A body sent as it would go on and on: the answer comes once the limit is
// passed, not after the body, and the client stops there.
struct TLongBodyCase {
    const char* fWhat;
    std::string fHead;
    bool fChunked;
    int fStatus;
};

void PrintTo(const TLongBodyCase& c, std::ostream* out)
{
    *out << c.fWhat;
}

class TWbemServerLongBodyTest : public testing::TestWithParam<TLongBodyCase> {};

TEST_P(TWbemServerLongBodyTest, IsRefusedOnceItPassesTheLimit)
{
    TWbemServerOptions options;
    options.fMaxBodyBytes = 64 * 1024;
    ServedExample served(options);
    RawConnection connection(served.GetPort());
    ASSERT_TRUE(connection.Send(GetParam().fHead));
    const std::string piece(16 * 1024, ' ');
    const std::string chunk = "4000\r\n" + piece + "\r\n";
    std::size_t sent = 0;
    const std::size_t most = 256 * 1024 * 1024;
    while (sent < most && !connection.IsReadable() && connection.Send(GetParam().fChunked ? chunk : piece)) {
        sent += piece.size();
    }
    ASSERT_TRUE(connection.ReadUntil("\r\n\r\n", kPatience)) << GetParam().fWhat;
    EXPECT_THAT(connection.GetRead(), StartsWith("HTTP/1.1 " + std::to_string(GetParam().fStatus) + " "));
    // The client could stop long before it sent everything.
    EXPECT_LT(sent, std::size_t(64) * 1024 * 1024) << GetParam().fWhat;
}

INSTANTIATE_TEST_SUITE_P(Bodies, TWbemServerLongBodyTest,
                         testing::Values(TLongBodyCase{"chunked", ChunkedHead(""), true, 413},
                                         TLongBodyCase{"compressed and chunked",
                                                       ChunkedHead("Content-Encoding: gzip\r\n"), true, 415}),
                         [](const testing::TestParamInfo<TLongBodyCase>& info) { return CaseName(info.param.fWhat); });

TEST(TWbemServerPipelineTest, AnswersEveryRequestOfOneWriteInOrder)
{
    ServedExample served((TWbemServerOptions()));
    HttpClient client(served.GetPort());
    ASSERT_TRUE(client.SendRaw(Post("GetClass", kGetSystem) + Post("EnumerateQualifiers", kQualifiers) +
                               Post("GetClass", kGetService)));
    const std::vector<std::string> expected = {"<CLASS NAME=\"EX_System\"", "<QUALIFIER.DECLARATION NAME=\"Key\"",
                                               "<CLASS NAME=\"EX_Service\""};
    for (const std::string& answer : expected) {
        const std::optional<HttpResult> result = client.Read();
        ASSERT_TRUE(result) << answer;
        EXPECT_EQ(200, result->status);
        EXPECT_THAT(result->body, HasSubstr(answer));
    }
}

typedef std::vector<std::unique_ptr<RawConnection>> TConnections;

TConnections Open(int port, int count)
{
    TConnections connections;
    for (int i = 0; i < count; ++i) {
        connections.emplace_back(new RawConnection(port));
    }
    return connections;
}

// Connections that send bytes now and then until told to stop.
class Tricklers {
public:
    Tricklers(int port, int count, const std::string& request) : fConnections(Open(port, count))
    {
        fThread = std::thread([this, request]() {
            for (std::size_t at = 0; !fStop && at < request.size(); ++at) {
                for (const std::unique_ptr<RawConnection>& connection : fConnections) {
                    connection->Send(request.substr(at, 1));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~Tricklers()
    {
        fStop = true;
        fThread.join();
    }
    Tricklers(const Tricklers&) = delete;
    Tricklers& operator=(const Tricklers&) = delete;

private:
    TConnections fConnections;
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

TEST(TWbemServerSlowClientTest, IdleAndTricklingConnectionsDoNotDelayANewClient)
{
    TWbemServerOptions options;
    options.fWorkers = 2;
    ServedExample served(options);
    const TConnections idle = Open(served.GetPort(), 200);
    ASSERT_TRUE(idle.back()->IsConnected());
    const Tricklers tricklers(served.GetPort(), 20, Post("GetClass", kGetSystem));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    WbemClient client(served.GetPort());
    for (int i = 0; i < 5; ++i) {
        const Clock::time_point start = Clock::now();
        const std::optional<HttpResult> result = client.Post("GetClass", kGetService);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        ASSERT_TRUE(result);
        EXPECT_THAT(result->body, HasSubstr("<CLASS NAME=\"EX_Service\""));
        // A server with a thread per connection makes it wait for seconds.
        EXPECT_LT(took.count(), 250) << "request " << i;
    }
}

TEST(TWbemServerDeadlineTest, ClosesIdleConnectionsAndRequestsThatDoNotArriveInTime)
{
    TWbemServerOptions options;
    options.fIdleTimeout = std::chrono::milliseconds(200);
    options.fRequestTimeout = std::chrono::milliseconds(300);
    ServedExample served(options);

    RawConnection idle(served.GetPort());
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(idle.WaitForClose(kPatience));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(150));

    // A request begun keeps its connection past the idle limit, up to its own.
    RawConnection slow(served.GetPort());
    const std::string request = Post("GetClass", kGetSystem);
    ASSERT_TRUE(slow.Send(request.substr(0, 10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(slow.Send(request.substr(10, 10)));
    EXPECT_FALSE(slow.IsReadable(100));
    EXPECT_TRUE(slow.WaitForClose(kPatience));
    EXPECT_EQ("", slow.GetRead());

    // After an answer, the idle limit applies again.
    RawConnection answered(served.GetPort());
    ASSERT_TRUE(answered.Send(request));
    ASSERT_TRUE(answered.ReadUntil("</CIM>", kPatience));
    EXPECT_TRUE(answered.WaitForClose(kPatience));
}

TEST(TWbemServerConnectionLimitTest, AnswersConnectionsPastTheLimitWith503)
{
    TWbemServerOptions options;
    options.fMaxConnections = 3;
    ServedExample served(options);
    TConnections open = Open(served.GetPort(), 3);
    RawConnection refused(served.GetPort());
    ASSERT_TRUE(refused.WaitForClose(kPatience));
    EXPECT_THAT(refused.GetRead(), StartsWith("HTTP/1.1 503 "));

    open.clear();
    // Once they are gone there is room again.
    const Clock::time_point end = Clock::now() + kPatience;
    std::optional<HttpResult> result;
    while (Clock::now() < end && !(result && result->status == 200)) {
        result = WbemClient(served.GetPort()).Post("GetClass", kGetSystem);
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(200, result->status);
}

TEST(TWbemServerConnectionLimitTest, ClosesAConnectionAfterItsLastAllowedRequest)
{
    TWbemServerOptions options;
    options.fMaxRequestsPerConnection = 2;
    ServedExample served(options);
    RawConnection connection(served.GetPort());
    ASSERT_TRUE(connection.Send(Post("GetClass", kGetSystem) + Post("GetClass", kGetService) +
                                Post("EnumerateQualifiers", kQualifiers)));
    ASSERT_TRUE(connection.WaitForClose(kPatience));
    EXPECT_THAT(connection.GetRead(), HasSubstr("<CLASS NAME=\"EX_Service\""));
    EXPECT_THAT(connection.GetRead(), HasSubstr("Connection: close\r\n"));
    EXPECT_THAT(connection.GetRead(), testing::Not(HasSubstr("QUALIFIER.DECLARATION")));
}

// Whatever the pieces, the same document: whole with its length, chunked,
// and to an HTTP/1.0 client until the connection ends.
TEST(TWbemServerStreamTest, SendsLongAnswersInPiecesThatMakeTheSameDocument)
{
    const std::string body = Call("EnumerateClasses", ValueParam("DeepInheritance", "true"));
    TWbemServerOptions whole;
    ServedExample wholeServed(whole);
    const std::optional<HttpResult> expected = WbemClient(wholeServed.GetPort()).Post("EnumerateClasses", body);
    ASSERT_TRUE(expected);
    ASSERT_GT(expected->body.size(), 3 * 1024u);
    EXPECT_EQ(std::to_string(expected->body.size()), expected->Header("Content-Length"));

    TWbemServerOptions pieces;
    pieces.fChunkBytes = 1024;
    ServedExample piecesServed(pieces);
    const std::optional<HttpResult> chunked = WbemClient(piecesServed.GetPort()).Post("EnumerateClasses", body);
    ASSERT_TRUE(chunked);
    EXPECT_EQ("chunked", chunked->Header("Transfer-Encoding"));
    EXPECT_EQ(expected->body, chunked->body);

    RawConnection old(piecesServed.GetPort());
    std::string request = Post("EnumerateClasses", body);
    request.replace(request.find("HTTP/1.1"), 8, "HTTP/1.0");
    ASSERT_TRUE(old.Send(request));
    ASSERT_TRUE(old.WaitForClose(kPatience));
    const std::string::size_type start = old.GetRead().find("\r\n\r\n");
    ASSERT_NE(std::string::npos, start);
    EXPECT_THAT(old.GetRead().substr(0, start), testing::Not(HasSubstr("chunked")));
    EXPECT_EQ(expected->body, old.GetRead().substr(start + 4));
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
