/*
 * Measures how fast a local HTTP server answers one fixed request. Run starts one thread per
 * connection, releases them together through one flag and ends them through another, then merges
 * their latencies into a rate and percentiles. Each thread writes to its own TConnectionResult, so
 * no lock is needed, and Run reads the results only after the threads are joined.
 */
#include "bench/wbem/TLoadGenerator.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

namespace {

namespace net = boost::asio;
namespace http = boost::beast::http;
typedef std::chrono::steady_clock TClock;

// The body's size, or -1 when the answer is no 200 or cannot be read.
long long ReadAnswer(net::ip::tcp::socket& socket, boost::beast::flat_buffer& buffer, std::vector<char>& scratch)
{
    http::response_parser<http::buffer_body> parser;
    // The parser's default limit for a response body is a few megabytes, and a larger answer would
    // end in an error.
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    long long size = 0;
    boost::system::error_code error;
    http::read_header(socket, buffer, parser, error);
    while (!error && !parser.is_done()) {
        // The parser moves data and size on as it fills scratch, so both are set anew for each
        // pass. A body of 150,000 bytes takes passes of 65,536, 65,536 and 18,928 bytes.
        parser.get().body().data = scratch.data();
        parser.get().body().size = scratch.size();
        http::read(socket, buffer, parser, error);
        // This only says that scratch is full while more of the body is to come, so the loop goes
        // on.
        if (error == http::error::need_buffer) {
            error = {};
        }
        size += static_cast<long long>(scratch.size() - parser.get().body().size);
    }
    return error || parser.get().result_int() != 200 ? -1 : size;
}

struct TConnectionResult {
    std::vector<double> fLatencies;
    std::size_t fFailures = 0;
};

void RunConnection(int port, const std::string& request, std::size_t answerBytes, const std::atomic<bool>& go,
                   const std::atomic<bool>& stop, TConnectionResult& result)
{
    net::io_context context;
    net::ip::tcp::socket socket(context);
    socket.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
    // Sends the request at once instead of letting the system hold back small writes, which would
    // show up as latency.
    socket.set_option(net::ip::tcp::no_delay(true));
    socket.set_option(net::socket_base::receive_buffer_size(1 << 20));
    // Lives as long as the connection, because a read may take in more bytes than the parser has
    // used so far.
    boost::beast::flat_buffer buffer;
    std::vector<char> scratch(64 * 1024);
    result.fLatencies.reserve(1 << 16);
    while (!go) {
        std::this_thread::yield();
    }
    // The flag is looked at only between requests, so a request under way at the stop is still
    // finished and counted.
    while (!stop) {
        const TClock::time_point sent = TClock::now();
        boost::system::error_code error;
        net::write(socket, net::buffer(request), error);
        const long long size = error ? -1 : ReadAnswer(socket, buffer, scratch);
        if (size != static_cast<long long>(answerBytes)) {
            ++result.fFailures;
            // After -1 the connection is given up and the request gets no latency. An answer of
            // the wrong size was read whole, so it counts as a failure and as a request, and the
            // connection goes on.
            if (size < 0) {
                return;
            }
        }
        result.fLatencies.push_back(std::chrono::duration<double, std::micro>(TClock::now() - sent).count());
    }
}

} // namespace

TLoadGenerator::TResult TLoadGenerator::Run(int port, const std::string& request, std::size_t answerBytes,
                                            int connections, std::chrono::milliseconds duration)
{
    std::atomic<bool> go(false);
    std::atomic<bool> stop(false);
    // Sized before the threads start, since each one holds a reference to its element and growth
    // would move them.
    std::vector<TConnectionResult> results(static_cast<std::size_t>(connections));
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back(RunConnection, port, std::cref(request), answerBytes, std::cref(go), std::cref(stop),
                             std::ref(results[static_cast<std::size_t>(c)]));
    }
    // Connected and waiting before the clock starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const TClock::time_point start = TClock::now();
    go = true;
    std::this_thread::sleep_for(duration);
    stop = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Taken after the joins, so the time covers the last requests, which are in the count too.
    const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
    TResult total;
    std::vector<double> latencies;
    for (const TConnectionResult& result : results) {
        latencies.insert(latencies.end(), result.fLatencies.begin(), result.fLatencies.end());
        total.fFailures += result.fFailures;
    }
    std::sort(latencies.begin(), latencies.end());
    total.fRequests = latencies.size();
    if (!latencies.empty()) {
        total.fRequestsPerSecond = static_cast<double>(latencies.size()) / seconds;
        // With 200 sorted latencies the median is at index 100 and the 99th percentile at index
        // 198.
        total.fP50Microseconds = latencies[latencies.size() / 2];
        total.fP99Microseconds = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    }
    return total;
}
