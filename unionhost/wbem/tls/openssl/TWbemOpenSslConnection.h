#pragma once

#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include "unionhost/wbem/tls/IWbemTlsConnection.h"

namespace NQOVKSV20 {

// IWbemTlsConnection over OpenSSL, through Asio's SSL stream on the
// program's TCP stream (whose deadline covers the TLS traffic too).
class TWbemOpenSslConnection : public IWbemTlsConnection {
public:
    TWbemOpenSslConnection(boost::asio::ssl::context& context, boost::beast::tcp_stream& stream);

    void AsyncHandshake(TWbemTlsCompletion completion) override;
    void AsyncReadSome(boost::asio::mutable_buffer buffer, TWbemTlsCompletion completion) override;
    void AsyncWriteSome(boost::asio::const_buffer buffer, TWbemTlsCompletion completion) override;
    void AsyncShutdown(TWbemTlsCompletion completion) override;
    std::string GetProtocol() const override;

private:
    boost::asio::ssl::stream<boost::beast::tcp_stream&> fStream;
};

} // namespace NQOVKSV20
