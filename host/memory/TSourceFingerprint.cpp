#include "host/memory/TSourceFingerprint.h"

#include <atomic>
#include <limits>
#include <random>
#include <string>

#include <xxhash.h>
// The library picks the widest vector unit the processor has.
#if defined(__x86_64__)
#include <xxh_x86dispatch.h>
#endif

#include "host/memory/TNoCase.h"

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

std::uint64_t TSourceFingerprint::EncodingKey(const char* name)
{
    if (name == nullptr) {
        return 0;
    }
    const std::string lower = TNoCase::Lower(name);
    return lower == "utf-8" ? 0 : XXH3_64bits_withSeed(lower.data(), lower.size(), Seed());
}

TSourceFingerprint TSourceFingerprint::Of(const char* text, std::size_t length, std::uint64_t encoding)
{
    TSourceFingerprint fingerprint;
    if (length == 0 || length > std::numeric_limits<std::uint32_t>::max()) {
        return fingerprint;
    }
    const XXH128_hash_t hash = XXH3_128bits_withSeed(text, length, Seed() ^ encoding);
    fingerprint.fLow = hash.low64;
    fingerprint.fHigh = hash.high64;
    fingerprint.fLength = static_cast<std::uint32_t>(length);
    fingerprint.fEdits = Edits();
    return fingerprint;
}

bool TSourceFingerprint::IsStartOf(const char* text, std::size_t length, std::uint64_t encoding) const
{
    if (!IsKnown() || length < fLength) {
        return false;
    }
    const XXH128_hash_t hash = XXH3_128bits_withSeed(text, fLength, Seed() ^ encoding);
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
