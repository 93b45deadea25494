#pragma once

#include <cstddef>

// Knobs for the XML parser's own tests: the size of the pieces in which Parse
// feeds the text to expat, and an allocation of expat's made to fail. They are
// process-wide; a test sets them and puts the old values back.
class TXmlParserTestHooks {
public:
    static std::size_t GetChunkSize();
    // 0 restores the default. Returns the previous size.
    static std::size_t SetChunkSize(std::size_t size);

    // Lets `count` more allocations through, then fails every one after
    // them; a negative count lets every allocation through again.
    static void FailAllocationsAfter(long count);
    // Whether the allocation about to be made fails; counts it.
    static bool AllocationFails();
};
