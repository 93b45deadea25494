/*
 * Carries one HTTP connection from its first byte to its close, for plain TCP and TLS alike. The
 * header is read, checked and authenticated, then the body is read, all in asynchronous steps on
 * the connection's strand. HandOver passes the request to a worker, where Work runs the handler
 * and Send gives each piece of the answer back to the strand and waits for it. AfterAnswer then
 * returns to AwaitRequest or ends through Linger. Pending steps hold a shared pointer to the
 * session, which keeps it alive between them. A step that fails writes a refusal and then closes,
 * or closes at once.
 */
#include "unionhost/wbem/TWbemSession.h"

#include <strings.h>

#include <future>
#include <mutex>

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include "host/ILogger.h"
#include "host/TKSVException.h"
#include "host/TRootObject.h"
#include "host/memory/TNoCase.h"
#include "unionhost/wbem/IWbemHttpHandler.h"
#include "unionhost/wbem/TWbemHttpAnswer.h"
#include "unionhost/wbem/TWbemServer.h"
#include "unionhost/wbem/auth/TWbemBasicAuthenticator.h"
#include "unionhost/wbem/auth/TWbemPasswordHash.h"
#include "unionhost/wbem/tls/TWbemTlsStream.h"

namespace NQOVKSV20 {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;

namespace {

const std::chrono::seconds kLinger(1);

// Tested with if constexpr, so the handshake and shutdown calls are not instantiated for a plain
// stream, which has neither.
template <class TStream> constexpr bool IsTls()
{
    return std::is_same<TStream, TWbemTlsStream>::value;
}

// Half-closes a plain TCP stream: the client reads the answer to its end.
void ShutdownSend(beast::tcp_stream& stream)
{
    boost::system::error_code ignored;
    stream.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
}

// The result has no port, so the failed attempts of all connections from one address are recorded
// under the same key.
std::string ClientAddress(beast::tcp_stream& stream)
{
    boost::system::error_code error;
    const net::ip::tcp::endpoint client = stream.socket().remote_endpoint(error);
    return error ? std::string("an unknown address") : client.address().to_string();
}

// Never a password, a hash or a header's value: only what the caller says.
void Log(ILogger::EKSVLogSeverity severity, const std::string& text)
{
    const boost::shared_ptr<ILogger> logger = TRootObject::GetCoreLogger();
    if (logger) {
        logger->Log(severity, text);
    }
}

std::string Trim(beast::string_view text)
{
    const std::string value(text.data(), text.size());
    const std::string::size_type first = value.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : value.substr(first, value.find_last_not_of(" \t") - first + 1);
}

// What a worker can write on a plain TCP stream at once, without waiting
// and without a trip through the connection's strand; the rest goes
// through the strand. A TLS stream always goes through its strand.
template <class TOther, class TBuffers> std::size_t WriteNow(TOther&, const TBuffers&)
{
    return 0;
}

template <class TBuffers> std::size_t WriteNow(beast::tcp_stream& stream, const TBuffers& buffers)
{
    boost::system::error_code error;
    const std::size_t written = stream.socket().write_some(buffers, error);
    return error ? 0 : written;
}

// The end of one operation handed to the workers, however it ends.
class TOperationCount {
public:
    // Pairs with a BeginOperation that returned true; the constructor itself counts nothing. The
    // destructor also runs when an exception leaves the scope, so a failed operation does not keep
    // Stop waiting.
    explicit TOperationCount(TWbemServer& server) : fServer(server) {}
    ~TOperationCount() { fServer.EndOperation(); }
    TOperationCount(const TOperationCount&) = delete;
    TOperationCount& operator=(const TOperationCount&) = delete;

private:
    TWbemServer& fServer;
};

} // namespace

template <class TStream>
TWbemSession<TStream>::TWbemSession(TStream&& stream, TWbemServer& server)
    : fStream(std::move(stream)), fServer(server), fClient(ClientAddress(beast::get_lowest_layer(fStream))),
      fDelay(fStream.get_executor())
{
}

template <class TStream> TWbemSession<TStream>::~TWbemSession()
{
    explicit_bzero(&fAccepted[0], fAccepted.size());
    fServer.Forget(this);
}

template <class TStream> void TWbemSession<TStream>::Start()
{
    boost::system::error_code ignored;
    // A worker's write returns at once with what the socket took.
    beast::get_lowest_layer(fStream).socket().non_blocking(true, ignored);
    // Registered before the stopping flag is read: a server that begins to stop either finds this
    // session in CloseConnections or is noticed in the posted step.
    fServer.Register(this->shared_from_this());
    net::post(fStream.get_executor(), [self = this->shared_from_this()]() {
        if (self->fServer.IsStopping()) {
            self->CloseNow();
            return;
        }
        self->Open([self]() { self->AwaitRequest(); });
    });
}

// Runs next once the stream can carry HTTP: at once on plain TCP, after the handshake on TLS.
// Refusals take this way too, since a TLS client cannot read an answer sent before the handshake.
template <class TStream> template <class TNext> void TWbemSession<TStream>::Open(TNext next)
{
    if constexpr (IsTls<TStream>()) {
        // Without a deadline a client that connects and stays silent would hold the connection
        // during the handshake.
        beast::get_lowest_layer(fStream).expires_after(fServer.GetOptions().fRequestTimeout);
        fStream.async_handshake(
            [self = this->shared_from_this(), next = std::move(next)](const boost::system::error_code& error) mutable {
                if (error) {
                    Log(ILogger::kDebug, "TLS handshake with " + self->fClient + " failed: " + error.message());
                    self->CloseNow();
                    return;
                }
                next();
            });
    } else {
        next();
    }
}

// Answers without reading a request. The session registers here too, so that a stopping server can
// close it.
template <class TStream> void TWbemSession<TStream>::Refuse(int status, const std::string& text)
{
    fServer.Register(this->shared_from_this());
    net::post(fStream.get_executor(), [self = this->shared_from_this(), status, text]() {
        self->Open([self, status, text]() { self->WriteRefusal(status, text, std::string()); });
    });
}

template <class TStream> void TWbemSession<TStream>::Close()
{
    // The server calls Close from the thread that runs Stop, while the stream is used on the
    // strand, so the closing is posted there.
    net::post(fStream.get_executor(), [self = this->shared_from_this()]() { self->CloseNow(); });
}

template <class TStream> void TWbemSession<TStream>::CloseNow()
{
    fDelay.cancel();
    // A stopping server closes while a worker may be writing directly.
    const std::lock_guard<std::mutex> lock(fSocketMutex);
    beast::get_lowest_layer(fStream).close();
}

// Waiting for a request costs the idle limit; the request, once begun, has
// its own deadline. A pipelined request is in the buffer already.
template <class TStream> void TWbemSession<TStream>::AwaitRequest()
{
    // Bytes read past the end of the last request stay in fBuffer, so it must not be cleared
    // between requests.
    if (fBuffer.size() > 0) {
        ReadHeader();
        return;
    }
    beast::get_lowest_layer(fStream).expires_after(fServer.GetOptions().fIdleTimeout);
    fStream.async_read_some(fBuffer.prepare(8192),
                            [self = this->shared_from_this()](const boost::system::error_code& error,
                                                              std::size_t size) { self->OnFirstBytes(error, size); });
}

template <class TStream>
void TWbemSession<TStream>::OnFirstBytes(const boost::system::error_code& error, std::size_t size)
{
    if (error) {
        // Idle too long, gone, or closed by a stopping server: nothing to answer.
        CloseNow();
        return;
    }
    fBuffer.commit(size);
    ReadHeader();
}

template <class TStream> void TWbemSession<TStream>::ReadHeader()
{
    const TWbemServerOptions& options = fServer.GetOptions();
    fParser.emplace();
    // The limit is a 32-bit value: without the min, 4294967296 would be cut to 0.
    fParser->header_limit(static_cast<std::uint32_t>(std::min<std::size_t>(options.fMaxHeaderBytes, UINT32_MAX)));
    // Counted after transfer decoding, as the chunks arrive.
    fParser->body_limit(options.fMaxBodyBytes);
    // One deadline for header, credentials and body: the steps on the way to OnBody do not renew
    // it.
    beast::get_lowest_layer(fStream).expires_after(options.fRequestTimeout);
    http::async_read_header(fStream, fBuffer, *fParser,
                            [self = this->shared_from_this()](const boost::system::error_code& error, std::size_t) {
                                self->OnHeader(error);
                            });
}

template <class TStream> void TWbemSession<TStream>::OnHeader(const boost::system::error_code& error)
{
    if (error) {
        RefuseReadError(error);
        return;
    }
    std::string extraHeader;
    // Judged before the credentials and the body, so a request for another path or method is
    // refused without the cost of either.
    const int refusal = Check(extraHeader);
    if (refusal != 0) {
        WriteRefusal(refusal, "", extraHeader);
        return;
    }
    Authenticate();
}

// There are three ways on. Without an authenticator the request is admitted at once; a header
// equal to the last one accepted on this connection is admitted without another check; anything
// else goes to CheckCredentials, after whatever delay the failures recorded for this address call
// for.
template <class TStream> void TWbemSession<TStream>::Authenticate()
{
    if (fServer.GetAuthenticator() == nullptr) {
        Admit();
        return;
    }
    std::string authorization(fParser->get()[http::field::authorization]);
    // An empty fAccepted means that nothing was accepted yet. Without the first test a request
    // with no Authorization header could compare equal to it.
    if (!fAccepted.empty() && TWbemPasswordHash::EqualInConstantTime(authorization, fAccepted)) {
        Admit();
        return;
    }
    const std::chrono::seconds delay = fServer.GetFailedAttempts().Delay(fClient, TWbemFailedAttempts::TClock::now());
    if (delay.count() == 0) {
        CheckCredentials(authorization);
        return;
    }
    // The wait is a timer on the strand, so a client being slowed down holds neither a worker nor
    // an I/O thread.
    fDelay.expires_after(delay);
    fDelay.async_wait([self = this->shared_from_this(),
                       authorization = std::move(authorization)](const boost::system::error_code& error) {
        if (error) {
            self->CloseNow();
        } else {
            self->CheckCredentials(authorization);
        }
    });
}

template <class TStream> void TWbemSession<TStream>::CheckCredentials(const std::string& authorization)
{
    // Counted like a request's operation, so Stop waits for a check in progress. Once stopping,
    // the connection closes without an answer.
    if (!fServer.BeginOperation()) {
        CloseNow();
        return;
    }
    net::post(fServer.GetWorkers(), [self = this->shared_from_this(), authorization]() {
        TWbemBasicAuthenticator::TResult result;
        {
            const TOperationCount counted(self->fServer);
            result = self->fServer.GetAuthenticator()->Check(authorization);
        }
        net::post(self->fStream.get_executor(), [self, authorization, result]() {
            self->OnCredentials(authorization, result.fAccepted, result.fPresented, result.fUser, result.fReason);
        });
    });
}

template <class TStream>
void TWbemSession<TStream>::OnCredentials(const std::string& authorization, bool accepted, bool presented,
                                          const std::string& user, const std::string& reason)
{
    TWbemFailedAttempts& attempts = fServer.GetFailedAttempts();
    // Wiped before the assignment, which may free or reuse the storage. After a refusal fAccepted
    // stays empty.
    explicit_bzero(&fAccepted[0], fAccepted.size());
    fAccepted = accepted ? authorization : std::string();
    if (accepted) {
        attempts.RecordSuccess(fClient);
        Log(ILogger::kDebug, "user " + user + " from " + fClient + " authenticated");
        Admit();
        return;
    }
    // Clients commonly send a first request without credentials to learn that some are needed, so
    // that is not recorded as a failure; only credentials presented and refused are.
    if (presented) {
        attempts.RecordFailure(fClient, TWbemFailedAttempts::TClock::now());
        Log(ILogger::kNotice, "authentication from " + fClient + " refused: " + reason +
                                  (user.empty() ? std::string() : " for user " + user));
    } else {
        Log(ILogger::kDebug, "a request from " + fClient + " without credentials");
    }
    WriteRefusal(401, "authentication required",
                 std::string("WWW-Authenticate: ") + TWbemBasicAuthenticator::kChallenge + "\r\n");
}

template <class TStream> void TWbemSession<TStream>::Admit()
{
    const http::request<http::string_body>& request = fParser->get();
    // Such a client holds its body back until told to go on. It is told only here, once the header
    // has passed Check and the credentials are accepted.
    if (TNoCase::Equal(Trim(request[http::field::expect]), "100-continue")) {
        // Kept in a member because async_write needs the bytes until it completes, when a local
        // would be gone.
        fRefusal = "HTTP/1.1 100 Continue\r\n\r\n";
        net::async_write(fStream, net::buffer(fRefusal),
                         [self = this->shared_from_this()](const boost::system::error_code& written, std::size_t) {
                             if (written) {
                                 self->CloseNow();
                             } else {
                                 self->ReadBody();
                             }
                         });
        return;
    }
    ReadBody();
}

template <class TStream> void TWbemSession<TStream>::ReadBody()
{
    http::async_read(fStream, fBuffer, *fParser,
                     [self = this->shared_from_this()](const boost::system::error_code& error, std::size_t) {
                         self->OnBody(error);
                     });
}

// Returns the status to refuse with, or 0 to go on. The order decides between them: a GET of
// another path gets 404, a GET of /cimom gets 405 with the Allow header that this status calls
// for.
template <class TStream> int TWbemSession<TStream>::Check(std::string& extraHeader) const
{
    const http::request<http::string_body>& request = fParser->get();
    const beast::string_view target = request.target();
    const beast::string_view path = target.substr(0, target.find('?'));
    if (path != "/cimom") {
        return 404;
    }
    // Beast has no verb for M-POST, so the text is compared, ahead of the test that would answer
    // 405.
    if (request.method_string() == "M-POST") {
        return 501;
    }
    if (request.method() != http::verb::post) {
        extraHeader = "Allow: POST\r\n";
        return 405;
    }
    const http::fields::const_iterator encoding = request.find(http::field::content_encoding);
    if (encoding != request.end() && !TNoCase::Equal(Trim(encoding->value()), "identity")) {
        return 415;
    }
    return 0;
}

template <class TStream> void TWbemSession<TStream>::RefuseReadError(const boost::system::error_code& error)
{
    if (error == http::error::header_limit) {
        WriteRefusal(431, "the request's header is larger than its limit", std::string());
    } else if (error == http::error::body_limit) {
        // The remaining errors of the HTTP category are parse errors and get 400. end_of_stream
        // and partial_message belong to it too but mean that the client left, so they are
        // excepted; both limits are in it as well and must be tested first.
        WriteRefusal(413, "the request's body is larger than its limit", std::string());
    } else if (error.category() == http::make_error_code(http::error::end_of_stream).category() &&
               error != http::error::end_of_stream && error != http::error::partial_message) {
        WriteRefusal(400, "malformed HTTP request: " + error.message(), std::string());
    } else {
        // Gone, or too slow: the deadline closed the connection already.
        CloseNow();
    }
}

template <class TStream> void TWbemSession<TStream>::OnBody(const boost::system::error_code& error)
{
    if (error) {
        RefuseReadError(error);
        return;
    }
    http::request<http::string_body>& request = fParser->get();
    fRequest.fHeaders.clear();
    for (const http::fields::value_type& field : request) {
        fRequest.fHeaders.emplace(std::string(field.name_string()), std::string(field.value()));
    }
    fRequest.fBody = std::move(request.body());
    const beast::string_view host = request[http::field::host];
    fRequest.fHost = host.empty() ? fServer.GetAddress() + ":" + std::to_string(fServer.GetPort())
                                  : std::string(host.data(), host.size());
    // Beast gives the version as major times ten plus minor: 11 for HTTP/1.1, 10 for HTTP/1.0,
    // whose clients do not know chunked answers.
    fHttp11 = request.version() >= 11;
    fClientKeepAlive = request.keep_alive();
    HandOver();
}

// After the post the strand starts no further read until AfterAnswer, so the worker has fRequest
// to itself.
template <class TStream> void TWbemSession<TStream>::HandOver()
{
    if (!fServer.BeginOperation()) {
        CloseNow();
        return;
    }
    net::post(fServer.GetWorkers(), [self = this->shared_from_this()]() { self->Work(); });
}

template <class TStream> void TWbemSession<TStream>::Work()
{
    // Declared first and so destroyed last: the operation counts as running until the answer is
    // out and AfterAnswer is posted.
    const TOperationCount counted(fServer);
    // Each worker's answers go through one buffer of a bounded size.
    thread_local std::string storage;
    const TWbemServerOptions& options = fServer.GetOptions();
    // fAnswered grows only in AfterAnswer, hence the + 1: with a limit of 3, the third request
    // finds 2, and 2 + 1 >= 3 makes it the last.
    const bool lastAllowed =
        options.fMaxRequestsPerConnection != 0 && fAnswered + 1 >= options.fMaxRequestsPerConnection;
    bool keepAlive = false;
    {
        TWbemHttpAnswer answer(storage, options.fChunkBytes, fHttp11,
                               [this](const std::string& head, const std::string& body, const std::string& tail) {
                                   Send(head, body, tail);
                               });
        answer.SetKeepAlive(fClientKeepAlive && !lastAllowed && !fServer.IsStopping());
        try {
            fServer.GetHandler().Answer(fRequest, answer);
            answer.Finish();
            keepAlive = answer.IsKeptAlive();
        } catch (const std::exception&) {
            // Once part of an answer is out, a 500 would land in the middle of it. keepAlive is
            // still false, so the connection just ends.
            if (!answer.HasStarted()) {
                SendFailure(storage, fHttp11);
            }
        }
    }
    fRequest.fBody.clear();
    net::post(fStream.get_executor(), [self = this->shared_from_this(), keepAlive]() { self->AfterAnswer(keepAlive); });
}

template <class TStream> void TWbemSession<TStream>::SendFailure(std::string& storage, bool chunked)
{
    // Called from Work's catch clause, where an exception would leave Work before AfterAnswer is
    // posted.
    try {
        TWbemHttpAnswer failure(storage, fServer.GetOptions().fChunkBytes, chunked,
                                [this](const std::string& head, const std::string& body, const std::string& tail) {
                                    Send(head, body, tail);
                                });
        failure.SetStatus(500);
        failure.SetKeepAlive(false);
        failure.AddHeader("Content-Type", "text/plain; charset=utf-8");
        failure.GetBody().Append("the server failed to answer\n");
        failure.Finish();
    } catch (const std::exception&) {
        // The connection is gone as well; it is closed after this.
    }
}

// On a worker: what the socket does not take at once goes out on the
// connection's strand, and the worker waits for it, so that its buffer can
// take the next piece.
template <class TStream>
void TWbemSession<TStream>::Send(const std::string& head, const std::string& body, const std::string& tail)
{
    // Must not run on the strand itself: it would block the very strand that has to do the write.
    std::promise<boost::system::error_code> written;
    std::future<boost::system::error_code> done = written.get_future();
    const std::array<net::const_buffer, 3> pieces = {net::buffer(head), net::buffer(body), net::buffer(tail)};
    // The lambda refers to locals and to the caller's strings; they stay valid because done.get
    // blocks until the write has completed.
    net::post(fStream.get_executor(), [this, &pieces, &written]() {
        // Renewed for each call, so a long answer may take longer than the limit in all, but a
        // single piece may not.
        beast::get_lowest_layer(fStream).expires_after(fServer.GetOptions().fWriteTimeout);
        net::async_write(fStream, pieces,
                         [&written](const boost::system::error_code& error, std::size_t) { written.set_value(error); });
    });
    const boost::system::error_code error = done.get();
    if (error) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError),
                            "the client's connection ended: " + error.message());
    }
}

template <class TStream> void TWbemSession<TStream>::AfterAnswer(bool keepAlive)
{
    ++fAnswered;
    // The server may have begun to stop after the answer promised to keep the connection, so the
    // flag is read again.
    if (!keepAlive || fServer.IsStopping()) {
        Linger();
        return;
    }
    AwaitRequest();
}

template <class TStream>
void TWbemSession<TStream>::WriteRefusal(int status, const std::string& text, const std::string& extraHeader)
{
    // Without a text the reason phrase serves as the body: 13 is the length of "HTTP/1.1 404 "
    // with its last space.
    const std::string body = text.empty() ? TWbemHttpAnswer::StatusLine(status).substr(13) : text + "\r\n";
    fRefusal = TWbemHttpAnswer::StatusLine(status) +
               "Content-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + extraHeader + "\r\n" + body;
    beast::get_lowest_layer(fStream).expires_after(fServer.GetOptions().fWriteTimeout);
    net::async_write(fStream, net::buffer(fRefusal),
                     [self = this->shared_from_this()](const boost::system::error_code& error, std::size_t) {
                         if (error) {
                             self->CloseNow();
                         } else {
                             self->Linger();
                         }
                     });
}

// A client still sending when the connection closes would get a reset and
// might lose the answer; what it sends meanwhile is read and dropped.
template <class TStream> void TWbemSession<TStream>::Linger()
{
    // Set once and not renewed by Discard, so a client that keeps sending is cut off after one
    // second.
    beast::get_lowest_layer(fStream).expires_after(kLinger);
    if constexpr (IsTls<TStream>()) {
        // The close notification, and the client's in return.
        fStream.async_shutdown(
            [self = this->shared_from_this()](const boost::system::error_code&) { self->CloseNow(); });
    } else {
        ShutdownSend(fStream);
        Discard();
    }
}

// Repeats until the client closes or the deadline passes, both of which arrive as an error. Each
// read overwrites the last one's bytes.
template <class TStream> void TWbemSession<TStream>::Discard()
{
    fStream.async_read_some(net::buffer(fDiscarded),
                            [self = this->shared_from_this()](const boost::system::error_code& error, std::size_t) {
                                if (error) {
                                    self->CloseNow();
                                } else {
                                    self->Discard();
                                }
                            });
}

// The members are defined in this file, so the two stream types that TWbemServer uses are
// instantiated here; another one would need its own line.
template class TWbemSession<beast::tcp_stream>;
template class TWbemSession<TWbemTlsStream>;

} // namespace NQOVKSV20
