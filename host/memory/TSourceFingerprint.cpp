#include "host/memory/TSourceFingerprint.h"

#include <atomic>
#include <limits>
#include <random>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace NQOVKSV20 {

namespace {

std::atomic<std::uint64_t> gEdits(0);

// Drawn once a process, so that no text can be made to match another's
// fingerprint on purpose.
XXH64_hash_t Seed()
{
    static const XXH64_hash_t seed = []() {
        std::random_device device;
        return (static_cast<XXH64_hash_t>(device()) << 32) ^ device();
    }();
    return seed;
}

} // namespace

TSourceFingerprint TSourceFingerprint::Of(const char* text, std::size_t length)
{
    TSourceFingerprint fingerprint;
    if (length == 0 || length > std::numeric_limits<std::uint32_t>::max()) {
        return fingerprint;
    }
    const XXH128_hash_t hash = XXH3_128bits_withSeed(text, length, Seed());
    fingerprint.fLow = hash.low64;
    fingerprint.fHigh = hash.high64;
    fingerprint.fLength = static_cast<std::uint32_t>(length);
    fingerprint.fEdits = Edits();
    return fingerprint;
}

bool TSourceFingerprint::IsStartOf(const char* text, std::size_t length) const
{
    if (!IsKnown() || length < fLength) {
        return false;
    }
    const XXH128_hash_t hash = XXH3_128bits_withSeed(text, fLength, Seed());
    return hash.low64 == fLow && hash.high64 == fHigh;
}

void TSourceFingerprint::NoteEdit()
{
    gEdits.fetch_add(1, std::memory_order_relaxed);
}

// Past 2^32 - 1 edits no fingerprint is known any more (see IsKnown).
std::uint32_t TSourceFingerprint::Edits()
{
    const std::uint64_t edits = gEdits.load(std::memory_order_relaxed);
    return edits < kTooMany ? static_cast<std::uint32_t>(edits) : kTooMany;
}

} // namespace NQOVKSV20
