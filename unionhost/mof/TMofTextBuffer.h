#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace NQOVKSV20 {

// Text being written, in memory kept from one document to the next: appends
// are inline copies, without a library call each, and a document is copied
// out once at its size.
class TMofTextBuffer {
public:
    TMofTextBuffer& operator+=(std::string_view text)
    {
        Append(text.data(), text.size());
        return *this;
    }
    TMofTextBuffer& operator+=(char c)
    {
        Append(&c, 1);
        return *this;
    }
    void Append(const char* text, std::size_t size)
    {
        std::memcpy(Room(size), text, size);
        fSize += size;
    }

    // Room for size more bytes at the end, to be written through the
    // pointer and then counted in by Advance.
    char* Room(std::size_t size)
    {
        if (fCapacity - fSize < size) {
            Grow(size);
        }
        return fText.get() + fSize;
    }
    void Advance(std::size_t size) { fSize += size; }

    const char* GetData() const { return fText.get(); }
    std::size_t GetSize() const { return fSize; }
    void Clear() { fSize = 0; }
    std::string ToString() const { return std::string(fText.get(), fSize); }

private:
    void Grow(std::size_t size)
    {
        std::size_t capacity = fCapacity == 0 ? 65536 : fCapacity * 2;
        while (capacity - fSize < size) {
            capacity *= 2;
        }
        std::unique_ptr<char[]> text(new char[capacity]);
        if (fSize != 0) {
            std::memcpy(text.get(), fText.get(), fSize);
        }
        fText = std::move(text);
        fCapacity = capacity;
    }

    std::unique_ptr<char[]> fText;
    std::size_t fSize = 0;
    std::size_t fCapacity = 0;
};

} // namespace NQOVKSV20
