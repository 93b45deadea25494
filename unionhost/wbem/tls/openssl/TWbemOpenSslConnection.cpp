/*
 * Runs the server side of TLS over a TCP stream owned elsewhere, handing each operation to Asio
 * and passing its result to the caller's completion. The handshake has to finish before reads and
 * writes carry data, and shutdown comes last. Each handler sends its error code through the same
 * translation first, so callers meet a truncated stream as a plain end of file.
 */
#include "unionhost/wbem/tls/openssl/TWbemOpenSslConnection.h"

#include <boost/asio/ssl/error.hpp>

namespace NQOVKSV20 {

namespace {

// The program knows no SSL error codes (it maps no OpenSSL): a peer gone
// without a close notification is the end of its stream as over TCP.
boost::system::error_code Translate(const boost::system::error_code& error)
{
    if (error == boost::asio::ssl::error::stream_truncated) {
        return boost::asio::error::eof;
    }
    // Success and other errors pass through unchanged.
    return error;
}

} // namespace

TWbemOpenSslConnection::TWbemOpenSslConnection(boost::asio::ssl::context& context, boost::beast::tcp_stream& stream)
    : fStream(stream, context)
{
}

void TWbemOpenSslConnection::AsyncHandshake(TWbemTlsCompletion completion)
{
    // There is no byte count to report here, so the completion gets 0.
    fStream.async_handshake(boost::asio::ssl::stream_base::server,
                            [completion = std::move(completion)](const boost::system::error_code& error) mutable {
                                completion(Translate(error), 0);
                            });
}

void TWbemOpenSslConnection::AsyncReadSome(boost::asio::mutable_buffer buffer, TWbemTlsCompletion completion)
{
    // May deliver fewer bytes than the buffer holds; the buffer's memory must stay valid until the
    // completion runs.
    fStream.async_read_some(
        buffer, [completion = std::move(completion)](const boost::system::error_code& error, std::size_t size) mutable {
            completion(Translate(error), size);
        });
}

void TWbemOpenSslConnection::AsyncWriteSome(boost::asio::const_buffer buffer, TWbemTlsCompletion completion)
{
    fStream.async_write_some(
        buffer, [completion = std::move(completion)](const boost::system::error_code& error, std::size_t size) mutable {
            completion(Translate(error), size);
        });
}

void TWbemOpenSslConnection::AsyncShutdown(TWbemTlsCompletion completion)
{
    fStream.async_shutdown([completion = std::move(completion)](const boost::system::error_code& error) mutable {
        completion(Translate(error), 0);
    });
}

std::string TWbemOpenSslConnection::GetProtocol() const
{
    // native_handle() is not const, hence the cast; the call only reads the session.
    return SSL_get_version(const_cast<boost::asio::ssl::stream<boost::beast::tcp_stream&>&>(fStream).native_handle());
}

} // namespace NQOVKSV20
