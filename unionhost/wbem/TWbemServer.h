#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace NQOVKSV20 {

class TWbemRequestHandler;

// The HTTP side of the front end: POST /cimom on a loopback address, each
// request handed to the request handler. The listener takes further
// connections while a request runs; the dispatcher behind the handler keeps
// the operations themselves one at a time.
class TWbemServer {
public:
    static const std::size_t kDefaultMaxRequestSize = 1024 * 1024;

    explicit TWbemServer(TWbemRequestHandler& handler, std::size_t maxRequestSize = kDefaultMaxRequestSize);
    ~TWbemServer();

    // Binds to a loopback address ("127.0.0.1", "::1", "localhost"); port 0
    // takes a free port. Returns the port. TKSVException kInvalidParameter
    // for another address, kIOError when the port cannot be had.
    int Bind(const std::string& address, int port);
    // Serves on a thread of its own until Stop; returns once it accepts.
    void Start();
    // Serves on the calling thread until Stop is called from another.
    void Listen();
    void Stop();

    int GetPort() const { return fPort; }
    const std::string& GetAddress() const { return fAddress; }

    static bool IsLoopback(const std::string& address);

private:
    TWbemServer(const TWbemServer&) = delete;
    TWbemServer& operator=(const TWbemServer&) = delete;

    void Route();

    TWbemRequestHandler& fHandler;
    std::unique_ptr<httplib::Server> fServer;
    std::thread fThread;
    std::string fAddress;
    int fPort = 0;
};

} // namespace NQOVKSV20
