// Clients of different operations at once, as the thread sanitizer runs
// them too: every answer is the one a client alone gets.
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unionhost/wbem/ServedExample.h"
#include "tests/unionhost/wbem/WbemClientSupport.h"
#include "tests/unionhost/wbem/WbemXml.h"

namespace NQOVKSV20 {
namespace test {
namespace {

// Operations of every kind from several clients at once get the answers
// one client alone gets.
TEST(TWbemServerParallelTest, ClientsOfDifferentOperationsAllGetTheirOwnAnswers)
{
    TWbemServerOptions options;
    options.fWorkers = 4;
    options.fChunkBytes = 4096;
    ServedExample served(options);
    const std::vector<std::pair<std::string, std::string>> operations = {
        {"GetClass", Call("GetClass", ClassNameParam("ClassName", "EX_System"))},
        {"EnumerateClasses", Call("EnumerateClasses", ValueParam("DeepInheritance", "true"))},
        {"EnumerateClassNames", Call("EnumerateClassNames", ValueParam("DeepInheritance", "true"))},
        {"EnumerateQualifiers", Call("EnumerateQualifiers", "")},
        {"References", Call("References", ClassNameParam("ObjectName", "EX_Service"))},
        {"GetClass", Call("GetClass", ClassNameParam("ClassName", "NO_Such"))},
        {"GetInstance",
         Call("GetInstance",
              InstanceNameParam("InstanceName",
                                InstanceName("EX_ComputerSystem", StringKey("CreationClassName", "EX_ComputerSystem") +
                                                                      StringKey("Name", "alpha"))))}};
    std::vector<std::string> alone;
    WbemClient single(served.GetPort());
    for (const auto& operation : operations) {
        const std::optional<HttpResult> result = single.Post(operation.first, operation.second);
        ASSERT_TRUE(result) << operation.first;
        alone.push_back(result->body);
    }

    std::vector<int> wrong(8, 0);
    std::vector<std::thread> clients;
    for (std::size_t c = 0; c < wrong.size(); ++c) {
        clients.emplace_back([&, c]() {
            WbemClient client(served.GetPort());
            for (std::size_t k = 0; k < 5 * operations.size(); ++k) {
                const std::size_t which = (k + c) % operations.size();
                const std::optional<HttpResult> result = client.Post(operations[which].first, operations[which].second);
                wrong[c] += result && result->body == alone[which] ? 0 : 1;
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    EXPECT_EQ(std::vector<int>(wrong.size(), 0), wrong);
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
