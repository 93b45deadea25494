// The WBEM front end over loopback on real classes: GetClass of
// CIM_ComputerSystem (the real DMTF sample where present), and
// EnumerateClassNames and EnumerateClasses deep from the root over a schema
// of the full DMTF schema's size, at 1, 4, 16 and 64 connections. The
// reference in the same run: a server on the same HTTP stack that answers
// every request with the same bytes, prepared in advance (the floor of this
// machine for that answer). Each benchmark alternates rounds of the two and
// reports the median ratio = floor's requests/s over the server's (the
// server's time per request over the floor's); resident_mib is the
// process's resident size after the run, the floor's prepared answer in it,
// loaded_mib the size once the schema is loaded, kept_mib what the answer
// cache holds.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/shared_ptr.hpp>

#include "bench/TPairedTiming.h"
#include "bench/loader/TSyntheticSchema.h"
#include "bench/wbem/TLoadGenerator.h"
#include "host/TNamespacePopulator.h"
#include "host/TRootObject.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "namespace/TUnionNamespace.h"
#include "unionhost/host/TLogFilter.h"
#include "unionhost/wbem/IWbemHttpHandler.h"
#include "unionhost/wbem/TWbemHttpAnswer.h"
#include "unionhost/wbem/TWbemHttpRequest.h"
#include "unionhost/wbem/TWbemOperationDispatcher.h"
#include "unionhost/wbem/TWbemRequestHandler.h"
#include "unionhost/wbem/TWbemServer.h"

namespace {

using namespace NQOVKSV20;

// Body spells this name as two NAMESPACE elements, and kHeaders and Prepare write it as
// root%2Fcimv2, so a change has to be made in all of these places.
const char kUnionName[] = "root/cimv2";
const std::string kSampleDir = WBEM_SHARED_DIR "/cim-schema-sample";

bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

std::vector<std::string> ListedFiles(const std::string& list)
{
    std::ifstream in(list);
    std::vector<std::string> files;
    std::string line;
    while (std::getline(in, line)) {
        const std::string::size_type start = line.find("name=\"");
        if (start != std::string::npos) {
            files.push_back(line.substr(start + 6, line.find('"', start + 6) - start - 6));
        }
    }
    return files;
}

// The fallback is for an unset variable only; a value that does not start with a number is read as
// 0.
unsigned int EnvironmentNumber(const char* name, unsigned int fallback)
{
    const char* value = std::getenv(name);
    return value == nullptr ? fallback : static_cast<unsigned int>(std::strtoul(value, nullptr, 10));
}

// Linux gives VmRSS in kB, and stod skips the blanks before the number and stops at the unit, so
// 204800 kB comes out as 200. Without that line or file the result is 0.
double ResidentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0) {
            return std::stod(line.substr(6)) / 1024;
        }
    }
    return 0;
}

// Both arguments are put into the XML unchanged, so parameters has to be well-formed markup
// already, with any special characters escaped.
std::string Body(const std::string& method, const std::string& parameters)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" "
           "PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"" +
           method +
           "\"><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"cimv2\"/></LOCALNAMESPACEPATH>" +
           parameters + "</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>\n";
}

// Holds just the headers that are the same for every operation; Prepare adds CIMMethod and
// Content-Length. There is no Connection header, as HTTP/1.1 keeps the connection open by default
// and the load generator relies on that.
const std::string kHeaders = "Host: 127.0.0.1\r\nContent-Type: application/xml; charset=\"utf-8\"\r\n"
                             "CIMOperation: MethodCall\r\nCIMObject: root%2Fcimv2\r\n";

// The floor: every request answered with the bytes of one prepared answer.
class TFixedAnswerHandler : public IWbemHttpHandler {
public:
    // The pointer is changed without a lock and Answer uses it unchecked, so this has to be called
    // before the first request and between load runs, as RunPaired does.
    void Prepare(const std::shared_ptr<const std::string>& body) { fBody = body; }
    // The request is ignored and the status left as the answer object has it; ReadAnswer counts
    // anything but 200 as a failure.
    void Answer(const TWbemHttpRequest&, TWbemHttpAnswer& answer) override
    {
        answer.AddHeader("Content-Type", "application/xml; charset=\"utf-8\"");
        answer.AddHeader("CIMOperation", "MethodResponse");
        answer.GetBody().Append(*fBody);
    }

private:
    std::shared_ptr<const std::string> fBody;
};

// One operation: the request as sent, the right answer's body.
struct TOperation {
    std::string fRequest;
    std::shared_ptr<const std::string> fAnswer;
};

// The union namespace over the full-size synthetic schema and the real
// sample, served by the front end and by the floor on two ports.
class TServedSchema {
public:
    // The schema is loaded and the servers are started on the first call, and all benchmarks of
    // the process then share them.
    static TServedSchema& Get()
    {
        static TServedSchema served;
        return served;
    }

    // Runs the operation once by calling the handler directly, without HTTP. The body it returns
    // gives both the size expected from the server and the bytes the floor sends. Only fHandler
    // has to exist for this, so NearestClass can call it before the servers are started.
    TOperation Prepare(const std::string& method, const std::string& parameters)
    {
        const std::string body = Body(method, parameters);
        // Passes the handler the same CIM headers that the request text below carries.
        TWbemRequestHandler::THeaders headers = {
            {"CIMOperation", "MethodCall"}, {"CIMMethod", method}, {"CIMObject", "root%2Fcimv2"}};
        TOperation operation;
        // The empty line ends the headers, and Content-Length must be the exact byte count of the
        // body, or the server would lose track of where the next request on the connection begins.
        operation.fRequest = "POST /cimom HTTP/1.1\r\n" + kHeaders + "CIMMethod: " + method +
                             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        operation.fAnswer = std::make_shared<const std::string>(fHandler->Handle(headers, body, "127.0.0.1").fBody);
        return operation;
    }

    // The class GetClass asks for: CIM_ComputerSystem of the sample, or
    // the synthetic class whose answer comes nearest its size (66 KB).
    std::string GetClassName() const { return fGetClassName; }
    int GetPort() const { return fServer->GetPort(); }
    int GetFloorPort() const { return fFloorServer->GetPort(); }
    TFixedAnswerHandler& GetFloor() { return fFloor; }
    double GetLoadedMiB() const { return fLoadedMiB; }
    double GetKeptMiB() const { return static_cast<double>(fDispatcher->GetKeptBytes()) / (1024 * 1024); }

private:
    // The steps depend on each other: the repository is filled before the union namespace is made
    // over it, the dispatcher needs the namespaces, the handler needs the dispatcher, and
    // NearestClass needs the handler. The servers come last.
    TServedSchema() : fSynthetic(TSyntheticSchema::FullSchema())
    {
        TRootObject::SetCoreLogger(boost::shared_ptr<ILogger>(new TLogFilter(std::cerr, ILogger::kError)));
        const boost::shared_ptr<INamespaceProvider> provider(new TMemoryNamespaceProvider("repository"));
        fRepository = TMemoryNamespace::Create(provider);
        for (const std::string& file : fSynthetic.GetFiles()) {
            TNamespacePopulator::PopulateFromXMLFile(fRepository, fSynthetic.GetFolder() + "/" + file);
        }
        const bool sample = Exists(kSampleDir + "/schema.xml");
        if (sample) {
            for (const std::string& file : ListedFiles(kSampleDir + "/schema.xml")) {
                TNamespacePopulator::PopulateFromXMLFile(fRepository, kSampleDir + "/" + file);
            }
        }
        TContextMap context;
        // Hands over the address of the fRepository member itself, the shared pointer and not the
        // namespace, as a number. The member must therefore stay where it is while that address is
        // in use; this object is a static that is never moved.
        context["repository"] =
            TCIMValue(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&fRepository)));
        fUnion.reset(new TUnionNamespace(context));
        fUnderlying =
            TMemoryNamespace::Create(boost::shared_ptr<INamespaceProvider>(new TMemoryNamespaceProvider("plugin")));
        fUnion->AddUnderlyingNamespace(fUnderlying, TContextMap());
        TWbemServedNamespaces served;
        served.fUnion = fUnion;
        served.fUnionName = kUnionName;
        served.fRepository = fRepository;
        served.fUnderlying = {{std::string(kUnionName) + "/plugin", "plugin", fUnderlying}};
        fDispatcher.reset(new TWbemOperationDispatcher(served));
        fHandler.reset(new TWbemRequestHandler(*fDispatcher));
        // The search asks for each synthetic class once, so it is done only when the sample is
        // missing.
        fGetClassName = sample ? "CIM_ComputerSystem" : NearestClass(66 * 1024);
        // Read after any class search and before either server exists, so it leaves out the memory
        // of their threads and connections.
        fLoadedMiB = ResidentMiB();

        TWbemServerOptions options;
        // WBEM_BENCH_WORKERS and WBEM_BENCH_IO_THREADS try other thread counts.
        options.fWorkers = EnvironmentNumber("WBEM_BENCH_WORKERS", options.fWorkers);
        // When the variables are not set, the options keep their own values.
        options.fIoThreads = EnvironmentNumber("WBEM_BENCH_IO_THREADS", options.fIoThreads);
        fServer.reset(new TWbemServer(*fHandler, options));
        fServer->Bind();
        fServer->Start();
        // Gets the same options as the server under test, so that the two differ in the handler
        // and not in the number of threads.
        fFloorServer.reset(new TWbemServer(fFloor, options));
        fFloorServer->Bind();
        fFloorServer->Start();
    }

    // Tries both name prefixes for each number and skips the names answered with an error. The
    // first of two equally near classes is kept, and the result is empty if no class was found.
    std::string NearestClass(std::size_t size)
    {
        std::string nearest;
        // The largest value there is, so the first class without an error is accepted whatever its
        // size.
        std::size_t distance = ~std::size_t(0);
        for (int i = 0; i < TSyntheticSchema::FullSchema().fClasses; ++i) {
            for (const char* prefix : {"SYN_Element", "SYN_Association"}) {
                const std::string name = prefix + std::to_string(i);
                const std::string answer = Prepare("GetClass", "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"" +
                                                                   name + "\"/></IPARAMVALUE>")
                                               .fAnswer->c_str();
                // The smaller size is taken from the larger because the type is unsigned. For a
                // wanted size of 67,584, an answer of 60,000 bytes is off by 7,584 and one of
                // 70,000 by 2,416, so the second is nearer.
                const std::size_t off = answer.size() > size ? answer.size() - size : size - answer.size();
                if (answer.find("<ERROR") == std::string::npos && off < distance) {
                    distance = off;
                    nearest = name;
                }
            }
        }
        return nearest;
    }

    // Members are destroyed from the last to the first, so the servers go before the handlers they
    // call, and the handler before its dispatcher. Keep that order when adding members.
    TSyntheticSchema fSynthetic;
    boost::shared_ptr<ICIMNamespace> fRepository;
    boost::shared_ptr<TUnionNamespace> fUnion;
    boost::shared_ptr<ICIMNamespace> fUnderlying;
    std::unique_ptr<TWbemOperationDispatcher> fDispatcher;
    std::unique_ptr<TWbemRequestHandler> fHandler;
    TFixedAnswerHandler fFloor;
    std::unique_ptr<TWbemServer> fServer;
    std::unique_ptr<TWbemServer> fFloorServer;
    std::string fGetClassName;
    double fLoadedMiB = 0;
};

// An odd number, so that the median is the ratio of a real round. Each round runs both servers, so
// at 400 ms a benchmark takes at least 3 * 2 * 0.4 = 2.4 seconds.
const int kRounds = 3;

// Rounds of the server and of the floor, alternately, on one operation.
void RunPaired(benchmark::State& state, const TOperation& operation, std::chrono::milliseconds duration, bool target)
{
    TServedSchema& served = TServedSchema::Get();
    // An error answer is short and would be timed like a good one, so the benchmark is given up
    // before any load is sent.
    if (operation.fAnswer->find("<ERROR") != std::string::npos) {
        state.SkipWithError("the operation is answered with an error");
        return;
    }
    // Both servers must send the same body, since the floor's answers are checked against the same
    // size.
    served.GetFloor().Prepare(operation.fAnswer);
    const int connections = static_cast<int>(state.range(0));
    std::vector<double> ratios;
    std::vector<TLoadGenerator::TResult> rounds;
    std::vector<TLoadGenerator::TResult> floors;
    std::size_t failures = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            // The two runs of a round follow each other directly, so a slow change in the
            // machine's speed affects both about equally and largely cancels out in the ratio.
            const TLoadGenerator::TResult measured = TLoadGenerator::Run(
                served.GetPort(), operation.fRequest, operation.fAnswer->size(), connections, duration);
            const TLoadGenerator::TResult floor = TLoadGenerator::Run(served.GetFloorPort(), operation.fRequest,
                                                                      operation.fAnswer->size(), connections, duration);
            failures += measured.fFailures + floor.fFailures;
            // A rate of 0 means that no request was completed, and dividing by it would give no
            // usable ratio.
            if (measured.fRequestsPerSecond > 0) {
                ratios.push_back(floor.fRequestsPerSecond / measured.fRequestsPerSecond);
            }
            rounds.push_back(measured);
            floors.push_back(floor);
        }
    }
    // One failed request is enough to drop the result, as a rate that includes wrong or missing
    // answers says nothing about the right ones.
    if (failures > 0 || ratios.empty()) {
        state.SkipWithError("requests failed");
        return;
    }
    // The round whose ratio is the median one stands for the run.
    const double median = TPairedTiming::Median(ratios);
    // Finds the ratio nearest the median: for 1.2, 1.5 and 1.3 the median is 1.3 and middle ends
    // at 2. The rates and latencies reported below then belong to one round and are not mixed from
    // several.
    std::size_t middle = 0;
    for (std::size_t i = 0; i < ratios.size(); ++i) {
        if (std::abs(ratios[i] - median) < std::abs(ratios[middle] - median)) {
            middle = i;
        }
    }
    state.counters["connections"] = connections;
    state.counters["requests_per_second"] = rounds[middle].fRequestsPerSecond;
    state.counters["p50_us"] = rounds[middle].fP50Microseconds;
    state.counters["p99_us"] = rounds[middle].fP99Microseconds;
    state.counters["floor_requests_per_second"] = floors[middle].fRequestsPerSecond;
    state.counters["floor_p50_us"] = floors[middle].fP50Microseconds;
    state.counters["floor_p99_us"] = floors[middle].fP99Microseconds;
    // At 30,000 requests per second for the floor and 20,000 for the server this is 1.5; lower is
    // better.
    state.counters["ratio"] = median;
    // GetClass and EnumerateClassNames at 4 and 16 connections: within 1.5 times the floor.
    if (target) {
        // Only reported next to the ratio; nothing here compares the two or fails the run.
        state.counters["target"] = 1.5;
    }
    state.counters["answer_bytes"] = static_cast<double>(operation.fAnswer->size());
    // Read after the load and for the whole process, so this and the cache size can include what
    // benchmarks run earlier have left behind.
    state.counters["resident_mib"] = ResidentMiB();
    state.counters["loaded_mib"] = served.GetLoadedMiB();
    state.counters["kept_mib"] = served.GetKeptMiB();
}

void BM_Wbem_GetClass(benchmark::State& state)
{
    TServedSchema& served = TServedSchema::Get();
    // Static, so the request and its answer are made once and serve all four connection counts,
    // outside the timed loop.
    static const TOperation operation =
        served.Prepare("GetClass", "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"" + served.GetClassName() +
                                       "\"/></IPARAMVALUE>");
    state.SetLabel(served.GetClassName());
    RunPaired(state, operation, std::chrono::milliseconds(400), state.range(0) == 4 || state.range(0) == 16);
}

void BM_Wbem_EnumerateClassNamesDeep(benchmark::State& state)
{
    // No ClassName is sent, which makes the enumeration start at the top of the class tree.
    static const TOperation operation = TServedSchema::Get().Prepare(
        "EnumerateClassNames", "<IPARAMVALUE NAME=\"DeepInheritance\"><VALUE>TRUE</VALUE></IPARAMVALUE>");
    RunPaired(state, operation, std::chrono::milliseconds(400), state.range(0) == 4 || state.range(0) == 16);
}

void BM_Wbem_EnumerateClassesDeep(benchmark::State& state)
{
    static const TOperation operation = TServedSchema::Get().Prepare(
        "EnumerateClasses", "<IPARAMVALUE NAME=\"DeepInheritance\"><VALUE>TRUE</VALUE></IPARAMVALUE>");
    // Whole classes make a far longer answer than names alone, so a round gets more time to
    // collect enough requests. No target is set for this operation.
    RunPaired(state, operation, std::chrono::milliseconds(1500), false);
}

// Each Arg arrives as state.range(0). One iteration is fixed because RunPaired already repeats its
// rounds and the library would otherwise choose a count itself. Real time is used since this
// thread mostly sleeps while the others work, so its CPU time would mean little.
BENCHMARK(BM_Wbem_GetClass)
    ->ArgName("connections")
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wbem_EnumerateClassNamesDeep)
    ->ArgName("connections")
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wbem_EnumerateClassesDeep)
    ->ArgName("connections")
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

// The schema is loaded by the first benchmark that runs, not at startup, so listing the benchmarks
// does not wait for it.
BENCHMARK_MAIN();
