#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "unionhost/wbem/IWbemConnection.h"
#include "unionhost/wbem/TWbemHttpRequest.h"

namespace NQOVKSV20 {

class TWbemServer;

// One client connection, driven by its own chain of asynchronous reads and
// writes on its strand, so that an idle or slow client holds no thread:
// wait for a request (idle limit), read its header and then its body (one
// deadline for both), refuse what is no operation request, hand the rest to
// a worker, and read the next request only once the answer is out, so that
// pipelined requests are answered in order. A refusal closes the
// connection after its answer.
//
// TStream is a boost::beast::tcp_stream or a TLS stream over one
// (TWbemTlsStream); what differs between them is the handshake, which
// counts against the request deadline, a worker's direct write (WriteNow,
// plain TCP only) and the end of a connection.
//
// With authentication, each request's credentials are checked from its
// header alone, before its body is read: on a worker (a password hash
// takes milliseconds), after a delay on a timer when its address failed
// before (TWbemFailedAttempts), so that a slowed client holds no thread.
// A request with the very header accepted before on the same connection
// goes on at once.
template <class TStream>
class TWbemSession : public IWbemConnection, public std::enable_shared_from_this<TWbemSession<TStream>> {
public:
    TWbemSession(TStream&& stream, TWbemServer& server);
    ~TWbemSession() override;

    // Serves requests until the client leaves, a limit is hit or Close.
    void Start();
    // Answers status (503 for too many connections) and closes.
    void Refuse(int status, const std::string& text);
    void Close() override;

private:
    typedef boost::beast::http::request_parser<boost::beast::http::string_body> TParser;

    // The TLS handshake, then next; plain TCP goes to next at once.
    template <class TNext> void Open(TNext next);
    void Authenticate();
    void CheckCredentials(const std::string& authorization);
    void OnCredentials(const std::string& authorization, bool accepted, bool presented, const std::string& user,
                       const std::string& reason);
    // Past the checks: the body is read.
    void Admit();

    void AwaitRequest();
    void OnFirstBytes(const boost::system::error_code& error, std::size_t size);
    void ReadHeader();
    void OnHeader(const boost::system::error_code& error);
    void ReadBody();
    void OnBody(const boost::system::error_code& error);
    // The status a request is refused with after its header, or 0.
    int Check(std::string& extraHeader) const;
    void RefuseReadError(const boost::system::error_code& error);
    void HandOver();
    // On a worker: the answer, each piece sent by Send.
    void Work();
    void Send(const std::string& head, const std::string& body, const std::string& tail);
    void SendFailure(std::string& storage, bool chunked);
    void AfterAnswer(bool keepAlive);
    // Writes a refusal, then lingers so that the client can read it.
    void WriteRefusal(int status, const std::string& text, const std::string& extraHeader);
    void Linger();
    void Discard();
    void CloseNow();

    TStream fStream;
    TWbemServer& fServer;
    // The client's address, for the failed attempts and the log.
    std::string fClient;
    boost::asio::steady_timer fDelay;
    // The Authorization header last accepted on this connection: the same
    // one again is taken without a check.
    std::string fAccepted;
    boost::beast::flat_buffer fBuffer;
    std::optional<TParser> fParser;
    TWbemHttpRequest fRequest;
    bool fHttp11 = true;
    bool fClientKeepAlive = true;
    std::size_t fAnswered = 0;
    std::string fRefusal;
    std::array<char, 4096> fDiscarded;
    // Held by a worker writing on the socket directly and by CloseNow.
    std::mutex fSocketMutex;
};

} // namespace NQOVKSV20
