#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace NQOVKSV20 {

// Texts written one after another into blocks that are kept: a text stays
// where it was written once the next one starts, so documents point into
// the blocks rather than copy out of them. Appends are inline copies,
// without a library call each.
class TMofTextBuffer {
public:
    TMofTextBuffer() : fStore(std::make_shared<TStore>()) {}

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
        fEnd += size;
    }

    // Room for size more bytes at the end, to be written through the
    // pointer and then counted in by Advance.
    char* Room(std::size_t size)
    {
        if (fCapacity - fEnd < size) {
            Grow(size);
        }
        return fBlock + fEnd;
    }
    void Advance(std::size_t size) { fEnd += size; }

    // The text being written; it moves only while it is written.
    const char* GetData() const { return fBlock + fStart; }
    std::size_t GetSize() const { return fEnd - fStart; }
    // Leaves the text where it is and starts the next one after it.
    void Start() { fStart = fEnd; }
    // Owns the blocks: the texts live as long as the buffer or any holder of this.
    std::shared_ptr<const void> GetStore() const { return fStore; }

private:
    struct TStore {
        std::vector<std::unique_ptr<char[]>> fBlocks;
    };
    static const std::size_t kBlockSize = 1 << 20;

    // A new block with the text so far moved to its start; the texts before stay in theirs.
    void Grow(std::size_t size)
    {
        const std::size_t text = fEnd - fStart;
        std::size_t capacity = kBlockSize;
        while (capacity - text < size) {
            capacity *= 2;
        }
        std::unique_ptr<char[]> block(new char[capacity]);
        if (text != 0) {
            std::memcpy(block.get(), fBlock + fStart, text);
        }
        fBlock = block.get();
        fStore->fBlocks.push_back(std::move(block));
        fStart = 0;
        fEnd = text;
        fCapacity = capacity;
    }

    std::shared_ptr<TStore> fStore;
    char* fBlock = nullptr;
    std::size_t fStart = 0; // of the text being written
    std::size_t fEnd = 0;
    std::size_t fCapacity = 0;
};

} // namespace NQOVKSV20
