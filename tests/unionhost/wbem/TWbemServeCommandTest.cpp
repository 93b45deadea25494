// The serve command of the host program, run as a user runs it.
#include <signal.h>

#include <chrono>
#include <regex>
#include <string>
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

std::vector<std::string> Program(const std::string& command)
{
    return {WBEM_PROGRAM, "--plugins", WBEM_PLUGINS, WBEM_EXAMPLES "/host.xml", command};
}

TEST(TWbemServeCommandTest, PrintsWhereItServesAnswersAndStopsOnSigterm)
{
    ServeProcess serve(Program("serve"));
    ASSERT_TRUE(serve.IsRunning());
    const std::string shown = serve.ReadUntil("stop with", std::chrono::seconds(20));
    std::smatch port;
    ASSERT_TRUE(
        std::regex_search(shown, port, std::regex("serving root/union at http://127\\.0\\.0\\.1:([0-9]+)/cimom")))
        << shown;
    EXPECT_THAT(shown, HasSubstr("root/union/plugin: instances of provider plugin"));

    WbemClient client(std::stoi(port[1]));
    const httplib::Result result = client.Post("GetClass", Call("GetClass", ClassNameParam("ClassName", "EX_System")));
    ASSERT_TRUE(result);
    EXPECT_THAT(result->body, HasSubstr("<CLASS NAME=\"EX_System\""));

    serve.Signal(SIGTERM);
    EXPECT_THAT(serve.ReadUntil("stopped", std::chrono::seconds(10)), HasSubstr("stopped (SIGTERM)"));
    EXPECT_EQ(0, serve.Wait());
}

TEST(TWbemServeCommandTest, RefusesAnAddressOffLoopbackAndAPortOutOfRange)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"serve 192.0.2.1 5988", "loopback address only"},
        {"serve 127.0.0.1 70000", "the port must be a number from 0 to 65535"},
        {"serve 127.0.0.1 0 extra", "usage: serve"},
    };
    for (const auto& refused : cases) {
        ServeProcess serve(Program(refused.first));
        EXPECT_THAT(serve.ReadUntil("usage", std::chrono::seconds(20)), HasSubstr(refused.second)) << refused.first;
        EXPECT_EQ(1, serve.Wait()) << refused.first;
    }
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
