#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace NQOVKSV20 {

// The failed authentications of each client address over the last minute,
// and how long to hold back the next answer to it: after the third failure
// a second, one more for each further failure, at most ten. The caller
// waits on a timer, so no worker waits with it. Safe from several threads.
class TWbemFailedAttempts {
public:
    using TClock = std::chrono::steady_clock;

    static constexpr std::size_t kFreeFailures = 3;
    static constexpr std::size_t kMostDelaySeconds = 10;
    // Addresses kept at most; past it the least recently failed is forgotten.
    static constexpr std::size_t kDefaultMostAddresses = 4096;

    explicit TWbemFailedAttempts(std::size_t mostAddresses = kDefaultMostAddresses) : fMostAddresses(mostAddresses) {}

    std::chrono::seconds Delay(const std::string& address, TClock::time_point now);
    void RecordFailure(const std::string& address, TClock::time_point now);
    // A success forgets the address's failures.
    void RecordSuccess(const std::string& address);

    std::size_t GetAddressCount() const;

private:
    using TFailures = std::deque<TClock::time_point>;

    static void Expire(TFailures& failures, TClock::time_point now);
    void MakeRoom(TClock::time_point now);

    std::size_t fMostAddresses;
    mutable std::mutex fMutex;
    std::unordered_map<std::string, TFailures> fFailures;
};

} // namespace NQOVKSV20
