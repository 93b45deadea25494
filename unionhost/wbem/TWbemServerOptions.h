#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace NQOVKSV20 {

// Everything a WBEM server can be told, with the defaults serve uses.
struct TWbemServerOptions {
    // An IP address or "localhost"; off loopback only with TLS and users.
    std::string fAddress = "127.0.0.1";
    // 0 takes a free port.
    int fPort = 0;
    // Threads that run operations; 0: one per core.
    unsigned int fWorkers = 0;
    // Threads that read and write the connections; 0: one per four workers.
    unsigned int fIoThreads = 0;
    // A request's headers and body must have arrived within this time from
    // its first byte.
    std::chrono::milliseconds fRequestTimeout{std::chrono::seconds(30)};
    // A connection without a request in progress is closed after this time.
    std::chrono::milliseconds fIdleTimeout{std::chrono::seconds(15)};
    // Writing an answer must make progress within this time.
    std::chrono::milliseconds fWriteTimeout{std::chrono::seconds(30)};
    // Past it: 431.
    std::size_t fMaxHeaderBytes = 64 * 1024;
    // After transfer decoding; past it: 413.
    std::size_t fMaxBodyBytes = 1024 * 1024;
    // Past it a new connection gets 503.
    std::size_t fMaxConnections = 1024;
    // 0: no limit; the last one allowed is answered with Connection: close.
    std::size_t fMaxRequestsPerConnection = 0;
    // Pending connections the kernel holds for the listener.
    int fBacklog = 1024;
    // An answer goes out in pieces of about this size (chunked when it has
    // more than one); each worker's buffer holds one.
    std::size_t fChunkBytes = 256 * 1024;
    // Serialized classes and class lists kept for the next request; past it
    // new ones are written each time.
    std::size_t fCacheBytes = 256 * 1024 * 1024;
    // Pull operations: the seconds an enumeration lives without an
    // operation when its OperationTimeout is NULL, the most a client may
    // ask for, and how many may be open at once.
    unsigned int fContextTimeout = 60;
    unsigned int fMaxContextTimeout = 600;
    std::size_t fMaxContexts = 256;

    // The worker and I/O thread counts with 0 resolved.
    unsigned int GetWorkers() const;
    unsigned int GetIoThreads() const;
};

} // namespace NQOVKSV20
