// The TLS module's one entry, which the program looks up by name after
// dlopen (TWbemTlsModule); everything else of it is reached through the
// interfaces it returns, whose type information the program holds (the
// module takes it from the program's exported symbols).
#include "unionhost/wbem/tls/TWbemTlsModule.h"
#include "unionhost/wbem/tls/openssl/TWbemOpenSslContext.h"

extern "C" NQOVKSV20::IWbemTlsContext* UnionhostMakeTlsContext(const NQOVKSV20::TWbemTlsSettings& settings)
{
    return new NQOVKSV20::TWbemOpenSslContext(settings);
}
