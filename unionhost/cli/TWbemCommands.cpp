#include "unionhost/cli/TWbemCommands.h"

#include <pthread.h>
#include <signal.h>

#include <ostream>

#include "host/TKSVException.h"
#include "unionhost/cli/TCommandInterpreter.h"
#include "unionhost/host/THost.h"
#include "unionhost/wbem/TWbemFrontEnd.h"

namespace NQOVKSV20 {

namespace {

// Blocks SIGINT and SIGTERM for this thread and the server's threads, which
// inherit the mask, so that the signal is taken here by sigwait alone.
class TStopSignals {
public:
    TStopSignals()
    {
        sigemptyset(&fSignals);
        sigaddset(&fSignals, SIGINT);
        sigaddset(&fSignals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &fSignals, &fPrevious);
    }
    ~TStopSignals() { pthread_sigmask(SIG_SETMASK, &fPrevious, nullptr); }
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;

    int Wait() const
    {
        int received = 0;
        sigwait(&fSignals, &received);
        return received;
    }

private:
    sigset_t fSignals;
    sigset_t fPrevious;
};

struct TServeOptions {
    std::string fAddress = "127.0.0.1";
    int fPort = 0;
    std::size_t fMaxRequest = TWbemServer::kDefaultMaxRequestSize;
};

void DefineServe(CLI::App& command, TServeOptions& options)
{
    command.add_option("ADDRESS", options.fAddress, "a loopback address")->capture_default_str();
    command.add_option("PORT", options.fPort, "the port (0: a free one, printed)")
        ->check(CLI::Range(0, 65535).description(""))
        ->capture_default_str();
    command.add_option("--max-request", options.fMaxRequest, "the largest request taken; larger ones get 413")
        ->type_name("BYTES")
        ->check(CLI::Range(std::size_t(0), std::size_t(1) << 30).description(""))
        ->capture_default_str();
}

void Serve(const THost& host, const TServeOptions& options, std::ostream& out)
{
    TWbemFrontEnd frontEnd(host, options.fMaxRequest);
    frontEnd.Bind(options.fAddress, options.fPort);
    const TStopSignals signals;
    frontEnd.Start();
    out << "serving " << frontEnd.GetUnionName() << " at " << frontEnd.GetUrl() << "/cimom\n";
    for (const TWbemOperationDispatcher::TProviderPaths::value_type& path : frontEnd.GetProviderPaths()) {
        out << "  " << path.first << ": instances of provider " << path.second << "\n";
    }
    out << "  for instance: wbemcli ecn '" << frontEnd.GetUrl() << "/" << frontEnd.GetUnionName() << "'\n"
        << "stop with Ctrl-C or SIGTERM" << std::endl;
    const int received = signals.Wait();
    frontEnd.Stop();
    out << "stopped (" << (received == SIGINT ? "SIGINT" : "SIGTERM") << ")" << std::endl;
}

} // namespace

void RegisterWbemCommands(TCommandInterpreter& interpreter)
{
    interpreter.AddHostCommand<TServeOptions>(
        "serve",
        "Serves the union namespace to WBEM clients (CIM-XML over HTTP, POST /cimom) on a loopback ADDRESS and "
        "PORT until Ctrl-C or SIGTERM. The union namespace path answers classes, qualifiers, instance paths and "
        "associations of classes; each underlying namespace's path (root/union/plugin) answers GetClass and the "
        "instances of a class of its provider.",
        DefineServe, Serve);
}

} // namespace NQOVKSV20
