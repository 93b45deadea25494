#pragma once

#include <string>

namespace NQOVKSV20 {

// The files of serve's HTTPS: PEM, the certificate file holding the
// server's certificate first and then its chain, sent whole.
struct TWbemTlsSettings {
    std::string fCertificateFile;
    // Refused when group or others may read it.
    std::string fKeyFile;
    // When given, every client shows a certificate that these CAs signed.
    std::string fClientCaFile;
};

} // namespace NQOVKSV20
