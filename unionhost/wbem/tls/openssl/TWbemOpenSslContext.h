#pragma once

#include <memory>

#include <boost/asio/ssl/context.hpp>

#include "unionhost/wbem/tls/IWbemTlsContext.h"
#include "unionhost/wbem/tls/TWbemTlsSettings.h"

namespace NQOVKSV20 {

// IWbemTlsContext over OpenSSL, through Asio's SSL context.
class TWbemOpenSslContext : public IWbemTlsContext {
public:
    // TKSVException kRefused for a key file that group or others may read,
    // kIOError for a file that cannot be read or used, naming it and
    // OpenSSL's reason.
    explicit TWbemOpenSslContext(const TWbemTlsSettings& settings);

    std::unique_ptr<IWbemTlsConnection> Connect(boost::beast::tcp_stream& stream) override;

private:
    void UseCertificate(const std::string& path);
    void UseKey(const std::string& path);
    void RequireClientCertificates(const std::string& caPath);

    boost::asio::ssl::context fContext;
};

} // namespace NQOVKSV20
