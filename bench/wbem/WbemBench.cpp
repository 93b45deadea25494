// The WBEM front end over loopback on the example host: GetClass over HTTP
// against the union namespace's own GetClass in the same run, and a fixed
// load of GetClass and GetInstance requests from several connections.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/shared_ptr.hpp>

#include "host/TRootObject.h"
#include "unionhost/host/THost.h"
#include "unionhost/host/THostDescriptionReader.h"
#include "unionhost/host/TLogFilter.h"
#include "unionhost/wbem/TWbemFrontEnd.h"

namespace {

using namespace NQOVKSV20;

typedef std::chrono::steady_clock TClock;

const int kConnections = 4;
const int kRequestsPerConnection = 250;

std::string Envelope(const std::string& method, const std::string& parameter)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" "
           "PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"" +
           method +
           "\"><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"union\"/></LOCALNAMESPACEPATH>" +
           parameter + "</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>\n";
}

const std::string kGetClass =
    Envelope("GetClass", "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"EX_ComputerSystem\"/></IPARAMVALUE>");
const std::string kGetInstance = Envelope(
    "GetInstance", "<IPARAMVALUE NAME=\"InstanceName\"><INSTANCENAME CLASSNAME=\"EX_ComputerSystem\">"
                   "<KEYBINDING NAME=\"CreationClassName\"><KEYVALUE>EX_ComputerSystem</KEYVALUE></KEYBINDING>"
                   "<KEYBINDING NAME=\"Name\"><KEYVALUE>alpha</KEYVALUE></KEYBINDING></INSTANCENAME></IPARAMVALUE>");

// One host and its front end for the whole run, logging errors only.
class ExampleServer {
public:
    static ExampleServer& Get()
    {
        static ExampleServer server;
        return server;
    }
    ~ExampleServer() { fFrontEnd->Stop(); }

    THost& GetHost() { return *fHost; }
    int GetPort() const { return fPort; }

private:
    ExampleServer()
    {
        TRootObject::SetCoreLogger(boost::shared_ptr<ILogger>(new TLogFilter(std::cerr, ILogger::kError)));
        THost::TOptions options;
        options.fPluginPath = WBEM_PLUGINS;
        fHost.reset(new THost(THostDescriptionReader::Read(WBEM_EXAMPLES "/host.xml"), options));
        fFrontEnd.reset(new TWbemFrontEnd(*fHost));
        fPort = fFrontEnd->Bind();
        fFrontEnd->Start();
    }

    std::unique_ptr<THost> fHost;
    std::unique_ptr<TWbemFrontEnd> fFrontEnd;
    int fPort = 0;
};

// One keep-alive connection, one request at a time.
class Client {
public:
    explicit Client(int port) : fStream(fContext)
    {
        fStream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"),
                                                       static_cast<unsigned short>(port)));
        fStream.socket().set_option(boost::asio::ip::tcp::no_delay(true));
    }

    // False when the request got no proper answer.
    bool Send(const std::string& method, const std::string& body)
    {
        namespace http = boost::beast::http;
        http::request<http::string_body> request(http::verb::post, "/cimom", 11);
        request.set(http::field::host, "127.0.0.1");
        request.set(http::field::content_type, "application/xml; charset=\"utf-8\"");
        request.set("CIMOperation", "MethodCall");
        request.set("CIMMethod", method);
        request.set("CIMObject", "root%2Funion");
        request.body() = body;
        request.prepare_payload();
        boost::system::error_code error;
        http::write(fStream, request, error);
        http::response<http::string_body> response;
        if (!error) {
            http::read(fStream, fBuffer, response, error);
        }
        return !error && response.result_int() == 200 && response.body().find("<ERROR") == std::string::npos;
    }

private:
    boost::asio::io_context fContext;
    boost::beast::tcp_stream fStream;
    boost::beast::flat_buffer fBuffer;
};

double SecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double>(TClock::now() - start).count();
}

void BM_Wbem_GetClass_Reference(benchmark::State& state)
{
    const boost::shared_ptr<ICIMNamespace>& unionNamespace = ExampleServer::Get().GetHost().GetUnionNamespace();
    for (auto _ : state) {
        benchmark::DoNotOptimize(unionNamespace->GetClass("EX_ComputerSystem", TContextMap()));
    }
}

// ratio: a GetClass over HTTP (request, parse, lookup, CIM-XML, response)
// over the union namespace's GetClass alone, taken alternately in this run.
void BM_Wbem_GetClass(benchmark::State& state)
{
    ExampleServer& server = ExampleServer::Get();
    const boost::shared_ptr<ICIMNamespace>& unionNamespace = server.GetHost().GetUnionNamespace();
    Client client(server.GetPort());
    const int referenceCalls = 100;
    double overHttp = 0;
    double reference = 0;
    for (auto _ : state) {
        const TClock::time_point start = TClock::now();
        if (!client.Send("GetClass", kGetClass)) {
            state.SkipWithError("GetClass over HTTP failed");
            break;
        }
        overHttp += SecondsSince(start);
        state.PauseTiming();
        const TClock::time_point referenceStart = TClock::now();
        for (int i = 0; i < referenceCalls; ++i) {
            benchmark::DoNotOptimize(unionNamespace->GetClass("EX_ComputerSystem", TContextMap()));
        }
        reference += SecondsSince(referenceStart) / referenceCalls;
        state.ResumeTiming();
    }
    state.counters["ratio"] = reference > 0 ? overHttp / reference : 0;
}

// A fixed number of requests from several connections at once: requests per
// second over the whole load, and the median and 99th percentile latency.
void RunLoad(benchmark::State& state, const std::string& method, const std::string& body)
{
    const int port = ExampleServer::Get().GetPort();
    std::vector<double> latencies;
    double elapsed = 0;
    int failures = 0;
    for (auto _ : state) {
        std::vector<std::vector<double>> measured(kConnections);
        std::vector<int> failed(kConnections, 0);
        const TClock::time_point start = TClock::now();
        std::vector<std::thread> connections;
        for (int c = 0; c < kConnections; ++c) {
            connections.emplace_back([&measured, &failed, &method, &body, port, c]() {
                Client client(port);
                for (int r = 0; r < kRequestsPerConnection; ++r) {
                    const TClock::time_point sent = TClock::now();
                    failed[c] += client.Send(method, body) ? 0 : 1;
                    measured[c].push_back(SecondsSince(sent));
                }
            });
        }
        for (std::thread& connection : connections) {
            connection.join();
        }
        elapsed += SecondsSince(start);
        for (int c = 0; c < kConnections; ++c) {
            latencies.insert(latencies.end(), measured[c].begin(), measured[c].end());
            failures += failed[c];
        }
    }
    if (failures > 0) {
        state.SkipWithError("requests failed");
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&latencies](double share) {
        return latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(share * latencies.size()))];
    };
    state.counters["requests_per_second"] = static_cast<double>(latencies.size()) / elapsed;
    state.counters["p50_us"] = at(0.50) * 1e6;
    state.counters["p99_us"] = at(0.99) * 1e6;
    state.counters["connections"] = kConnections;
}

void BM_Wbem_Load_GetClass(benchmark::State& state)
{
    RunLoad(state, "GetClass", kGetClass);
}

void BM_Wbem_Load_GetInstance(benchmark::State& state)
{
    RunLoad(state, "GetInstance", kGetInstance);
}

BENCHMARK(BM_Wbem_GetClass_Reference);
BENCHMARK(BM_Wbem_GetClass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Wbem_Load_GetClass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Wbem_Load_GetInstance)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
