// GetClass over HTTPS against the same over plain HTTP, from four
// keep-alive connections at once, each batch of HTTPS right after one of
// HTTP on the same host. Both servers run in this process; the certificate
// is made at start with the openssl command line. Where the DMTF sample is
// present its CIM_ComputerSystem (a real class) is asked for, else the
// example's EX_ComputerSystem.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/shared_ptr.hpp>

#include "bench/TPairedTiming.h"
#include "host/TRootObject.h"
#include "unionhost/host/THost.h"
#include "unionhost/host/THostDescriptionReader.h"
#include "unionhost/host/TLogFilter.h"
#include "unionhost/wbem/TWbemFrontEnd.h"
#include "unionhost/wbem/auth/TWbemBasicAuthenticator.h"
#include "unionhost/wbem/auth/TWbemPasswordHash.h"
#include "unionhost/wbem/tls/TWbemTlsModule.h"

namespace {

using namespace NQOVKSV20;
namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace http = boost::beast::http;

const int kConnections = 4;
const int kRequestsPerConnection = 200;
const int kRounds = 5;

struct TTarget {
    std::string fDescription;
    std::string fNamespace;
    std::string fClass;
};

TTarget Target()
{
    const std::string sample = WBEM_EXAMPLES "/cim-sample/host.xml";
    if (std::filesystem::exists(WBEM_SHARED_DIR "/cim-schema-sample/CIM_ComputerSystem.xml")) {
        return {sample, "root/cimv2", "CIM_ComputerSystem"};
    }
    return {WBEM_EXAMPLES "/host.xml", "root/union", "EX_ComputerSystem"};
}

std::string GetClassRequest(const TTarget& target)
{
    std::string path;
    std::string rest = target.fNamespace;
    for (std::string::size_type slash; (slash = rest.find('/')) != std::string::npos; rest.erase(0, slash + 1)) {
        path += "<NAMESPACE NAME=\"" + rest.substr(0, slash) + "\"/>";
    }
    path += "<NAMESPACE NAME=\"" + rest + "\"/>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" "
           "PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"GetClass\"><LOCALNAMESPACEPATH>" +
           path + "</LOCALNAMESPACEPATH><IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"" + target.fClass +
           "\"/></IPARAMVALUE></IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>\n";
}

// A key and a self-signed certificate for 127.0.0.1 in a fresh folder.
std::string MakeCertificate()
{
    char folder[] = "/tmp/wbem-tls-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        return std::string();
    }
    const std::string command = std::string("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
                                            "-nodes -days 1 -subj /CN=127.0.0.1 -keyout ") +
                                folder + "/key.pem -out " + folder + "/cert.pem >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        return std::string();
    }
    ::chmod((std::string(folder) + "/key.pem").c_str(), 0600);
    return folder;
}

// "Basic " and base64 of "bench:bench-password".
const char kAuthorization[] = "Basic YmVuY2g6YmVuY2gtcGFzc3dvcmQ=";

// One host served three times, over HTTP, over HTTPS, and over HTTPS with
// authentication (a yescrypt hash), for the whole run.
class Servers {
public:
    static Servers& Get()
    {
        static Servers servers;
        return servers;
    }
    ~Servers()
    {
        fUsers->Stop();
        fHttps->Stop();
        fHttp->Stop();
        std::filesystem::remove_all(fFolder);
    }

    const TTarget& GetTarget() const { return fTarget; }
    int GetHttpPort() const { return fHttpPort; }
    int GetHttpsPort() const { return fHttpsPort; }
    int GetUsersPort() const { return fUsersPort; }

private:
    Servers() : fTarget(Target()), fFolder(MakeCertificate())
    {
        TRootObject::SetCoreLogger(boost::shared_ptr<ILogger>(new TLogFilter(std::cerr, ILogger::kError)));
        THost::TOptions options;
        options.fPluginPath = WBEM_PLUGINS;
        fHost.reset(new THost(THostDescriptionReader::Read(fTarget.fDescription), options));
        fHttp.reset(new TWbemFrontEnd(*fHost));
        fHttpPort = fHttp->Bind();
        fHttp->Start();
        TWbemTlsSettings tls;
        tls.fCertificateFile = fFolder + "/cert.pem";
        tls.fKeyFile = fFolder + "/key.pem";
        const std::shared_ptr<IWbemTlsContext> context = TWbemTlsModule::MakeContext(tls);
        fHttps.reset(new TWbemFrontEnd(*fHost));
        fHttps->Secure(context, nullptr);
        fHttpsPort = fHttps->Bind();
        fHttps->Start();
        TWbemUsersFile users;
        users.Set("bench", TWbemPasswordHash::Make("bench-password"));
        fUsers.reset(new TWbemFrontEnd(*fHost));
        fUsers->Secure(context, std::make_shared<TWbemBasicAuthenticator>(users));
        fUsersPort = fUsers->Bind();
        fUsers->Start();
    }

    TTarget fTarget;
    std::string fFolder;
    std::unique_ptr<THost> fHost;
    std::unique_ptr<TWbemFrontEnd> fHttp;
    std::unique_ptr<TWbemFrontEnd> fHttps;
    std::unique_ptr<TWbemFrontEnd> fUsers;
    int fHttpPort = 0;
    int fHttpsPort = 0;
    int fUsersPort = 0;
};

// One keep-alive connection, plain or TLS (the certificate is not checked:
// the cost of checking is the client's).
template <class TStream> class Connection {
public:
    template <class... TContext> explicit Connection(int port, TContext&... context) : fStream(fIo, context...)
    {
        net::ip::tcp::socket& socket = Socket(fStream);
        socket.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
        socket.set_option(net::ip::tcp::no_delay(true));
        if constexpr (!std::is_same<TStream, net::ip::tcp::socket>::value) {
            fStream.handshake(ssl::stream_base::client);
        }
    }

    bool GetClass(const TTarget& target, const std::string& body, const char* authorization)
    {
        http::request<http::string_body> request(http::verb::post, "/cimom", 11);
        request.set(http::field::host, "127.0.0.1");
        request.set(http::field::content_type, "application/xml; charset=\"utf-8\"");
        request.set("CIMOperation", "MethodCall");
        request.set("CIMMethod", "GetClass");
        request.set("CIMObject", target.fNamespace);
        if (authorization != nullptr) {
            request.set(http::field::authorization, authorization);
        }
        request.body() = body;
        request.prepare_payload();
        boost::system::error_code error;
        http::write(fStream, request, error);
        http::response<http::string_body> response;
        if (!error) {
            http::read(fStream, fBuffer, response, error);
        }
        return !error && response.result_int() == 200 && response.body().find("<CLASS ") != std::string::npos;
    }

private:
    static net::ip::tcp::socket& Socket(net::ip::tcp::socket& socket) { return socket; }
    static net::ip::tcp::socket& Socket(ssl::stream<net::ip::tcp::socket>& stream) { return stream.next_layer(); }

    net::io_context fIo;
    TStream fStream;
    boost::beast::flat_buffer fBuffer;
};

typedef Connection<net::ip::tcp::socket> TPlain;
typedef Connection<ssl::stream<net::ip::tcp::socket>> TSecure;

// The seconds of kRequestsPerConnection GetClass on each of kConnections
// connections at once, opened before the clock starts; negative on failure.
template <class TConnection, class... TContext> double Batch(const char* authorization, int port, TContext&... context)
{
    const TTarget& target = Servers::Get().GetTarget();
    const std::string body = GetClassRequest(target);
    std::vector<std::unique_ptr<TConnection>> connections;
    for (int c = 0; c < kConnections; ++c) {
        connections.emplace_back(new TConnection(port, context...));
    }
    std::vector<int> failures(kConnections, 0);
    const double seconds = TPairedTiming::Seconds([&]() {
        std::vector<std::thread> threads;
        for (int c = 0; c < kConnections; ++c) {
            threads.emplace_back([&, c]() {
                for (int r = 0; r < kRequestsPerConnection; ++r) {
                    failures[c] += connections[c]->GetClass(target, body, authorization) ? 0 : 1;
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    });
    for (int failed : failures) {
        if (failed != 0) {
            return -1;
        }
    }
    return seconds;
}

const double kRequests = static_cast<double>(kConnections) * kRequestsPerConnection;

void BM_Wbem_GetClass4_Http_Reference(benchmark::State& state)
{
    const int port = Servers::Get().GetHttpPort();
    for (auto _ : state) {
        const double seconds = Batch<TPlain>(nullptr, port);
        if (seconds < 0) {
            state.SkipWithError("GetClass over HTTP failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["requests_per_second"] =
        benchmark::Counter(kRequests, benchmark::Counter::kIsIterationInvariantRate);
}

// ratio: the time of a batch over HTTPS (with a user's credentials on every
// request for argument 1) over that of the batch over HTTP just before it,
// the median of the rounds; requests per second of both.
void BM_Wbem_GetClass4_Https(benchmark::State& state)
{
    Servers& servers = Servers::Get();
    const bool users = state.range(0) != 0;
    ssl::context client(ssl::context::tls_client);
    client.set_verify_mode(ssl::verify_none);
    std::vector<double> ratios;
    double plain = 0;
    double secure = 0;
    for (auto _ : state) {
        double iteration = 0;
        for (int round = 0; round < kRounds; ++round) {
            const double plainSeconds = Batch<TPlain>(nullptr, servers.GetHttpPort());
            const double secureSeconds = users ? Batch<TSecure>(kAuthorization, servers.GetUsersPort(), client)
                                               : Batch<TSecure>(nullptr, servers.GetHttpsPort(), client);
            if (plainSeconds < 0 || secureSeconds < 0) {
                state.SkipWithError("GetClass failed");
                return;
            }
            ratios.push_back(secureSeconds / plainSeconds);
            plain += plainSeconds;
            secure += secureSeconds;
            iteration += secureSeconds;
        }
        state.SetIterationTime(iteration);
    }
    state.SetLabel("GetClass " + servers.GetTarget().fClass + (users ? ", authenticated" : ""));
    state.counters["ratio"] = TPairedTiming::Median(ratios);
    state.counters["https_requests_per_second"] = kRequests * static_cast<double>(ratios.size()) / secure;
    state.counters["http_requests_per_second"] = kRequests * static_cast<double>(ratios.size()) / plain;
    state.counters["connections"] = kConnections;
}

BENCHMARK(BM_Wbem_GetClass4_Http_Reference)->UseManualTime()->Unit(benchmark::kMillisecond);
// Argument 1: every request carries a user's credentials.
BENCHMARK(BM_Wbem_GetClass4_Https)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
