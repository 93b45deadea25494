#pragma once

#include <memory>
#include <string>

#include "tests/support/RecordingLogger.h"
#include "unionhost/host/THost.h"
#include "unionhost/host/THostDescriptionReader.h"
#include "unionhost/wbem/TWbemFrontEnd.h"
#include "unionhost/wbem/TWbemServerOptions.h"
#include "unionhost/wbem/auth/TWbemBasicAuthenticator.h"

namespace NQOVKSV20 {
namespace test {

// The example host served on loopback with the options given (the port a
// free one), with authentication when given an authenticator, its log lines
// kept off standard error.
class ServedExample {
public:
    explicit ServedExample(TWbemServerOptions options,
                           std::shared_ptr<const TWbemBasicAuthenticator> authenticator = nullptr)
        : fLogger(new ScopedRecordingLogger())
    {
        THost::TOptions hostOptions;
        hostOptions.fPluginPath = WBEM_PLUGINS;
        fHost.reset(new THost(THostDescriptionReader::Read(WBEM_EXAMPLES "/host.xml"), hostOptions));
        options.fAddress = "127.0.0.1";
        options.fPort = 0;
        fFrontEnd.reset(new TWbemFrontEnd(*fHost, options));
        fFrontEnd->Secure(nullptr, authenticator);
        fPort = fFrontEnd->Bind();
        fFrontEnd->Start();
    }
    ~ServedExample() { fFrontEnd->Stop(); }
    ServedExample(const ServedExample&) = delete;
    ServedExample& operator=(const ServedExample&) = delete;

    int GetPort() const { return fPort; }
    TWbemFrontEnd& GetFrontEnd() { return *fFrontEnd; }

private:
    std::unique_ptr<ScopedRecordingLogger> fLogger;
    std::unique_ptr<THost> fHost;
    std::unique_ptr<TWbemFrontEnd> fFrontEnd;
    int fPort = 0;
};

} // namespace test
} // namespace NQOVKSV20
