/*
 * Accepts TCP connections and gives each a session, TLS or plain, that reads requests on the I/O
 * threads and hands operations to the worker pool. Bind opens the listener, Start launches the
 * threads, and Accept and OnAccept then follow each other on the acceptor's strand. Sessions enter
 * a map of weak pointers through Register and leave it through Forget; that map, the count of
 * running operations and the stopping flag share fMutex. Stop sets the flag, closes the
 * connections and lets the operations end before the threads do.
 */
#include "unionhost/wbem/TWbemServer.h"

#include <algorithm>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include "host/TKSVException.h"
#include "unionhost/wbem/IWbemConnection.h"
#include "unionhost/wbem/IWbemHttpHandler.h"
#include "unionhost/wbem/TWbemBindingRules.h"
#include "unionhost/wbem/TWbemSession.h"
#include "unionhost/wbem/auth/TWbemBasicAuthenticator.h"
#include "unionhost/wbem/tls/TWbemTlsStream.h"

namespace NQOVKSV20 {

namespace net = boost::asio;
using tcp = boost::asio::ip::tcp;

IWbemConnection::~IWbemConnection() = default;
IWbemHttpHandler::~IWbemHttpHandler() = default;

// The retry timer runs on the acceptor's strand, so accepting, retrying and the closing posted by
// Stop do not overlap.
TWbemServer::TWbemServer(IWbemHttpHandler& handler, const TWbemServerOptions& options)
    : fHandler(handler), fOptions(options), fAcceptor(net::make_strand(fIoContext)),
      fAcceptRetry(fAcceptor.get_executor())
{
}

TWbemServer::~TWbemServer()
{
    // After a Stop that returned true, fWorkers is empty and this call returns at once.
    Stop();
}

// Sessions read both pointers without a lock, so they must not change once Start has run.
void TWbemServer::Secure(std::shared_ptr<IWbemTlsContext> tls,
                         std::shared_ptr<const TWbemBasicAuthenticator> authenticator)
{
    fTls = std::move(tls);
    fAuthenticator = std::move(authenticator);
}

int TWbemServer::Bind()
{
    const std::string& address = fOptions.fAddress;
    TWbemBindingRules::Check(address, fTls != nullptr, fAuthenticator != nullptr);
    // Checked before the cast below, which would turn 65536 into 0 and so bind a free port.
    if (fOptions.fPort < 0 || fOptions.fPort > 65535) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter),
                            "port " + std::to_string(fOptions.fPort) + " is out of range");
    }
    boost::system::error_code error;
    const net::ip::address ip = net::ip::make_address(address == "localhost" ? "127.0.0.1" : address, error);
    if (error) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter),
                            "serve listens on an IP address or localhost, not " + address);
    }
    const tcp::endpoint endpoint(ip, static_cast<unsigned short>(fOptions.fPort));
    // From here each step runs only if the one before succeeded, so error keeps the first failure.
    fAcceptor.open(endpoint.protocol(), error);
    // Lets a restarted server have its port while old connections linger in
    // TIME_WAIT; unlike SO_REUSEPORT it never lets two listeners share it.
    if (!error) {
        fAcceptor.set_option(tcp::acceptor::reuse_address(true), error);
    }
    if (!error) {
        fAcceptor.bind(endpoint, error);
    }
    if (error == net::error::address_in_use) {
        fAcceptor.close(error);
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kAlreadyExists),
                            "port " + std::to_string(fOptions.fPort) + " is in use");
    }
    if (!error) {
        fAcceptor.listen(fOptions.fBacklog, error);
    }
    if (error) {
        // A separate code for close, so that the message below still tells the first failure.
        boost::system::error_code ignored;
        fAcceptor.close(ignored);
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError), "cannot listen on " + address + " port " +
                                                                          std::to_string(fOptions.fPort) + ": " +
                                                                          error.message());
    }
    // With port 0 the kernel has chosen one; this reads the real number.
    fPort = fAcceptor.local_endpoint().port();
    return fPort;
}

void TWbemServer::Start()
{
    if (!fAcceptor.is_open()) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), "the server is not bound to a port");
    }
    // The pool must exist before a session runs, since GetWorkers dereferences it.
    fWorkers.reset(new net::thread_pool(fOptions.GetWorkers()));
    // Keeps run from returning while no handler is pending.
    fWork.emplace(fIoContext.get_executor());
    net::post(fAcceptor.get_executor(), [this]() { Accept(); });
    for (unsigned int i = 0; i < fOptions.GetIoThreads(); ++i) {
        fIoThreads.emplace_back([this]() { fIoContext.run(); });
    }
}

void TWbemServer::Accept()
{
    fAcceptor.async_accept(
        net::make_strand(fIoContext),
        [this](const boost::system::error_code& error, tcp::socket socket) { OnAccept(error, std::move(socket)); });
}

void TWbemServer::OnAccept(const boost::system::error_code& error, tcp::socket socket)
{
    if (error == net::error::operation_aborted || !fAcceptor.is_open()) {
        return;
    }
    if (error) {
        // Out of descriptors, most likely: try again shortly rather than spin.
        fAcceptRetry.expires_after(std::chrono::milliseconds(50));
        fAcceptRetry.async_wait([this](const boost::system::error_code& waited) {
            // Stop cancels the timer, which arrives here as an error and ends the accepting.
            if (!waited) {
                Accept();
            }
        });
        return;
    }
    boost::system::error_code ignored;
    // An answer goes out in several writes; none waits for the client's acknowledgement.
    socket.set_option(tcp::no_delay(true), ignored);
    // Room for a whole piece, so that writing one rarely waits for the client to read.
    socket.set_option(net::socket_base::send_buffer_size(
                          static_cast<int>(std::min<std::size_t>(fOptions.fChunkBytes + 16 * 1024, 4 << 20))),
                      ignored);
    // Counted before the new session registers itself: with 1024 allowed, open is 1023 for the
    // last one served and 1024 for the first one refused.
    std::size_t open = 0;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        open = fConnections.size();
    }
    if (fTls) {
        StartSession(std::make_shared<TWbemSession<TWbemTlsStream>>(
                         TWbemTlsStream(boost::beast::tcp_stream(std::move(socket)), *fTls), *this),
                     open);
    } else {
        StartSession(std::make_shared<TWbemSession<boost::beast::tcp_stream>>(
                         boost::beast::tcp_stream(std::move(socket)), *this),
                     open);
    }
    Accept();
}

template <class TSession> void TWbemServer::StartSession(const std::shared_ptr<TSession>& session, std::size_t open)
{
    if (open >= fOptions.fMaxConnections) {
        session->Refuse(503, "too many connections; try again later");
    } else {
        session->Start();
    }
}

void TWbemServer::Register(const std::shared_ptr<IWbemConnection>& connection)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fConnections.emplace(connection.get(), connection);
}

void TWbemServer::Forget(IWbemConnection* connection)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fConnections.erase(connection);
}

// The flag is read and the count raised under one lock, so after Stop sets the flag the count can
// only fall. Each true needs exactly one EndOperation.
bool TWbemServer::BeginOperation()
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (fStopping) {
        return false;
    }
    ++fOperations;
    return true;
}

void TWbemServer::EndOperation()
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (--fOperations == 0) {
        fOperationsDone.notify_all();
    }
}

bool TWbemServer::IsStopping() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fStopping;
}

void TWbemServer::CloseConnections()
{
    // Declared outside the lock's scope: if one of these became the last reference, releasing it
    // would run the session's destructor, whose Forget locks fMutex again.
    std::vector<std::shared_ptr<IWbemConnection>> open;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        for (const auto& entry : fConnections) {
            if (std::shared_ptr<IWbemConnection> connection = entry.second.lock()) {
                open.push_back(connection);
            }
        }
    }
    for (const std::shared_ptr<IWbemConnection>& connection : open) {
        connection->Close();
    }
}

bool TWbemServer::Stop(std::chrono::milliseconds grace)
{
    if (!fWorkers) {
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fStopping = true;
    }
    // Posted to the strand, where OnAccept may be using the acceptor at this moment.
    net::post(fAcceptor.get_executor(), [this]() {
        boost::system::error_code ignored;
        fAcceptor.close(ignored);
        fAcceptRetry.cancel();
    });
    CloseConnections();
    {
        // A worker writing to a closed connection gets an error at its next
        // piece, so the operations end soon after.
        std::unique_lock<std::mutex> lock(fMutex);
        // The I/O threads must still run here, as a worker inside a session's Send waits for them
        // to write.
        if (!fOperationsDone.wait_for(lock, grace, [this]() { return fOperations == 0; })) {
            return false;
        }
    }
    fWork.reset();
    // Handlers still queued are not run; they go when the context is destroyed.
    fIoContext.stop();
    for (std::thread& thread : fIoThreads) {
        thread.join();
    }
    fIoThreads.clear();
    fWorkers->join();
    fWorkers.reset();
    return true;
}

} // namespace NQOVKSV20
