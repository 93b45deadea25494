/*
 * Keeps the parser's test settings in process-wide atomics.
 */
#include "host/xml/TXmlParserTestHooks.h"

#include <atomic>

namespace {

// Large enough that any real document goes to expat in one piece.
const std::size_t kDefaultChunkSize = std::size_t(1) << 30;

std::atomic<std::size_t> gChunkSize{kDefaultChunkSize};
// Negative lets every allocation through, 0 fails each one.
std::atomic<long> gAllocationsLeft{-1};

} // namespace

std::size_t TXmlParserTestHooks::GetChunkSize()
{
    return gChunkSize.load();
}

std::size_t TXmlParserTestHooks::SetChunkSize(std::size_t size)
{
    return gChunkSize.exchange(size == 0 ? kDefaultChunkSize : size);
}

void TXmlParserTestHooks::FailAllocationsAfter(long count)
{
    gAllocationsLeft.store(count < 0 ? -1 : count);
}

bool TXmlParserTestHooks::AllocationFails()
{
    long left = gAllocationsLeft.load();
    // Only a positive count goes down. With 1 left, this call stores 0 but still holds 1 and
    // passes; the next one fails.
    while (left > 0 && !gAllocationsLeft.compare_exchange_weak(left, left - 1)) {
    }
    return left == 0;
}
