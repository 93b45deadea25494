// The serve command of the host program, run as a user runs it.
#include <signal.h>

#include <chrono>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

TEST(TWbemServeCommandTest, PrintsWhereItServesAnswersAndStopsOnSigterm)
{
    // The address and port as separate arguments, as every command line has them.
    ServeProcess serve(Program({"serve", "127.0.0.1", "0"}));
    ASSERT_TRUE(serve.IsRunning());
    const std::string shown = serve.ReadUntil("stop with", std::chrono::seconds(20));
    std::smatch port;
    ASSERT_TRUE(
        std::regex_search(shown, port, std::regex("serving root/union at http://127\\.0\\.0\\.1:([0-9]+)/cimom")))
        << shown;
    EXPECT_THAT(shown, HasSubstr("root/union/plugin: instances of provider plugin"));

    WbemClient client(std::stoi(port[1]));
    const std::optional<HttpResult> result =
        client.Post("GetClass", Call("GetClass", ClassNameParam("ClassName", "EX_System")));
    ASSERT_TRUE(result);
    EXPECT_THAT(result->body, HasSubstr("<CLASS NAME=\"EX_System\""));

    serve.Signal(SIGTERM);
    EXPECT_THAT(serve.ReadUntil("stopped", std::chrono::seconds(10)), HasSubstr("stopped (SIGTERM)"));
    EXPECT_EQ(0, serve.Wait());
}

TEST(TWbemServeCommandTest, RefusesAnAddressOffLoopbackAndAPortOutOfRange)
{
    // An address off loopback is refused when the server binds; the words
    // before the host starts.
    const std::vector<std::tuple<std::vector<std::string>, std::string, int>> cases = {
        {{"serve", "192.0.2.1", "5988"}, "loopback address only", 1},
        {{"serve", "127.0.0.1", "70000"}, "PORT: Value 70000 not in range 0 to 65535", 2},
        {{"serve", "127.0.0.1", "0", "extra"}, "unexpected argument extra (usage: serve", 2},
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
