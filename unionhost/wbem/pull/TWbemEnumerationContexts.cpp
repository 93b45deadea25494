/*
 * Keeps the open enumerations in a map from name to entry, with one mutex guarding the map, the
 * counter and each entry's taken mark. Open stores a context under a fresh name, Take marks it and
 * shares it with the caller, and GiveBack or Close ends that hold. No timer runs: expired entries
 * are removed when Open, Take or GetOpenCount is next called.
 */
#include "unionhost/wbem/pull/TWbemEnumerationContexts.h"

#include <random>

#include "host/memory/TNoCase.h"
#include "unionhost/wbem/TWbemCimError.h"
#include "unionhost/wbem/TWbemErrorMapper.h"

namespace NQOVKSV20 {

namespace {

typedef TWbemErrorMapper M;

// Names of one server run differ from another's, so a client's stale name
// from an earlier run is not taken for a context of this one.
std::string RunPrefix()
{
    std::random_device device;
    // A device value of 4123456789 gives "456789-", so the first context of the run is named
    // "456789-1".
    return std::to_string(device() % 1000000) + "-";
}

} // namespace

TWbemEnumerationContexts::TWbemEnumerationContexts(const TLimits& limits, TNow now)
    : fLimits(limits), fNow(now), fPrefix(RunPrefix())
{
}

unsigned int TWbemEnumerationContexts::CheckTimeout(bool given, unsigned long long seconds) const
{
    // The default is answered as configured, without the range check. With the default limits, 1
    // and 600 pass while 0 and 601 throw.
    if (!given) {
        return fLimits.fDefaultTimeout;
    }
    if (seconds == 0 || seconds > fLimits.fMaximumTimeout) {
        throw TWbemCimError(M::kCimErrInvalidOperationTimeout, TKSVStatusCode(TKSVStatusCode::kInvalidParameter),
                            "OperationTimeout " + std::to_string(seconds) + ": this server takes 1 to " +
                                std::to_string(fLimits.fMaximumTimeout) + " seconds");
    }
    return static_cast<unsigned int>(seconds);
}

std::string TWbemEnumerationContexts::Open(TContext context)
{
    const std::lock_guard<std::mutex> lock(fMutex);
    // Expired contexts go first, so that they do not use up places under the limit.
    DropExpired();
    if (fContexts.size() >= fLimits.fMaximumContexts) {
        throw TWbemCimError(M::kCimErrServerLimitsExceeded, TKSVStatusCode(TKSVStatusCode::kNotSupported),
                            std::to_string(fContexts.size()) +
                                " enumerations are open, as many as this server keeps; close one or let it expire");
    }
    const std::string name = fPrefix + std::to_string(++fCounter);
    TEntry entry;
    entry.fDeadline = fNow() + std::chrono::seconds(context.fTimeout);
    entry.fContext = std::make_shared<TContext>(std::move(context));
    fContexts.emplace(name, std::move(entry));
    return name;
}

TWbemEnumerationContexts::TContextPtr TWbemEnumerationContexts::Take(const std::string& name,
                                                                     const std::string& cimNamespace)
{
    const std::lock_guard<std::mutex> lock(fMutex);
    DropExpired();
    const std::map<std::string, TEntry>::iterator found = fContexts.find(name);
    // A context of another namespace is refused with the same error as an unknown name.
    if (found == fContexts.end() || !TNoCase::Equal(found->second.fContext->fNamespace, cimNamespace)) {
        throw TWbemCimError(M::kCimErrInvalidEnumerationContext, TKSVStatusCode(TKSVStatusCode::kNotFound),
                            "no open enumeration \"" + name + "\" in " + cimNamespace +
                                " (closed, ended, expired, or never opened)");
    }
    // A second request is refused at once and does not wait for the first.
    if (found->second.fTaken) {
        throw TWbemCimError(M::kCimErrInvalidEnumerationContext, TKSVStatusCode(TKSVStatusCode::kNotSupported),
                            "enumeration \"" + name + "\" is being pulled by another request");
    }
    found->second.fTaken = true;
    // The caller works on the context after the mutex is released; the taken mark keeps others off
    // it, and the shared pointer keeps it alive even once Close has erased the entry.
    return found->second.fContext;
}

void TWbemEnumerationContexts::GiveBack(const std::string& name)
{
    const std::lock_guard<std::mutex> lock(fMutex);
    const std::map<std::string, TEntry>::iterator found = fContexts.find(name);
    // A name already closed is ignored. The timeout runs from here, not from the take: 60 seconds
    // given back at second 100 lasts until 160.
    if (found != fContexts.end()) {
        found->second.fTaken = false;
        found->second.fDeadline = fNow() + std::chrono::seconds(found->second.fContext->fTimeout);
    }
}

void TWbemEnumerationContexts::Close(const std::string& name)
{
    const std::lock_guard<std::mutex> lock(fMutex);
    // Erases whether or not the context is taken, so the caller must hold it through Take first.
    fContexts.erase(name);
}

std::size_t TWbemEnumerationContexts::GetOpenCount()
{
    const std::lock_guard<std::mutex> lock(fMutex);
    DropExpired();
    return fContexts.size();
}

// A context being pulled does not expire under the pull.
void TWbemEnumerationContexts::DropExpired()
{
    const TClock::time_point now = fNow();
    for (std::map<std::string, TEntry>::iterator it = fContexts.begin(); it != fContexts.end();) {
        // A deadline equal to now has expired. erase answers the next iterator, so the loop goes
        // on without touching the erased entry.
        it = !it->second.fTaken && it->second.fDeadline <= now ? fContexts.erase(it) : std::next(it);
    }
}

} // namespace NQOVKSV20
