/*
 * Collects text in one string, either its own or the caller's, and hands it to the flush function
 * when the size is reached. Plain text that would pass the limit is cut into pieces, while escaped
 * text is copied run by run with a table that sorts bytes by what they need.
 */
#include "unionhost/format/TOutputBuffer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "unionhost/format/TUtf8.h"

namespace NQOVKSV20 {

namespace {

// What a byte needs: 0 nothing, 1 an entity or reference, 2 U+FFFD, 3 a
// check as the lead byte of a UTF-8 sequence.
enum EByteClass : unsigned char { kPlain = 0, kEntity = 1, kReplace = 2, kLead = 3 };

std::array<unsigned char, 256> MakeClasses()
{
    std::array<unsigned char, 256> classes;
    for (unsigned int c = 0; c < 256; ++c) {
        classes[c] = c < 0x20 || c == 0x7F ? kReplace : c < 0x80 ? kPlain : kLead;
    }
    // Must follow the loop above, which marked tab, newline and carriage return for replacement.
    for (const unsigned char c : {'&', '<', '>', '"', '\'', '\t', '\n', '\r'}) {
        classes[c] = kEntity;
    }
    return classes;
}

const std::array<unsigned char, 256> kClasses = MakeClasses();
const char kReplacement[] = "\xEF\xBF\xBD";

const char* EntityOf(char c)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\'':
        return "&apos;";
    case '\t':
        return "&#9;";
    case '\n':
        return "&#10;";
    // Carriage return, the one kEntity byte left.
    default:
        return "&#13;";
    }
}

} // namespace

TOutputBuffer::TOutputBuffer(std::size_t flushSize, TFlush flush) : fFlushSize(flushSize), fFlush(std::move(flush))
{
    // Escaped text is checked for size only at its end and can pass the limit, so a quarter more
    // is reserved: 4000 gives 5000.
    fText->reserve(flushSize + flushSize / 4);
}

// The caller owns storage and must keep it alive as long as this buffer, which holds only a
// pointer to it.
TOutputBuffer::TOutputBuffer(std::string& storage, std::size_t flushSize, TFlush flush)
    : fText(&storage), fFlushSize(flushSize), fFlush(std::move(flush))
{
    fText->clear();
}

void TOutputBuffer::AppendInPieces(const char* text, std::size_t size)
{
    while (size > 0) {
        // With a flush size of 10 and 7 bytes held, 15 more go in as 3, 10 and 2; the first two
        // pieces each cause a flush and the last stays held.
        const std::size_t room = fFlushSize > fText->size() ? fFlushSize - fText->size() : 0;
        const std::size_t piece = std::min(room, size);
        fText->append(text, piece);
        text += piece;
        size -= piece;
        FlushWhenFull();
    }
}

void TOutputBuffer::AppendNumber(unsigned long long value)
{
    char digits[24];
    char* end = digits + sizeof digits;
    char* at = end;
    // Digits are filled in from the end, lowest first. The loop runs at least once, so that 0 is
    // written as "0".
    do {
        *--at = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    Append(at, static_cast<std::size_t>(end - at));
}

void TOutputBuffer::AppendEscaped(const char* text, std::size_t size)
{
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < size) {
        const unsigned char kind = kClasses[static_cast<unsigned char>(text[i])];
        if (kind == kPlain) {
            ++i;
            continue;
        }
        if (kind == kLead) {
            // A length of 0 means malformed: the byte falls through, is replaced alone, and
            // scanning resumes at the next byte.
            const std::size_t length = TUtf8::SequenceLength(text, size, i);
            if (length != 0) {
                i += length;
                continue;
            }
        }
        fText->append(text + run, i - run);
        if (kind == kEntity) {
            fText->append(EntityOf(text[i]));
        } else {
            fText->append(kReplacement, sizeof kReplacement - 1);
        }
        // The next run starts after the escaped byte. For a<b, the run "a" is copied, then the
        // entity, and "b" is left for the append after the loop.
        run = ++i;
    }
    fText->append(text + run, size - run);
    FlushWhenFull();
}

void TOutputBuffer::Flush()
{
    if (!fFlush || fText->empty()) {
        return;
    }
    // Counted before: a flush that throws has still begun the output.
    fFlushed += fText->size();
    fFlush(*fText);
    // Not reached when the flush function throws, so the text stays held until Discard or another
    // flush.
    fText->clear();
}

} // namespace NQOVKSV20
