// The slowdown of an address that fails to authenticate.
#include <gtest/gtest.h>

#include "unionhost/wbem/auth/TWbemFailedAttempts.h"

namespace NQOVKSV20 {
namespace {

using std::chrono::seconds;
using TClock = TWbemFailedAttempts::TClock;

TEST(TWbemFailedAttemptsTest, EachFailureAfterTheThirdAddsASecondUpToTen)
{
    TWbemFailedAttempts attempts;
    const TClock::time_point start = TClock::now();
    // The index is the number of failures already recorded, since Delay is asked before the next
    // one is added. Three failures give 1 second, and each further one adds a second until 12
    // failures give 10; the last two entries show that it stays there.
    const long expected[] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10};
    for (std::size_t failures = 0; failures < sizeof expected / sizeof expected[0]; ++failures) {
        EXPECT_EQ(seconds(expected[failures]), attempts.Delay("192.0.2.1", start)) << failures << " failures";
        attempts.RecordFailure("192.0.2.1", start);
    }
    EXPECT_EQ(seconds(0), attempts.Delay("192.0.2.2", start)) << "another address";
}

TEST(TWbemFailedAttemptsTest, OnlyFailuresOfTheLastMinuteCount)
{
    TWbemFailedAttempts attempts;
    const TClock::time_point start = TClock::now();
    // At 59 seconds all four failures count, which gives 2 seconds. At 60 the first is exactly a
    // minute old and no longer counts, so three are left and give 1. At 91 the one made at 30 has
    // gone too, and the remaining two give no delay.
    attempts.RecordFailure("::1", start);
    attempts.RecordFailure("::1", start + seconds(30));
    attempts.RecordFailure("::1", start + seconds(40));
    attempts.RecordFailure("::1", start + seconds(50));
    EXPECT_EQ(seconds(2), attempts.Delay("::1", start + seconds(59)));
    EXPECT_EQ(seconds(1), attempts.Delay("::1", start + seconds(60)));
    EXPECT_EQ(seconds(0), attempts.Delay("::1", start + seconds(91)));
}

TEST(TWbemFailedAttemptsTest, ASuccessForgetsTheAddress)
{
    TWbemFailedAttempts attempts;
    const TClock::time_point start = TClock::now();
    // Five failures would give a delay of 3 seconds. After the success both the delay and the
    // entry itself must be gone, so the count of addresses falls to 0.
    for (int i = 0; i < 5; ++i) {
        attempts.RecordFailure("192.0.2.1", start);
    }
    attempts.RecordSuccess("192.0.2.1");
    EXPECT_EQ(seconds(0), attempts.Delay("192.0.2.1", start));
    EXPECT_EQ(0u, attempts.GetAddressCount());
}

TEST(TWbemFailedAttemptsTest, KeepsABoundedNumberOfAddresses)
{
    // Room for three addresses. The first fails five times in seconds 0 to 4, then a hundred
    // others fail once each in seconds 10 to 19, ten in each second. Five failures within the
    // minute would give 3 seconds at second 20, so a delay of 0 shows that the first address was
    // dropped to make room.
    TWbemFailedAttempts attempts(3);
    const TClock::time_point start = TClock::now();
    for (int i = 0; i < 5; ++i) {
        attempts.RecordFailure("192.0.2.9", start + seconds(i));
    }
    for (int i = 0; i < 100; ++i) {
        attempts.RecordFailure("198.51.100." + std::to_string(i), start + seconds(10 + i / 10));
    }
    EXPECT_EQ(3u, attempts.GetAddressCount());
    EXPECT_EQ(seconds(0), attempts.Delay("192.0.2.9", start + seconds(20))) << "the oldest was kept";
    EXPECT_EQ(seconds(0), attempts.Delay("198.51.100.5", start + seconds(20)));
}

} // namespace
} // namespace NQOVKSV20
