#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "unionhost/format/TOutputBuffer.h"

namespace NQOVKSV20 {

// One HTTP answer as it is written: status and headers first, then the body
// into GetBody(). A body that fits in one piece goes out with its
// Content-Length; a longer one goes out chunked, piece by piece as it is
// written (to an HTTP/1.0 client: without length, the connection closed at
// its end). Send writes the bytes of one piece (head, body, tail) and
// returns when they are out; it throws when the connection is gone, and
// that ends the writing.
class TWbemHttpAnswer {
public:
    typedef std::function<void(const std::string& head, const std::string& body, const std::string& tail)> TSend;

    // storage: the body's buffer, reused from answer to answer.
    TWbemHttpAnswer(std::string& storage, std::size_t pieceBytes, bool chunked, TSend send);
    TWbemHttpAnswer(const TWbemHttpAnswer&) = delete;
    TWbemHttpAnswer& operator=(const TWbemHttpAnswer&) = delete;

    // Both only before the first piece went out.
    void SetStatus(int status) { fStatus = status; }
    void AddHeader(const std::string& name, const std::string& value);
    void SetKeepAlive(bool keepAlive) { fKeepAlive = keepAlive; }

    TOutputBuffer& GetBody() { return fBody; }
    // Sends what is left, with the end of a chunked body.
    void Finish();

    bool HasStarted() const { return fStarted; }
    // False once the answer ends with the connection.
    bool IsKeptAlive() const { return fKeepAlive; }
    int GetStatus() const { return fStatus; }

    // "HTTP/1.1 413 Payload Too Large\r\n".
    static std::string StatusLine(int status);

private:
    void SendPiece(const std::string& text);
    std::string Head(const std::string& framing) const;

    int fStatus = 200;
    std::string fHeaders;
    bool fKeepAlive = true;
    bool fChunked;
    bool fStarted = false;
    TSend fSend;
    TOutputBuffer fBody;
};

} // namespace NQOVKSV20
