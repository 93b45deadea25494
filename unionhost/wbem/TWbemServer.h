#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include "unionhost/wbem/TWbemServerOptions.h"
#include "unionhost/wbem/auth/TWbemFailedAttempts.h"

namespace NQOVKSV20 {

class IWbemConnection;
class IWbemHttpHandler;
class IWbemTlsContext;
class TWbemBasicAuthenticator;

// The HTTP/1.1 server of the front end: POST /cimom over HTTP or HTTPS, on
// a loopback address, or on any with TLS and authentication.
// Connections are read and written asynchronously by a few I/O threads;
// each request read whole goes to a pool of workers, which run the
// handler's operations in parallel (nothing here holds a lock across one).
class TWbemServer {
public:
    TWbemServer(IWbemHttpHandler& handler, const TWbemServerOptions& options);
    ~TWbemServer();
    TWbemServer(const TWbemServer&) = delete;
    TWbemServer& operator=(const TWbemServer&) = delete;

    // Listens on the options' address and port (0: a free one), alone:
    // TKSVException kAlreadyExists "port N is in use" when another socket
    // has it, kRefused for an address off loopback without TLS and
    // authentication, kInvalidParameter for no IP address, kIOError for
    // anything else. Returns the port.
    int Bind();
    // Starts the threads and accepting; returns at once.
    void Start();
    // Stops accepting, ends every connection and waits up to grace for the
    // operations running; false when one is still running then (its
    // threads are left as they are, for the process to end).
    bool Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(1500));

    int GetPort() const { return fPort; }
    const std::string& GetAddress() const { return fOptions.fAddress; }
    const TWbemServerOptions& GetOptions() const { return fOptions; }

    // Before Bind: HTTPS over tls, HTTP Basic authentication against the
    // authenticator's users; either may be empty. Bind applies the binding
    // rules to them (TWbemBindingRules).
    void Secure(std::shared_ptr<IWbemTlsContext> tls, std::shared_ptr<const TWbemBasicAuthenticator> authenticator);
    bool IsTls() const { return fTls != nullptr; }

    // For the sessions.
    IWbemHttpHandler& GetHandler() { return fHandler; }
    void Register(const std::shared_ptr<IWbemConnection>& connection);
    void Forget(IWbemConnection* connection);
    // Counts an operation handed to the workers; false once stopping.
    bool BeginOperation();
    void EndOperation();
    bool IsStopping() const;
    boost::asio::thread_pool& GetWorkers() { return *fWorkers; }
    // Null without authentication.
    const TWbemBasicAuthenticator* GetAuthenticator() const { return fAuthenticator.get(); }
    TWbemFailedAttempts& GetFailedAttempts() { return fFailedAttempts; }

private:
    void Accept();
    void OnAccept(const boost::system::error_code& error, boost::asio::ip::tcp::socket socket);
    template <class TSession> void StartSession(const std::shared_ptr<TSession>& session, std::size_t open);
    void CloseConnections();

    IWbemHttpHandler& fHandler;
    const TWbemServerOptions fOptions;
    std::shared_ptr<IWbemTlsContext> fTls;
    std::shared_ptr<const TWbemBasicAuthenticator> fAuthenticator;
    TWbemFailedAttempts fFailedAttempts;
    int fPort = 0;

    // Declared before the I/O context, whose handlers hold sessions that
    // forget themselves here when they go.
    mutable std::mutex fMutex;
    std::condition_variable fOperationsDone;
    std::map<IWbemConnection*, std::weak_ptr<IWbemConnection>> fConnections;
    std::size_t fOperations = 0;
    bool fStopping = false;

    boost::asio::io_context fIoContext;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> fWork;
    boost::asio::ip::tcp::acceptor fAcceptor;
    boost::asio::steady_timer fAcceptRetry;
    std::unique_ptr<boost::asio::thread_pool> fWorkers;
    std::vector<std::thread> fIoThreads;
};

} // namespace NQOVKSV20
