#pragma once

#include <cstddef>

namespace NQOVKSV20 {

// Well-formed UTF-8 as XML may carry it: what the writers let through
// unchanged and the MOF compiler accepts in names.
class TUtf8 {
public:
    // The length of the well-formed sequence of a non-ASCII character at i
    // (RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF),
    // 0 when there is none, or when it is U+FFFE or U+FFFF, which XML does
    // not allow as characters.
    static std::size_t SequenceLength(const char* text, std::size_t size, std::size_t i);
};

} // namespace NQOVKSV20
