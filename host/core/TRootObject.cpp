/*
 * Holds the logger and the namespace provider manager that the whole process shares. One mutex
 * guards both, and each setter returns the previous object, so a caller can put it back later.
 */
#include "host/TRootObject.h"

#include <mutex>

#include "host/TNamespaceProviderManager.h"
#include "host/TStderrLogger.h"

namespace NQOVKSV20 {

namespace {

// Process-wide state of the core library, created on first use.
struct TRootState {
    std::mutex fMutex;
    boost::shared_ptr<ILogger> fDefaultLogger{new TStderrLogger()};
    // Copies fDefaultLogger, so it has to stay declared after it: members are initialized in the
    // order of declaration.
    boost::shared_ptr<ILogger> fLogger = fDefaultLogger;
    boost::shared_ptr<INamespaceProviderManager> fManager{new TNamespaceProviderManager()};
};

TRootState& State()
{
    // Never destroyed: plug-ins unloaded at exit may still log.
    static TRootState* state = new TRootState();
    return *state;
}

} // namespace

boost::shared_ptr<ILogger> TRootObject::GetCoreLogger()
{
    TRootState& state = State();
    std::lock_guard<std::mutex> lock(state.fMutex);
    return state.fLogger;
}

boost::shared_ptr<ILogger> TRootObject::SetCoreLogger(boost::shared_ptr<ILogger> logger)
{
    TRootState& state = State();
    std::lock_guard<std::mutex> lock(state.fMutex);
    boost::shared_ptr<ILogger> old = state.fLogger;
    // An empty logger brings the default one back, so GetCoreLogger never returns an empty
    // pointer.
    state.fLogger = logger ? logger : state.fDefaultLogger;
    return old;
}

boost::shared_ptr<INamespaceProviderManager> TRootObject::GetNamespaceProviderManager()
{
    TRootState& state = State();
    std::lock_guard<std::mutex> lock(state.fMutex);
    return state.fManager;
}

boost::shared_ptr<INamespaceProviderManager>
TRootObject::SetNamespaceProviderManager(boost::shared_ptr<INamespaceProviderManager> manager)
{
    TRootState& state = State();
    std::lock_guard<std::mutex> lock(state.fMutex);
    boost::shared_ptr<INamespaceProviderManager> old = state.fManager;
    // Unlike the logger, an empty manager is stored as given, with no default in its place.
    state.fManager = manager;
    return old;
}

} // namespace NQOVKSV20
