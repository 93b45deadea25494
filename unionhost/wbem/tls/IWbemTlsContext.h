#pragma once

#include <memory>

#include <boost/beast/core/tcp_stream.hpp>

namespace NQOVKSV20 {

class IWbemTlsConnection;

// The TLS server set-up of serve, made once by the TLS module
// (TWbemTlsModule::Load) from the certificate, key and client CA files:
// TLS 1.2 and 1.3 only, no renegotiation, no compression. Shared by every
// connection's thread.
class IWbemTlsContext {
public:
    virtual ~IWbemTlsContext();

    // A connection over stream, which the caller keeps until the connection
    // is gone.
    virtual std::unique_ptr<IWbemTlsConnection> Connect(boost::beast::tcp_stream& stream) = 0;
};

} // namespace NQOVKSV20
