#include "unionhost/cli/TWbemCommands.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <ostream>

#include "host/TKSVException.h"
#include "unionhost/cli/TCommandInterpreter.h"
#include "unionhost/cli/TPasswdCommand.h"
#include "unionhost/host/THost.h"
#include "unionhost/wbem/TWbemFrontEnd.h"
#include "unionhost/wbem/TWbemServerOptions.h"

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

std::string Seconds(std::chrono::milliseconds time)
{
    return std::to_string(time.count() / 1000);
}

// A time option in seconds, fractions allowed ("0.5").
void AddSeconds(CLI::App& command, const std::string& name, std::chrono::milliseconds& time, const std::string& what)
{
    command
        .add_option_function<double>(
            name, [&time](double seconds) { time = std::chrono::milliseconds(static_cast<long long>(seconds * 1000)); },
            what)
        ->type_name("SECONDS")
        ->check(CLI::Range(0.001, 86400.0).description(""))
        ->default_str(Seconds(time));
}

template <typename TNumber>
void AddNumber(CLI::App& command, const std::string& name, TNumber& value, TNumber least, TNumber most,
               const std::string& typeName, const std::string& what)
{
    command.add_option(name, value, what)
        ->type_name(typeName)
        ->check(CLI::Range(least, most).description(""))
        ->capture_default_str();
}

void DefineServe(CLI::App& command, TWbemServerOptions& options)
{
    command.add_option("ADDRESS", options.fAddress, "a loopback address")->capture_default_str();
    command.add_option("PORT", options.fPort, "the port (0: a free one, printed)")
        ->check(CLI::Range(0, 65535).description(""))
        ->capture_default_str();
    AddNumber(command, "--workers", options.fWorkers, 0U, 1024U, "N", "threads that run operations (0: one per core)");
    AddNumber(command, "--io-threads", options.fIoThreads, 0U, 256U, "N",
              "threads that read and write the connections (0: a quarter of the workers)");
    AddSeconds(command, "--request-timeout", options.fRequestTimeout,
               "a request's header and body must arrive within this time of its first byte");
    AddSeconds(command, "--idle-timeout", options.fIdleTimeout, "a connection without a request is closed after this");
    AddSeconds(command, "--write-timeout", options.fWriteTimeout, "each piece of an answer must be taken within this");
    const std::size_t most = ~std::size_t(0);
    AddNumber(command, "--max-header", options.fMaxHeaderBytes, std::size_t(1024), std::size_t(1) << 24, "BYTES",
              "the largest request header; larger ones get 431");
    AddNumber(command, "--max-body", options.fMaxBodyBytes, std::size_t(0), std::size_t(1) << 30, "BYTES",
              "the largest request body after transfer decoding; larger ones get 413");
    AddNumber(command, "--max-connections", options.fMaxConnections, std::size_t(1), std::size_t(1) << 20, "N",
              "open connections; one past them gets 503");
    AddNumber(command, "--max-requests", options.fMaxRequestsPerConnection, std::size_t(0), most, "N",
              "requests per connection (0: no limit)");
    AddNumber(command, "--backlog", options.fBacklog, 128, 65535, "N", "connections the kernel holds until accepted");
    AddNumber(command, "--chunk", options.fChunkBytes, std::size_t(4096), std::size_t(1) << 26, "BYTES",
              "answers go out in pieces of this size, chunked when longer");
    AddNumber(command, "--cache", options.fCacheBytes, std::size_t(0), most, "BYTES",
              "written classes and class lists kept for the next requests");
}

// Each connection is a descriptor: let the process have as many as the
// connection limit needs, up to what the system allows it.
void AllowDescriptors(std::size_t connections)
{
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return;
    }
    const rlim_t wanted = static_cast<rlim_t>(connections) + 64;
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

void Serve(const THost& host, const TWbemServerOptions& options, std::ostream& out)
{
    AllowDescriptors(options.fMaxConnections);
    const TStopSignals signals;
    TWbemFrontEnd frontEnd(host, options);
    frontEnd.Bind();
    frontEnd.Start();
    out << "serving " << frontEnd.GetUnionName() << " at " << frontEnd.GetUrl() << "/cimom\n";
    for (const TWbemOperationDispatcher::TProviderPaths::value_type& path : frontEnd.GetProviderPaths()) {
        out << "  " << path.first << ": instances of provider " << path.second << "\n";
    }
    out << "  for instance: wbemcli ecn '" << frontEnd.GetUrl() << "/" << frontEnd.GetUnionName() << "'\n"
        << "stop with Ctrl-C or SIGTERM" << std::endl;
    const int received = signals.Wait();
    const bool finished = frontEnd.Stop();
    out << "stopped (" << (received == SIGINT ? "SIGINT" : "SIGTERM") << ")"
        << (finished ? "" : ", an operation cut short") << std::endl;
    if (!finished) {
        // The operation's thread still uses the host: end here, not after it.
        std::_Exit(0);
    }
}

struct TPasswdOptions {
    std::string fFile;
    std::string fUser;
};

void DefinePasswd(CLI::App& command, TPasswdOptions& options)
{
    command.add_option("FILE", options.fFile, "the users file (made when it is not there)")->required();
    command.add_option("USER", options.fUser, "the user to add or to give a new password")->required();
}

// The password comes from the program's own standard input.
void Passwd(const TPasswdOptions& options, std::ostream& out)
{
    TPasswdCommand(std::cin, out, std::cerr, ::isatty(STDIN_FILENO) != 0).Run(options.fFile, options.fUser);
}

} // namespace

void RegisterWbemCommands(TCommandInterpreter& interpreter)
{
    interpreter.AddCommand<TPasswdOptions>(
        "passwd",
        "Adds USER to the users file of serve --users, or gives it a new password: read twice from the terminal "
        "without echo, or once from standard input when it is not a terminal; hashed with yescrypt. The file is "
        "written whole beside itself with mode 0600 and renamed over the old one; a file with a bad line is left "
        "as it is. Needs no host: unionhost passwd FILE USER.",
        DefinePasswd, Passwd);
    TCommandInterpreter* commands = &interpreter;
    interpreter.AddHostCommand<TWbemServerOptions>(
        "serve",
        "Serves the union namespace to WBEM clients (CIM-XML over HTTP/1.1, POST /cimom) on a loopback ADDRESS and "
        "PORT until Ctrl-C or SIGTERM. The union namespace path answers classes, qualifiers, instance paths and "
        "associations of classes; each underlying namespace's path (root/union/plugin) answers GetClass and the "
        "instances of a class of its provider. Operations run in parallel on the workers; each limit is answered "
        "with its HTTP status and the connection closed. A port in use ends the program with status 2.",
        DefineServe, [commands](const THost& host, const TWbemServerOptions& options, std::ostream& out) {
            try {
                Serve(host, options, out);
            } catch (const TKSVException& error) {
                if (error.GetCode() == TKSVStatusCode::kAlreadyExists) {
                    commands->RequestExit(2);
                }
                throw;
            }
        });
}

} // namespace NQOVKSV20
