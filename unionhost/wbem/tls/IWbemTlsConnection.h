#pragma once

#include <string>

#include <boost/asio/buffer.hpp>

#include "unionhost/wbem/tls/TWbemTlsCompletion.h"

namespace NQOVKSV20 {

// The server side of one TLS connection over a TCP stream, made by the TLS
// module (IWbemTlsContext). Its operations run on the stream's executor and
// complete through it, one read and one write at most at a time, as on any
// stream. Errors come back as Asio's: a peer that closes without saying so
// is end of file. The TCP stream outlives the connection.
class IWbemTlsConnection {
public:
    virtual ~IWbemTlsConnection();

    virtual void AsyncHandshake(TWbemTlsCompletion completion) = 0;
    virtual void AsyncReadSome(boost::asio::mutable_buffer buffer, TWbemTlsCompletion completion) = 0;
    virtual void AsyncWriteSome(boost::asio::const_buffer buffer, TWbemTlsCompletion completion) = 0;
    // Sends the close notification.
    virtual void AsyncShutdown(TWbemTlsCompletion completion) = 0;
    // The protocol agreed ("TLSv1.3"), for a log line.
    virtual std::string GetProtocol() const = 0;
};

} // namespace NQOVKSV20
