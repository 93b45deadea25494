/*
 * Keeps recent failure times for each client address and turns their number into a delay.
 * RecordFailure adds a time, Delay drops the expired ones and counts the rest, and RecordSuccess
 * erases the address. The public methods lock fMutex; Expire and MakeRoom rely on their caller
 * holding it, as it cannot be locked twice.
 */
#include "unionhost/wbem/auth/TWbemFailedAttempts.h"

namespace NQOVKSV20 {

namespace {

const std::chrono::minutes kWindow(1);

} // namespace

void TWbemFailedAttempts::Expire(TFailures& failures, TClock::time_point now)
{
    // Times are appended as failures come in, so the oldest is in front; one exactly a minute old
    // is dropped.
    while (!failures.empty() && now - failures.front() >= kWindow) {
        failures.pop_front();
    }
}

std::chrono::seconds TWbemFailedAttempts::Delay(const std::string& address, TClock::time_point now)
{
    const std::lock_guard<std::mutex> lock(fMutex);
    const auto found = fFailures.find(address);
    if (found == fFailures.end()) {
        return std::chrono::seconds(0);
    }
    Expire(found->second, now);
    const std::size_t count = found->second.size();
    if (count < kFreeFailures) {
        return std::chrono::seconds(0);
    }
    // 3 failures give 1 second, 5 give 3, 12 or more give 10; the check above keeps the
    // subtraction from wrapping.
    const std::size_t seconds = count - kFreeFailures + 1;
    return std::chrono::seconds(seconds < kMostDelaySeconds ? seconds : kMostDelaySeconds);
}

void TWbemFailedAttempts::RecordFailure(const std::string& address, TClock::time_point now)
{
    const std::lock_guard<std::mutex> lock(fMutex);
    if (fFailures.find(address) == fFailures.end() && fFailures.size() >= fMostAddresses) {
        MakeRoom(now);
    }
    TFailures& failures = fFailures[address];
    Expire(failures, now);
    failures.push_back(now);
    // Past this many the delay is at its most already.
    if (failures.size() > kFreeFailures + kMostDelaySeconds) {
        failures.pop_front();
    }
}

void TWbemFailedAttempts::MakeRoom(TClock::time_point now)
{
    auto oldest = fFailures.end();
    for (auto entry = fFailures.begin(); entry != fFailures.end();) {
        Expire(entry->second, now);
        if (entry->second.empty()) {
            entry = fFailures.erase(entry);
            continue;
        }
        if (oldest == fFailures.end() || entry->second.back() < oldest->second.back()) {
            oldest = entry;
        }
        ++entry;
    }
    // Expired addresses may have freed room already; if not, the one whose latest failure is
    // oldest goes.
    if (fFailures.size() >= fMostAddresses && oldest != fFailures.end()) {
        fFailures.erase(oldest);
    }
}

void TWbemFailedAttempts::RecordSuccess(const std::string& address)
{
    const std::lock_guard<std::mutex> lock(fMutex);
    fFailures.erase(address);
}

std::size_t TWbemFailedAttempts::GetAddressCount() const
{
    const std::lock_guard<std::mutex> lock(fMutex);
    return fFailures.size();
}

} // namespace NQOVKSV20
