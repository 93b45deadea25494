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
    return std::to_string(device() % 1000000) + "-";
}

} // namespace

TWbemEnumerationContexts::TWbemEnumerationContexts(const TLimits& limits, TNow now)
    : fLimits(limits), fNow(now), fPrefix(RunPrefix())
{
}

unsigned int TWbemEnumerationContexts::CheckTimeout(bool given, unsigned long long seconds) const
{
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
    DropExpired();
    if (fContexts.size() >= fLimits.fMaximumContexts) {
        throw TWbemCimError(M::kCimErrServerLimitsExceeded, TKSVStatusCode(TKSVStatusCode::kNotSupported),
                            std::to_string(fContexts.size()) +
                                " enumerations are open, as many as this server keeps; close one or let it expire");
    }
    const std::string name = fPrefix + std::to_string(++fCounter);
    context.fDeadline = fNow() + std::chrono::seconds(context.fTimeout);
    fContexts.emplace(name, std::move(context));
    return name;
}

TWbemEnumerationContexts::TContext& TWbemEnumerationContexts::Find(const std::string& name,
                                                                   const std::string& cimNamespace)
{
    DropExpired();
    const std::map<std::string, TContext>::iterator found = fContexts.find(name);
    if (found == fContexts.end() || !TNoCase::Equal(found->second.fNamespace, cimNamespace)) {
        throw TWbemCimError(M::kCimErrInvalidEnumerationContext, TKSVStatusCode(TKSVStatusCode::kNotFound),
                            "no open enumeration \"" + name + "\" in " + cimNamespace +
                                " (closed, ended, expired, or never opened)");
    }
    found->second.fDeadline = fNow() + std::chrono::seconds(found->second.fTimeout);
    return found->second;
}

void TWbemEnumerationContexts::Close(const std::string& name)
{
    fContexts.erase(name);
}

std::size_t TWbemEnumerationContexts::GetOpenCount()
{
    DropExpired();
    return fContexts.size();
}

void TWbemEnumerationContexts::DropExpired()
{
    const TClock::time_point now = fNow();
    for (std::map<std::string, TContext>::iterator it = fContexts.begin(); it != fContexts.end();) {
        it = it->second.fDeadline <= now ? fContexts.erase(it) : std::next(it);
    }
}

} // namespace NQOVKSV20
