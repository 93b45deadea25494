#pragma once

#include <memory>
#include <string>

#include "unionhost/wbem/tls/IWbemTlsContext.h"
#include "unionhost/wbem/tls/TWbemTlsSettings.h"

namespace NQOVKSV20 {

// The TLS side of the front end lives in a module of its own
// (libunionhost_tls.so beside the program's lib/), loaded only by a serve
// that is given a certificate: the host program otherwise maps no OpenSSL.
class TWbemTlsModule {
public:
    // The entry the module exports.
    typedef IWbemTlsContext* (*TMakeContext)(const TWbemTlsSettings& settings);
    static const char kEntry[];
    static const char kFileName[];

    // Loads the module (once a process; it stays) and makes a context of the
    // settings. TKSVException kIOError when the module cannot be loaded;
    // else what the context throws (see TWbemOpenSslContext).
    static std::unique_ptr<IWbemTlsContext> MakeContext(const TWbemTlsSettings& settings);

    // Where it is looked for first: ../lib/ beside the running program.
    static std::string BesideProgram();

private:
    static TMakeContext Load();
};

} // namespace NQOVKSV20
