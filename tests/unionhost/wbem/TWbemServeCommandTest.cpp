// The serve command of the host program, run as a user runs it.
#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/unionhost/wbem/RawConnection.h"
#include "tests/unionhost/wbem/ServeProcess.h"
#include "tests/unionhost/wbem/WbemClientSupport.h"
#include "tests/unionhost/wbem/WbemXml.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::HasSubstr;

std::vector<std::string> Program(const std::vector<std::string>& command)
{
    std::vector<std::string> arguments{WBEM_PROGRAM, "--plugins", WBEM_PLUGINS, WBEM_EXAMPLES "/host.xml"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return arguments;
}

// The program under a cap of its address space, so that a server that
// takes in what it should refuse fails instead of the machine (not under
// a sanitizer, which reserves far more address space than any cap).
std::vector<std::string> CappedProgram(const std::vector<std::string>& command)
{
    std::vector<std::string> program = Program(command);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return program;
#else
    program.insert(program.begin(), {"/bin/sh", "-c", "ulimit -v 4194304 && exec \"$0\" \"$@\""});
    return program;
#endif
}

// The port serve printed, 0 when it printed none.
int PortOf(ServeProcess& serve)
{
    const std::string shown = serve.ReadUntil("stop with", std::chrono::seconds(20));
    std::smatch port;
    if (!std::regex_search(shown, port, std::regex("http://127\\.0\\.0\\.1:([0-9]+)/cimom"))) {
        return 0;
    }
    return std::stoi(port[1]);
}

// The most memory the process has had resident, in KiB.
long PeakResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

TEST(TWbemServeCommandTest, PrintsWhereItServesAnswersAndStopsOnSigterm)
{
    // The address and port as separate arguments, as every command line has
    // them; one pull enumeration may stay open.
    ServeProcess serve(Program({"serve", "127.0.0.1", "0", "--max-contexts", "1"}));
    ASSERT_TRUE(serve.IsRunning());
    const std::string shown = serve.ReadUntil("stop with", std::chrono::seconds(20));
    std::smatch port;
    ASSERT_TRUE(
        std::regex_search(shown, port, std::regex("serving root/union at http://127\\.0\\.0\\.1:([0-9]+)/cimom")))
        << shown;
    EXPECT_THAT(shown, HasSubstr("root/union/plugin: instances of provider plugin"));
    EXPECT_THAT(shown, HasSubstr("interop, root/interop: CIM_ObjectManager"));

    WbemClient client(std::stoi(port[1]));
    const std::optional<HttpResult> result =
        client.Post("GetClass", Call("GetClass", ClassNameParam("ClassName", "EX_System")));
    ASSERT_TRUE(result);
    EXPECT_THAT(result->body, HasSubstr("<CLASS NAME=\"EX_System\""));
    // One enumeration may stay open, as the option says; a second is refused.
    const std::string open = Call("OpenEnumerateInstancePaths", ClassNameParam("ClassName", "EX_ManagedElement"));
    const std::optional<HttpResult> first = client.Post("OpenEnumerateInstancePaths", open);
    ASSERT_TRUE(first);
    EXPECT_THAT(first->body, HasSubstr("<VALUE>false</VALUE>"));
    const std::optional<HttpResult> second = client.Post("OpenEnumerateInstancePaths", open);
    ASSERT_TRUE(second);
    EXPECT_THAT(second->body, HasSubstr("CODE=\"27\""));

    serve.Signal(SIGTERM);
    EXPECT_THAT(serve.ReadUntil("stopped", std::chrono::seconds(10)), HasSubstr("stopped (SIGTERM)"));
    EXPECT_EQ(0, serve.Wait());
}

TEST(TWbemServeCommandTest, TakesItsLimitsFromTheOptions)
{
    ServeProcess serve(Program({"serve", "127.0.0.1", "0", "--idle-timeout", "0.2", "--max-header", "1024"}));
    const int port = PortOf(serve);
    ASSERT_NE(0, port);
    RawConnection idle(port);
    EXPECT_TRUE(idle.WaitForClose(std::chrono::seconds(5)));
    RawConnection large(port);
    ASSERT_TRUE(large.Send("POST /cimom HTTP/1.1\r\nHost: h\r\nX-Big: " + std::string(2000, 'a') + "\r\n\r\n"));
    ASSERT_TRUE(large.WaitForClose(std::chrono::seconds(5)));
    EXPECT_THAT(large.GetRead(), testing::StartsWith("HTTP/1.1 431 "));
    serve.Signal(SIGINT);
    EXPECT_THAT(serve.ReadUntil("stopped", std::chrono::seconds(10)), HasSubstr("stopped (SIGINT)"));
    EXPECT_EQ(0, serve.Wait());
}

TEST(TWbemServeCommandTest, APortInUseIsAnErrorWithStatus2)
{
    ServeProcess first(Program({"serve", "127.0.0.1", "0"}));
    const int port = PortOf(first);
    ASSERT_NE(0, port);
    ServeProcess second(Program({"serve", "127.0.0.1", std::to_string(port)}));
    EXPECT_THAT(second.ReadUntil("in use", std::chrono::seconds(20)),
                HasSubstr("port " + std::to_string(port) + " is in use"));
    EXPECT_EQ(2, second.Wait());
    first.Signal(SIGTERM);
    EXPECT_EQ(0, first.Wait());
}

TEST(TWbemServeCommandTest, StopsWithinTwoSecondsOfSigtermWhatClientsDo)
{
    ServeProcess serve(Program({"serve", "127.0.0.1", "0"}));
    const int port = PortOf(serve);
    ASSERT_NE(0, port);
    std::vector<std::unique_ptr<RawConnection>> clients;
    for (int i = 0; i < 10; ++i) {
        clients.emplace_back(new RawConnection(port));
        // A request begun and never ended, as a trickling client leaves it.
        clients.back()->Send("POST /cimom HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n<?xml");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    serve.Signal(SIGTERM);
    EXPECT_EQ(0, serve.Wait());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// A body far past the limit, chunked, is refused as it arrives: the server
// never holds more than the limit of it.
TEST(TWbemServeCommandTest, ALongChunkedBodyIsRefusedWithoutGrowingTheServer)
{
    ServeProcess serve(CappedProgram({"serve", "127.0.0.1", "0", "--max-body", "65536", "--workers", "2"}));
    const int port = PortOf(serve);
    ASSERT_NE(0, port);
    ASSERT_TRUE(WbemClient(port).Post("GetClass", Call("GetClass", ClassNameParam("ClassName", "EX_System"))));
    const long before = PeakResidentKiB(serve.GetPid());

    RawConnection connection(port);
    ASSERT_TRUE(
        connection.Send("POST /cimom HTTP/1.1\r\nHost: 127.0.0.1\r\nCIMOperation: MethodCall\r\n"
                        "CIMMethod: GetClass\r\nCIMObject: root%2Funion\r\nTransfer-Encoding: chunked\r\n\r\n"));
    const std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
    for (int i = 0; i < 512 && !connection.IsReadable() && connection.Send(chunk); ++i) {
    }
    ASSERT_TRUE(connection.ReadUntil("\r\n\r\n", std::chrono::seconds(10)));
    EXPECT_THAT(connection.GetRead(), testing::StartsWith("HTTP/1.1 413 "));
    const long after = PeakResidentKiB(serve.GetPid());
    EXPECT_LT(after - before, 16 * 1024) << "peak resident KiB before " << before << ", after " << after;
    serve.Signal(SIGTERM);
    EXPECT_EQ(0, serve.Wait());
}

TEST(TWbemServeCommandTest, RefusesAnAddressOffLoopbackAPortOutOfRangeAndBadOptions)
{
    // An address off loopback without TLS and users is refused before the
    // server binds; the words before the host starts.
    const std::vector<std::tuple<std::vector<std::string>, std::string, int>> cases = {
        {{"serve", "192.0.2.1", "5988"}, "192.0.2.1, which is not a loopback address, without TLS", 2},
        {{"serve", "127.0.0.1", "70000"}, "PORT: Value 70000 not in range 0 to 65535", 2},
        {{"serve", "127.0.0.1", "0", "extra"}, "unexpected argument extra (usage: serve", 2},
        {{"serve", "--workers", "many"}, "--workers: Value many not in range 0 to 1024", 2},
        {{"serve", "--idle-timeout", "0"}, "--idle-timeout: Value 0 not in range", 2},
        {{"serve", "--backlog", "5"}, "--backlog: Value 5 not in range 128 to 65535", 2},
        {{"serve", "--max-contexts", "many"}, "--max-contexts: Value many not in range 0 to 1048576", 2},
        {{"serve", "--context-timeout", "0"}, "--context-timeout: Value 0 not in range 1 to 86400", 2},
        {{"serve", "--context-timeout", "700"}, "--context-timeout 700 is more than --max-context-timeout 600", 2},
    };
    for (const auto& refused : cases) {
        const std::string& message = std::get<1>(refused);
        ServeProcess serve(Program(std::get<0>(refused)));
        EXPECT_THAT(serve.ReadUntil(message, std::chrono::seconds(20)), HasSubstr(message)) << message;
        EXPECT_EQ(std::get<2>(refused), serve.Wait()) << message;
    }
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
