#include "unionhost/cli/TWbemCommands.h"

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <ostream>

#include "host/TKSVException.h"
#include "unionhost/cli/TCommandInterpreter.h"
#include "unionhost/host/THost.h"
#include "unionhost/wbem/TWbemFrontEnd.h"

namespace NQOVKSV20 {

namespace {

unsigned long Number(const std::string& text, const std::string& what, unsigned long most)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || text[0] == '-' || *end != '\0' || value > most) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter),
                            what + " must be a number from 0 to " + std::to_string(most) + ", not \"" + text + "\"");
    }
    return value;
}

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

void Serve(const THost& host, TArguments& arguments, std::ostream& out)
{
    const std::string limit =
        arguments.TakeOption("--max-request", std::to_string(TWbemServer::kDefaultMaxRequestSize));
    const std::string address = arguments.TakeOptionalPositional("127.0.0.1");
    const std::string port = arguments.TakeOptionalPositional("0");
    arguments.Finish();

    TWbemFrontEnd frontEnd(host, Number(limit, "--max-request", 1UL << 30));
    frontEnd.Bind(address, static_cast<int>(Number(port, "the port", 65535)));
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

void RegisterWbemCommands(TCommandInterpreter& interpreter, THost& host)
{
    const THost* served = &host;
    interpreter.Register("serve", "serve [ADDRESS] [PORT] [--max-request BYTES]",
                         "Serves the union namespace to WBEM clients (CIM-XML over HTTP, POST /cimom) on a loopback\n"
                         "ADDRESS (127.0.0.1) and PORT (0: a free one, printed) until Ctrl-C or SIGTERM. The union\n"
                         "namespace path answers classes, qualifiers, instance paths and associations of classes;\n"
                         "each underlying namespace's path (root/union/plugin) answers GetClass and the instances of\n"
                         "a class of its provider. Requests above BYTES (1 MiB) are refused.",
                         [served](TArguments& arguments, std::ostream& out) { Serve(*served, arguments, out); });
}

} // namespace NQOVKSV20
