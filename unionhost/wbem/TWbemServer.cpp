#include "unionhost/wbem/TWbemServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>

#include <httplib.h>

#include "host/TKSVException.h"
#include "unionhost/wbem/TWbemRequestHandler.h"

namespace NQOVKSV20 {

namespace {

const char kContentType[] = "application/xml; charset=\"utf-8\"";

void Answer(TWbemRequestHandler& handler, const std::string& defaultHost, const httplib::Request& request,
            httplib::Response& response)
{
    TWbemRequestHandler::THeaders headers;
    for (const httplib::Headers::value_type& header : request.headers) {
        headers.emplace(header.first, header.second);
    }
    const std::string host = request.has_header("Host") ? request.get_header_value("Host") : defaultHost;
    const TWbemResponse answer = handler.Handle(headers, request.body, host);
    response.status = answer.fHttpStatus;
    if (!answer.fCimError.empty()) {
        response.set_header("CIMError", answer.fCimError);
        response.set_content(answer.fBody, "text/plain; charset=utf-8");
        return;
    }
    response.set_header("CIMOperation", "MethodResponse");
    response.set_content(answer.fBody, kContentType);
}

} // namespace

TWbemServer::TWbemServer(TWbemRequestHandler& handler, std::size_t maxRequestSize)
    : fHandler(handler), fServer(new httplib::Server())
{
    fServer->set_payload_max_length(maxRequestSize);
    // Headers and body go out in separate writes; without this each answer
    // waits for the client's delayed acknowledgement.
    fServer->set_tcp_nodelay(true);
    // A client that keeps its connection sends many requests on it.
    fServer->set_keep_alive_max_count(100);
    Route();
}

TWbemServer::~TWbemServer()
{
    Stop();
}

bool TWbemServer::IsLoopback(const std::string& address)
{
    if (address == "localhost") {
        return true;
    }
    in_addr v4;
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6;
    return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

int TWbemServer::Bind(const std::string& address, int port)
{
    if (!IsLoopback(address)) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter),
                            "serve listens on a loopback address only, not " + address);
    }
    if (port < 0 || port > 65535) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter),
                            "port " + std::to_string(port) + " is out of range");
    }
    if (port == 0) {
        fPort = fServer->bind_to_any_port(address);
    } else {
        fPort = fServer->bind_to_port(address, port) ? port : -1;
    }
    if (fPort <= 0) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError),
                            "cannot listen on " + address + " port " + std::to_string(port));
    }
    fAddress = address;
    return fPort;
}

void TWbemServer::Start()
{
    if (fPort <= 0) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), "the server is not bound to a port");
    }
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
    fThread = std::thread([this, ended]() {
        Listen();
        *ended = true;
    });
    // Stop works only once the listener runs.
    while (!fServer->is_running() && !*ended) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TWbemServer::Listen()
{
    fServer->listen_after_bind();
}

void TWbemServer::Stop()
{
    fServer->stop();
    if (fThread.joinable()) {
        fThread.join();
    }
}

void TWbemServer::Route()
{
    TWbemRequestHandler& handler = fHandler;
    const std::string& address = fAddress;
    fServer->Post("/cimom", [&handler, &address](const httplib::Request& request, httplib::Response& response) {
        Answer(handler, address, request, response);
    });
    fServer->Get("/cimom", [](const httplib::Request&, httplib::Response& response) {
        response.status = 405;
        response.set_header("Allow", "POST");
    });
    fServer->set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
        response.status = 500;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            response.set_content(std::string(e.what()) + "\n", "text/plain; charset=utf-8");
        } catch (...) {
            response.set_content("internal error\n", "text/plain; charset=utf-8");
        }
    });
}

} // namespace NQOVKSV20
