// Pull operations on several threads share the enumeration contexts: each
// context is pulled by one request at a time and none is lost or doubled.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "unionhost/wbem/TWbemCimError.h"
#include "unionhost/wbem/pull/TWbemEnumerationContexts.h"

namespace NQOVKSV20 {
namespace test {
namespace {

TEST(ConcurrentEnumerationContextsTest, ThreadsOpenPullAndCloseWithoutSharingATakenContext)
{
    TWbemEnumerationContexts::TLimits limits;
    limits.fMaximumContexts = 1000;
    TWbemEnumerationContexts contexts(limits);
    TWbemEnumerationContexts::TContext shared;
    shared.fNamespace = "root/union";
    shared.fTimeout = 60;
    shared.fPaths.resize(400);
    const std::string sharedName = contexts.Open(shared);

    std::atomic<int> pulled{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&]() {
            for (int i = 0; i < 200; ++i) {
                TWbemEnumerationContexts::TContext own;
                own.fNamespace = "root/union";
                own.fTimeout = 60;
                contexts.Close(contexts.Open(own));
                try {
                    const TWbemEnumerationContexts::TContextPtr taken = contexts.Take(sharedName, "root/union");
                    // Alone with the context: no other thread moves it meanwhile.
                    if (taken->fNext < taken->fPaths.size()) {
                        ++taken->fNext;
                        ++pulled;
                    }
                    contexts.GiveBack(sharedName);
                } catch (const TWbemCimError&) {
                    // Another thread has it now; a client would pull again.
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const TWbemEnumerationContexts::TContextPtr taken = contexts.Take(sharedName, "root/union");
    EXPECT_EQ(static_cast<std::size_t>(pulled.load()), taken->fNext);
    EXPECT_EQ(1u, contexts.GetOpenCount());
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
