/*
 * Frames one HTTP answer without knowing its length beforehand. The body buffer calls SendPiece
 * when it is full, and Finish sends the rest. Whether a piece has already gone out decides the
 * framing: if none has, Finish can still state a Content-Length. The head leaves with the first
 * bytes sent, so status and headers must be set by then.
 */
#include "unionhost/wbem/TWbemHttpAnswer.h"

#include <cstdio>
#include <ostream>
#include <utility>

#include <boost/beast/http/status.hpp>

namespace NQOVKSV20 {

namespace {

const std::string kCrLf = "\r\n";
const std::string kLastChunk = "\r\n0\r\n\r\n";

std::string ChunkSize(std::size_t size)
{
    // Chunk sizes are hexadecimal: 4096 bytes give "1000\r\n". A 64-bit size needs at most 16
    // digits, so with line end and terminator it fits.
    char text[24];
    std::snprintf(text, sizeof text, "%zx\r\n", size);
    return text;
}

} // namespace

TWbemHttpAnswer::TWbemHttpAnswer(std::string& storage, std::size_t pieceBytes, bool chunked, TSend send)
    : fChunked(chunked), fSend(std::move(send)),
      fBody(storage, pieceBytes, [this](const std::string& text) { SendPiece(text); })
{
}

std::string TWbemHttpAnswer::StatusLine(int status)
{
    const boost::beast::string_view reason =
        boost::beast::http::obsolete_reason(boost::beast::http::int_to_status(static_cast<unsigned int>(status)));
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason.data(), reason.size()) + kCrLf;
}

void TWbemHttpAnswer::AddHeader(const std::string& name, const std::string& value)
{
    fHeaders += name + ": " + value + kCrLf;
}

std::string TWbemHttpAnswer::Head(const std::string& framing) const
{
    // The last line break is the blank line that separates the headers from the body.
    return StatusLine(fStatus) + fHeaders + framing + (fKeepAlive ? "" : "Connection: close\r\n") + kCrLf;
}

// A full buffer: the head with the first piece, then each further piece.
void TWbemHttpAnswer::SendPiece(const std::string& text)
{
    if (!fChunked) {
        if (!fStarted) {
            // Without chunks the end of the body is the end of the connection.
            fKeepAlive = false;
            fStarted = true;
            fSend(Head(std::string()), text, std::string());
        } else {
            fSend(std::string(), text, std::string());
        }
        return;
    }
    const std::string size = ChunkSize(text.size());
    if (!fStarted) {
        fStarted = true;
        fSend(Head("Transfer-Encoding: chunked\r\n") + size, text, kCrLf);
    } else {
        fSend(size, text, kCrLf);
    }
}

void TWbemHttpAnswer::Finish()
{
    const std::string& text = fBody.GetText();
    if (!fStarted) {
        fStarted = true;
        fSend(Head("Content-Length: " + std::to_string(text.size()) + kCrLf), text, std::string());
    } else if (!fChunked) {
        fSend(std::string(), text, std::string());
    } else if (text.empty()) {
        // An empty chunk would itself mean the end of the body, so only "0\r\n\r\n" is sent. The
        // leading line break of kLastChunk is cut off because SendPiece already closed the
        // previous chunk with one.
        fSend(std::string(), std::string(), kLastChunk.substr(2));
    } else {
        fSend(ChunkSize(text.size()), text, kLastChunk);
    }
    fBody.Discard();
}

} // namespace NQOVKSV20
