// The TLS module's one entry, which the program looks up by name after
// dlopen (TWbemTlsModule); everything else of it is reached through the
// interfaces it returns.
#include "unionhost/wbem/TWbemTlsModule.h"
#include "unionhost/wbem/tls/TWbemOpenSslContext.h"

namespace NQOVKSV20 {

IWbemTlsContext::~IWbemTlsContext() = default;

} // namespace NQOVKSV20

extern "C" NQOVKSV20::IWbemTlsContext* UnionhostMakeTlsContext(const NQOVKSV20::TWbemTlsSettings& settings)
{
    return new NQOVKSV20::TWbemOpenSslContext(settings);
}
