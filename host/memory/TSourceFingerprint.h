#pragma once

#include <cstddef>
#include <cstdint>

namespace NQOVKSV20 {

// The text a declaration's content was read from, by its length and a 128-bit
// hash, so that a loader meeting the same text again (a schema repeats each
// inherited declaration in every subclass) can take the content over instead
// of reading it anew. Edits a holder cannot see (a qualifier declaration
// changed, a qualifier changed in place) make every fingerprint taken before
// them unknown.
class TSourceFingerprint {
public:
    // None: matches no text.
    TSourceFingerprint() = default;
    // The same bytes mean other text in another encoding: the document's is
    // part of the fingerprint, by the key EncodingKey gives for its name.
    static TSourceFingerprint Of(const char* text, std::size_t length, std::uint64_t encoding);
    // Names told apart without case; none (the default) is UTF-8.
    static std::uint64_t EncodingKey(const char* name);

    bool IsKnown() const { return fLength != 0 && fEdits != kTooMany && fEdits == Edits(); }
    // The bytes fingerprinted.
    std::size_t GetLength() const { return fLength; }
    // Whether the text (length bytes at hand) starts with the fingerprinted text.
    bool IsStartOf(const char* text, std::size_t length, std::uint64_t encoding) const;

    // Called on every edit that fingerprints taken before it cannot see.
    static void NoteEdit();

private:
    static constexpr std::uint32_t kTooMany = 0xffffffffu;

    static std::uint32_t Edits();

    std::uint64_t fLow = 0;
    std::uint64_t fHigh = 0;
    std::uint32_t fLength = 0;
    std::uint32_t fEdits = 0;
};

} // namespace NQOVKSV20
