#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace NQOVKSV20 {

// Text being written: appended to one string, escaped for XML on the way in
// by runs (the bytes between two that need escaping are copied whole). A
// buffer with a flush function hands its text on each time it passes the
// flush size and then reuses the same storage, so a large answer never
// holds more than about that size; without one it keeps everything.
class TOutputBuffer {
public:
    // Takes the text held so far; may throw to abandon the writing.
    typedef std::function<void(const std::string& text)> TFlush;

    TOutputBuffer() = default;
    TOutputBuffer(std::size_t flushSize, TFlush flush);
    // Writes into storage (emptied first), which keeps its capacity for the
    // next buffer over it.
    TOutputBuffer(std::string& storage, std::size_t flushSize, TFlush flush);
    TOutputBuffer(const TOutputBuffer&) = delete;
    TOutputBuffer& operator=(const TOutputBuffer&) = delete;

    void Append(const char* text, std::size_t size)
    {
        if (fFlush && fText->size() + size > fFlushSize) {
            AppendInPieces(text, size);
            return;
        }
        fText->append(text, size);
    }
    void Append(const std::string& text) { Append(text.data(), text.size()); }
    void Append(char c)
    {
        fText->push_back(c);
        FlushWhenFull();
    }
    void AppendNumber(unsigned long long value);
    // &, <, >, " and ' as entities, tab, newline and carriage return as
    // character references; bytes XML 1.0 cannot carry and malformed UTF-8
    // as U+FFFD.
    void AppendEscaped(const std::string& text) { AppendEscaped(text.data(), text.size()); }
    void AppendEscaped(const char* text, std::size_t size);

    // Hands what is held to the flush function (none: keeps it).
    void Flush();
    // Drops what is held and not yet flushed.
    void Discard() { fText->clear(); }

    const std::string& GetText() const { return *fText; }
    // Bytes handed to the flush function so far, a flush that threw included.
    std::size_t GetFlushedSize() const { return fFlushed; }

private:
    // A long text goes on in pieces that fill the buffer, so that the
    // buffer never grows past the flush size for it.
    void AppendInPieces(const char* text, std::size_t size);
    void FlushWhenFull()
    {
        if (fFlush && fText->size() >= fFlushSize) {
            Flush();
        }
    }

    std::string fOwn;
    std::string* fText = &fOwn;
    std::size_t fFlushSize = 0;
    TFlush fFlush;
    std::size_t fFlushed = 0;
};

} // namespace NQOVKSV20
