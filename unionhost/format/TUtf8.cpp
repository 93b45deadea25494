/*
 * Validates one multi-byte UTF-8 sequence: the lead byte fixes the length and the range of the
 * second byte, then the remaining bytes are checked.
 */
#include "unionhost/format/TUtf8.h"

namespace NQOVKSV20 {

std::size_t TUtf8::SequenceLength(const char* text, std::size_t size, std::size_t i)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned char low = 0x80; // the range of the byte after the lead
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead < 0xE0) {
        length = 2;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would be a
        // surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    // Tested before any later byte is read, so a sequence cut off by the end of the text gives 0.
    if (length == 0 || i + length > size) {
        return 0;
    }
    const unsigned char second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // U+FFFE is EF BF BE and U+FFFF is EF BF BF; masking with FE drops the last bit, so one
    // comparison catches both.
    const bool nonCharacter =
        lead == 0xEF && second == 0xBF && (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE;
    return nonCharacter ? 0 : length;
}

} // namespace NQOVKSV20
