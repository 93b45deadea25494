/*
 * Resolves thread counts of 0, never below one: 16 cores give 16 workers and 16 / 4 = 4 I/O
 * threads.
 */
#include "unionhost/wbem/TWbemServerOptions.h"

#include <algorithm>
#include <thread>

namespace NQOVKSV20 {

unsigned int TWbemServerOptions::GetWorkers() const
{
    return fWorkers != 0 ? fWorkers : std::max(1U, std::thread::hardware_concurrency());
}

unsigned int TWbemServerOptions::GetIoThreads() const
{
    return fIoThreads != 0 ? fIoThreads : std::max(1U, GetWorkers() / 4);
}

} // namespace NQOVKSV20
