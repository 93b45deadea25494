/*
 * Builds one server-side TLS configuration from the settings and makes connections that share it.
 * The constructor does all the loading: protocol limits first, then certificate, key and, if
 * configured, the client CAs. Any step that throws ends construction, so Connect is only reachable
 * on a context whose certificate and key were accepted.
 */
#include "unionhost/wbem/tls/openssl/TWbemOpenSslContext.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <openssl/ssl.h>

#include "host/TKSVException.h"
#include "unionhost/wbem/tls/openssl/TWbemOpenSslConnection.h"

namespace NQOVKSV20 {

namespace {

[[noreturn]] void Fail(const std::string& what, const boost::system::error_code& error)
{
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError), what + ": " + error.message());
}

// A key with a passphrase would make OpenSSL ask on the terminal.
int NoPassphrase(char*, int, int, void*)
{
    // A length of 0 gives OpenSSL no passphrase, so loading an encrypted key fails and UseKey
    // reports it.
    return 0;
}

// OpenSSL names no reason for a file it cannot open.
void CheckReadable(const std::string& path, const std::string& what)
{
    // Opened only to probe, so that errno can supply the reason for the message.
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError),
                            "cannot read the " + what + " " + path + ": " + std::strerror(errno));
    }
    std::fclose(file);
}

std::string OctalMode(unsigned int mode)
{
    char text[8];
    // Masks off the file type bits: a regular file's st_mode of 0100640 gives "0640", which fits
    // the buffer with its terminator.
    std::snprintf(text, sizeof text, "%04o", mode & 07777);
    return text;
}

} // namespace

TWbemOpenSslContext::TWbemOpenSslContext(const TWbemTlsSettings& settings)
    : fContext(boost::asio::ssl::context::tls_server)
{
    SSL_CTX* context = fContext.native_handle();
    if (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError), "OpenSSL refuses TLS 1.2 as the least version");
    }
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
    // Must be set before UseKey, which is where OpenSSL may call it.
    SSL_CTX_set_default_passwd_cb(context, NoPassphrase);
    UseCertificate(settings.fCertificateFile);
    UseKey(settings.fKeyFile);
    // Without a CA file, clients are not asked for a certificate.
    if (!settings.fClientCaFile.empty()) {
        RequireClientCertificates(settings.fClientCaFile);
    }
}

void TWbemOpenSslContext::UseCertificate(const std::string& path)
{
    CheckReadable(path, "certificate file");
    boost::system::error_code error;
    fContext.use_certificate_chain_file(path, error);
    if (error) {
        Fail("cannot use the certificate file " + path, error);
    }
}

void TWbemOpenSslContext::UseKey(const std::string& path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError),
                            "cannot read the key file " + path + ": " + std::strerror(errno));
    }
    // Mode 0640 has the group read bit (040) and is refused; 0600 passes.
    if ((status.st_mode & (S_IRGRP | S_IROTH)) != 0) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kRefused),
                            "the key file " + path + " is readable by group or others (mode " +
                                OctalMode(status.st_mode) + "): chmod 600 it");
    }
    boost::system::error_code error;
    fContext.use_private_key_file(path, boost::asio::ssl::context::pem, error);
    if (error) {
        Fail("cannot use the key file " + path + " (the certificate's key, PEM, without a passphrase)", error);
    }
    // Compares the key with the certificate already loaded, so UseCertificate has to run first.
    if (SSL_CTX_check_private_key(fContext.native_handle()) != 1) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError),
                            "the key file " + path + " does not belong to the certificate");
    }
}

void TWbemOpenSslContext::RequireClientCertificates(const std::string& caPath)
{
    CheckReadable(caPath, "client CA file");
    boost::system::error_code error;
    fContext.load_verify_file(caPath, error);
    if (error) {
        Fail("cannot use the client CA file " + caPath, error);
    }
    // Tells clients which CAs to present a certificate of.
    STACK_OF(X509_NAME)* names = SSL_load_client_CA_file(caPath.c_str());
    if (names != nullptr) {
        // The context takes ownership of the list, so it must not be freed here.
        SSL_CTX_set_client_CA_list(fContext.native_handle(), names);
    }
    // With verify_peer alone, a client sending no certificate would still be let in; the second
    // flag makes its handshake fail.
    fContext.set_verify_mode(boost::asio::ssl::verify_peer | boost::asio::ssl::verify_fail_if_no_peer_cert);
}

std::unique_ptr<IWbemTlsConnection> TWbemOpenSslContext::Connect(boost::beast::tcp_stream& stream)
{
    return std::unique_ptr<IWbemTlsConnection>(new TWbemOpenSslConnection(fContext, stream));
}

} // namespace NQOVKSV20
