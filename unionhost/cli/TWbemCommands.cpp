/*
 * Adds two commands to the interpreter: serve, which runs the CIM-XML server until a stop signal,
 * and passwd, which edits the users file that serve reads. For each, a Define function binds the
 * options to a struct, and a run function gets that struct once parsed. Serve settles port and
 * limits, blocks the stop signals, then builds, secures, binds and starts the front end and waits.
 * The order matters: threads started later inherit the blocked signals, and the users and TLS
 * files are read before the port is bound.
 */
#include "unionhost/cli/TWbemCommands.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <ostream>

#include "host/ILogger.h"
#include "host/TKSVException.h"
#include "host/TRootObject.h"
#include "unionhost/cli/TCommandInterpreter.h"
#include "unionhost/cli/TPasswdCommand.h"
#include "unionhost/host/THost.h"
#include "unionhost/wbem/TWbemBindingRules.h"
#include "unionhost/wbem/TWbemFrontEnd.h"
#include "unionhost/wbem/TWbemServerOptions.h"
#include "unionhost/wbem/auth/TWbemBasicAuthenticator.h"
#include "unionhost/wbem/tls/TWbemTlsModule.h"

namespace NQOVKSV20 {

namespace {

// Blocks SIGINT and SIGTERM for this thread and the server's threads, which
// inherit the mask, so that the signal is taken here by sigwait alone.
class TStopSignals {
public:
    // Make it before the threads that are to inherit the mask: a thread that leaves these signals
    // unblocked could take one in place of Wait.
    TStopSignals()
    {
        sigemptyset(&fSignals);
        sigaddset(&fSignals, SIGINT);
        sigaddset(&fSignals, SIGTERM);
        // The old mask is kept so that the destructor puts back just what this thread had, even if
        // one of the two signals was blocked before.
        pthread_sigmask(SIG_BLOCK, &fSignals, &fPrevious);
    }
    ~TStopSignals() { pthread_sigmask(SIG_SETMASK, &fPrevious, nullptr); }
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;

    // Sleeps until one of the two signals is pending, takes it without running a handler and
    // returns its number. sigwait needs them blocked, which the constructor has done.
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

// An integer division, so 30000 ms gives "30" and a rest below a second is dropped. Used for the
// default shown in the help.
std::string Seconds(std::chrono::milliseconds time)
{
    return std::to_string(time.count() / 1000);
}

// A time option in seconds, fractions allowed ("0.5").
void AddSeconds(CLI::App& command, const std::string& name, std::chrono::milliseconds& time, const std::string& what)
{
    // The lambda keeps a reference to time, so the options must outlive the parse. "0.5" becomes
    // 500 ms; the least value allowed, 0.001, becomes 1 ms, so a time given here is never zero.
    command
        .add_option_function<double>(
            name, [&time](double seconds) { time = std::chrono::milliseconds(static_cast<long long>(seconds * 1000)); },
            what)
        ->type_name("SECONDS")
        ->check(CLI::Range(0.001, 86400.0).description(""))
        ->default_str(Seconds(time));
}

// value, least and most share one type, so callers write 0U or std::size_t(1) to match the field;
// a plain 0 beside an unsigned field does not compile. Both bounds are allowed values. The default
// in the help is what value holds at this call.
template <typename TNumber>
void AddNumber(CLI::App& command, const std::string& name, TNumber& value, TNumber least, TNumber most,
               const std::string& typeName, const std::string& what)
{
    command.add_option(name, value, what)
        ->type_name(typeName)
        ->check(CLI::Range(least, most).description(""))
        ->capture_default_str();
}

// serve's options: the server's, and what it is told of HTTPS and users.
struct TServeOptions {
    // Its own fPort is not bound to an option; Serve fills it from the fPort below.
    TWbemServerOptions fServer;
    // -1 until given: then the standard port of HTTP or HTTPS.
    int fPort = -1;
    TWbemTlsSettings fTls;
    std::string fUsersFile;

    // The certificate alone decides, since the parser takes --tls-cert and --tls-key only
    // together.
    bool HasTls() const { return !fTls.fCertificateFile.empty(); }
};

void DefineSecurity(CLI::App& command, TServeOptions& serve)
{
    CLI::Option* certificate =
        command
            .add_option("--tls-cert", serve.fTls.fCertificateFile, "HTTPS with this PEM certificate, then its chain")
            ->type_name("FILE");
    CLI::Option* key =
        command.add_option("--tls-key", serve.fTls.fKeyFile, "the certificate's PEM key, readable by its owner only")
            ->type_name("FILE");
    // Each needs the other, so one given alone is refused while parsing and not when the files are
    // read. --tls-client-ca needs the certificate and through it the key.
    certificate->needs(key);
    key->needs(certificate);
    command
        .add_option("--tls-client-ca", serve.fTls.fClientCaFile,
                    "clients must show a certificate that these PEM CAs signed")
        ->type_name("FILE")
        ->needs(certificate);
    // Not tied to TLS here: whether users or TLS are needed depends on the address too, so Secure
    // asks TWbemBindingRules.
    command
        .add_option("--users", serve.fUsersFile,
                    "HTTP Basic authentication against this file of user:hash lines (see passwd)")
        ->type_name("FILE");
}

// The options write straight into serve, which already holds the defaults and must outlive the
// parse. Single ranges are checked while parsing; the two context timeouts are compared with each
// other later, in Serve.
void DefineServe(CLI::App& command, TServeOptions& serve)
{
    TWbemServerOptions& options = serve.fServer;
    command.add_option("ADDRESS", options.fAddress, "an IP address; off loopback only with TLS and users")
        ->capture_default_str();
    // The default text is for the help alone: without a PORT, fPort stays -1, which Serve can tell
    // from a given 0.
    command.add_option("PORT", serve.fPort, "the port (0: a free one, printed)")
        ->check(CLI::Range(0, 65535).description(""))
        ->default_str("5988, with TLS 5989");
    AddNumber(command, "--workers", options.fWorkers, 0U, 1024U, "N", "threads that run operations (0: one per core)");
    AddNumber(command, "--io-threads", options.fIoThreads, 0U, 256U, "N",
              "threads that read and write the connections (0: a quarter of the workers)");
    AddSeconds(command, "--request-timeout", options.fRequestTimeout,
               "a request's header and body must arrive within this time of its first byte");
    AddSeconds(command, "--idle-timeout", options.fIdleTimeout, "a connection without a request is closed after this");
    AddSeconds(command, "--write-timeout", options.fWriteTimeout, "each piece of an answer must be taken within this");
    // The largest std::size_t, so that the ranges using it set no upper bound.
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
    AddNumber(command, "--context-timeout", options.fContextTimeout, 1U, 86400U, "SECONDS",
              "how long a pull enumeration lives without an operation when its OperationTimeout is NULL");
    AddNumber(command, "--max-context-timeout", options.fMaxContextTimeout, 1U, 86400U, "SECONDS",
              "the most an OperationTimeout may ask for; more: CIM_ERR_INVALID_OPERATION_TIMEOUT");
    AddNumber(command, "--max-contexts", options.fMaxContexts, std::size_t(0), std::size_t(1) << 20, "N",
              "pull enumerations open at once; past it: CIM_ERR_SERVER_LIMITS_EXCEEDED");
    DefineSecurity(command, serve);
}

// Each connection is a descriptor: let the process have as many as the
// connection limit needs, up to what the system allows it.
void AllowDescriptors(std::size_t connections)
{
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return;
    }
    // With 1000 connections 1064 are wanted. A soft limit of 1024 is raised to 1064 if the hard
    // limit is 4096, but to 1050 if that is the hard limit. A soft limit already high enough is
    // never lowered.
    const rlim_t wanted = static_cast<rlim_t>(connections) + 64;
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        // A failure is passed over: the old limit stays and serve goes on with it.
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Without a core logger the text is dropped.
void Warn(const std::string& text)
{
    const boost::shared_ptr<ILogger> logger = TRootObject::GetCoreLogger();
    if (logger) {
        logger->Log(ILogger::kWarning, text);
    }
}

// A wbemcli command line that asks the server, as the user would type it.
std::string Example(const TWbemFrontEnd& frontEnd, const TServeOptions& serve)
{
    std::string url = frontEnd.GetUrl();
    if (!serve.fUsersFile.empty()) {
        url.insert(url.find("://") + 3, "USER:PASSWORD@");
    }
    const std::string options = serve.HasTls() ? "-cacert CA-FILE " : "";
    return "wbemcli " + options + "ecn '" + url + "/" + frontEnd.GetUnionName() + "'";
}

// The users file holds hashes: readable by its owner alone, as passwd writes it.
void WarnOfReadableUsers(const std::string& path)
{
    struct stat status = {};
    // Mode 0640 has the group bit and warns, 0600 does not. This never stops the start, and a
    // failed stat is passed over, since the file has been read by then.
    if (::stat(path.c_str(), &status) == 0 && (status.st_mode & (S_IRGRP | S_IROTH)) != 0) {
        Warn("the users file " + path + " is readable by group or others: chmod 600 it");
    }
}

// Refuses an address the rules do not allow before any file is read, then
// reads the users and the TLS files (OpenSSL is loaded here, if at all).
void Secure(TWbemFrontEnd& frontEnd, const TServeOptions& serve)
{
    const std::string warning =
        TWbemBindingRules::Check(serve.fServer.fAddress, serve.HasTls(), !serve.fUsersFile.empty());
    if (!warning.empty()) {
        Warn(warning);
    }
    // Stays null without a users file, as tls does without a certificate; the front end is handed
    // both in either case.
    std::shared_ptr<const TWbemBasicAuthenticator> authenticator;
    if (!serve.fUsersFile.empty()) {
        authenticator = std::make_shared<TWbemBasicAuthenticator>(TWbemUsersFile::Read(serve.fUsersFile));
        WarnOfReadableUsers(serve.fUsersFile);
    }
    std::shared_ptr<IWbemTlsContext> tls;
    if (serve.HasTls()) {
        tls = TWbemTlsModule::MakeContext(serve.fTls);
    }
    frontEnd.Secure(tls, authenticator);
}

// Returns after a stop in which the operations finished, throws when the start fails, and ends the
// process itself when an operation is still running.
void Serve(const THost& host, const TServeOptions& serve, std::ostream& out)
{
    TWbemServerOptions options = serve.fServer;
    // A given 0 is kept, so the system picks the port; the address printed below is therefore
    // asked of the front end after Bind.
    options.fPort = serve.fPort >= 0 ? serve.fPort : TWbemBindingRules::DefaultPort(serve.HasTls());
    // Equal values pass; 600 with a maximum of 300 throws. Checked first, before any limit, signal
    // mask or socket is touched.
    if (options.fContextTimeout > options.fMaxContextTimeout) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter),
                            "--context-timeout " + std::to_string(options.fContextTimeout) +
                                " is more than --max-context-timeout " + std::to_string(options.fMaxContextTimeout));
    }
    AllowDescriptors(options.fMaxConnections);
    // Must stand above frontEnd: its threads inherit the mask, and since locals are destroyed in
    // reverse order, the mask is put back only after frontEnd is gone.
    const TStopSignals signals;
    TWbemFrontEnd frontEnd(host, options);
    // Before Bind, so that a refused address or a bad file throws while no port is open.
    Secure(frontEnd, serve);
    frontEnd.Bind();
    frontEnd.Start();
    out << "serving " << frontEnd.GetUnionName() << " at " << frontEnd.GetUrl() << "/cimom\n";
    for (const TWbemOperationDispatcher::TProviderPaths::value_type& path : frontEnd.GetProviderPaths()) {
        out << "  " << path.first << ": instances of provider " << path.second << "\n";
    }
    out << "  interop, root/interop: CIM_ObjectManager, CIM_Namespace, CIM_NamespaceInManager\n";
    // std::endl flushes, so a script reading through a pipe sees the address before Wait blocks.
    out << "  for instance: " << Example(frontEnd, serve) << "\n"
        << "stop with Ctrl-C or SIGTERM" << std::endl;
    const int received = signals.Wait();
    const bool finished = frontEnd.Stop();
    out << "stopped (" << (received == SIGINT ? "SIGINT" : "SIGTERM") << ")"
        << (finished ? "" : ", an operation cut short") << std::endl;
    // _Exit runs no destructors and flushes no streams, so the std::endl above has to come first.
    // The status is 0 because the stop was asked for.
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

// passwd is added as a command whose handler gets no host, serve as a host command whose handler
// is given one.
void RegisterWbemCommands(TCommandInterpreter& interpreter)
{
    interpreter.AddCommand<TPasswdOptions>(
        "passwd",
        "Adds USER to the users file of serve --users, or gives it a new password: read twice from the terminal "
        "without echo, or once from standard input when it is not a terminal; hashed with yescrypt. The file is "
        "written whole beside itself with mode 0600 and renamed over the old one; a file with a bad line is left "
        "as it is. Needs no host: unionhost passwd FILE USER.",
        DefinePasswd, Passwd);
    // The handler runs after this function has returned, so it holds a pointer to the interpreter
    // itself, which must still exist then.
    TCommandInterpreter* commands = &interpreter;
    interpreter.AddHostCommand<TServeOptions>(
        "serve",
        "Serves the union namespace to WBEM clients (CIM-XML over HTTP/1.1 or HTTPS, POST /cimom) on ADDRESS and "
        "PORT until Ctrl-C or SIGTERM. The union namespace path answers classes, qualifiers, and the instances and "
        "associations of all attached namespaces; each underlying namespace's path (root/union/plugin) answers "
        "GetClass as its provider does and its own instances; \"interop\" answers CIM_ObjectManager and "
        "CIM_Namespace. Operations run in parallel on the workers; each limit is answered "
        "with its HTTP status and the connection closed. HTTPS (TLS 1.2 and 1.3) with --tls-cert and --tls-key; "
        "HTTP Basic authentication with --users. An address off loopback needs both. A port in use, an address "
        "refused or a users or TLS file that does not do ends the program with status 2.",
        DefineServe, [commands](const THost& host, const TServeOptions& options, std::ostream& out) {
            // The exception is passed on, so the interpreter still gets its message; here just the
            // exit status is set. A stop by signal returns from Serve normally and leaves the
            // status alone.
            try {
                Serve(host, options, out);
            } catch (const TKSVException& error) {
                // Past its words, serve could not start.
                commands->RequestExit(2);
                throw;
            }
        });
}

} // namespace NQOVKSV20
