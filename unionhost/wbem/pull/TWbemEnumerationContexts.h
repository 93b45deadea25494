#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/TCIMReference.h"
#include "unionhost/format/TClassFlags.h"

namespace NQOVKSV20 {

// The open enumerations of the pull operations. Each is a snapshot of the
// paths its open found, so that pulls read instances one batch at a time and
// never hold a namespace between requests. A context expires when no
// operation touched it for its timeout; at most a bounded number are open.
// Safe for requests on several threads: an operation takes a context for
// itself and gives it back, and a context taken is no other's meanwhile.
class TWbemEnumerationContexts {
public:
    typedef std::chrono::steady_clock TClock;
    typedef std::function<TClock::time_point()> TNow;

    struct TLimits {
        unsigned int fDefaultTimeout = 60;  // seconds, for an OperationTimeout of NULL
        unsigned int fMaximumTimeout = 600; // seconds; above it: CIM_ERR_INVALID_OPERATION_TIMEOUT
        std::size_t fMaximumContexts = 256; // open at once; past it: CIM_ERR_SERVER_LIMITS_EXCEEDED
    };

    struct TContext {
        std::string fNamespace;
        // True: the pulls answer instances (with or without path); false: paths.
        bool fInstances = true;
        TClassFlags fFlags;
        std::vector<TCIMReference> fPaths;
        std::size_t fNext = 0;
        unsigned int fTimeout = 0;
    };
    typedef std::shared_ptr<TContext> TContextPtr;

    explicit TWbemEnumerationContexts(const TLimits& limits, TNow now = TClock::now);

    const TLimits& GetLimits() const { return fLimits; }
    // The timeout an open asks for, checked: NULL (not given) is the default;
    // 0 (no timeout) and more than the maximum are refused.
    unsigned int CheckTimeout(bool given, unsigned long long seconds) const;
    // Keeps the context and answers its name; CIM_ERR_SERVER_LIMITS_EXCEEDED
    // when as many are open as the limits allow.
    std::string Open(TContext context);
    // The open context of that name in that namespace, for the caller alone
    // until it gives it back or closes it; CIM_ERR_INVALID_ENUMERATION_CONTEXT
    // for any other name, and for a context another operation has taken.
    TContextPtr Take(const std::string& name, const std::string& cimNamespace);
    // Gives a taken context back, its timeout restarted.
    void GiveBack(const std::string& name);
    void Close(const std::string& name);
    std::size_t GetOpenCount();

private:
    struct TEntry {
        TContextPtr fContext;
        TClock::time_point fDeadline;
        bool fTaken = false;
    };

    // With fMutex held.
    void DropExpired();

    TLimits fLimits;
    TNow fNow;
    std::string fPrefix;
    std::mutex fMutex;
    unsigned long long fCounter = 0;
    std::map<std::string, TEntry> fContexts;
};

} // namespace NQOVKSV20
