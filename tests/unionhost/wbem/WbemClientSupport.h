/*
 * Sends requests to a server on loopback and runs command-line tools for the tests. HttpClient
 * turns each request into text, writes it to its connection and parses the answer; a failed write
 * or read yields no result and marks the connection closed, and the next send then opens a new
 * one. WbemClient sits on top and adds the CIM headers. Reading needs an earlier send, because
 * only sending creates the stream. The remaining helpers go through the shell and judge a tool by
 * whether its status is zero.
 */
#pragma once

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "host/memory/TNoCase.h"

namespace NQOVKSV20 {
namespace test {

typedef std::vector<std::pair<std::string, std::string>> HttpHeaders;

// An answer as a client reads it.
struct HttpResult {
    int status = 0;
    // The comparator ignores case, so a lookup does not depend on how the server spells a name. Of
    // a repeated header the last value remains.
    std::map<std::string, std::string, TNoCase> headers;
    std::string body;

    std::string Header(const std::string& name) const
    {
        // An absent header and an empty one look the same to the caller.
        const auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

// A blocking HTTP/1.1 client on one keep-alive connection, which it opens
// again after an answer that closed it; from source, a loopback address of
// its own ("127.0.0.2"), when given.
class HttpClient {
public:
    explicit HttpClient(int port, const std::string& source = std::string()) : fPort(port), fSource(source) {}

    std::optional<HttpResult> Request(const std::string& method, const std::string& target, const HttpHeaders& headers,
                                      const std::string& body)
    {
        namespace http = boost::beast::http;
        http::request<http::string_body> request;
        request.method_string(method);
        request.target(target);
        request.version(11);
        request.set(http::field::host, "127.0.0.1:" + std::to_string(fPort));
        for (const auto& header : headers) {
            // Setting replaces an earlier field of the same name, so a caller can override Host,
            // and of duplicates the last one counts.
            request.set(header.first, header.second);
        }
        // A GET goes out without the given body. For other methods prepare_payload derives
        // Content-Length from the body, so it must follow the assignment.
        if (method != "GET") {
            request.body() = body;
            request.prepare_payload();
        }
        std::ostringstream text;
        text << request;
        if (!SendRaw(text.str())) {
            return std::nullopt;
        }
        return Read();
    }

    // Bytes as they are, on the connection (opened when needed).
    bool SendRaw(const std::string& bytes)
    {
        // Connect reports no failure itself; the write below then fails on the unconnected socket
        // and the caller gets false.
        if (!fStream || fClosed) {
            Connect();
        }
        boost::system::error_code error;
        boost::asio::write(fStream->socket(), boost::asio::buffer(bytes), error);
        fClosed = fClosed || static_cast<bool>(error);
        return !error;
    }

    // The next answer on the connection.
    std::optional<HttpResult> Read()
    {
        namespace http = boost::beast::http;
        boost::system::error_code error;
        http::response_parser<http::string_body> parser;
        // Raises the limit to 4 GiB, as Beast's default for responses is 8 MB and would turn a
        // larger answer into an error.
        parser.body_limit(1ULL << 32);
        // The buffer outlives the call because a read may take in bytes of the following answer,
        // which the next call then needs.
        http::read(*fStream, fBuffer, parser, error);
        if (error) {
            fClosed = true;
            return std::nullopt;
        }
        HttpResult result;
        result.status = static_cast<int>(parser.get().result_int());
        for (const auto& field : parser.get()) {
            result.headers[std::string(field.name_string())] = std::string(field.value());
        }
        result.body = parser.get().body();
        fClosed = !parser.get().keep_alive();
        return result;
    }

private:
    void Connect()
    {
        // Bytes left over from the old connection would otherwise be parsed as the start of the
        // first answer on the new one.
        fBuffer.clear();
        fStream.reset(new boost::beast::tcp_stream(fContext));
        boost::system::error_code error;
        if (!fSource.empty()) {
            // A socket must be open before it can be bound; port 0 lets the system choose a free
            // one.
            fStream->socket().open(boost::asio::ip::tcp::v4(), error);
            fStream->socket().bind(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address(fSource), 0), error);
        }
        fStream->socket().connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"),
                                                                 static_cast<unsigned short>(fPort)),
                                  error);
        timeval limit = {10, 0};
        ::setsockopt(fStream->socket().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        fClosed = false;
    }

    int fPort;
    std::string fSource;
    // Declared before the stream, so that it is destroyed after the stream that refers to it.
    boost::asio::io_context fContext;
    std::unique_ptr<boost::beast::tcp_stream> fStream;
    boost::beast::flat_buffer fBuffer;
    bool fClosed = false;
};

// An HTTP client of the front end, writing requests as a WBEM client does.
class WbemClient {
public:
    explicit WbemClient(int port, const std::string& source = std::string()) : fClient(port, source) {}

    std::optional<HttpResult> Post(const std::string& method, const std::string& body,
                                   const std::string& object = "root%2Funion")
    {
        return fClient.Request("POST", "/cimom", Headers(method, object), body);
    }

    // As Post, with an Authorization header of this value.
    std::optional<HttpResult> PostAuthorized(const std::string& authorization, const std::string& method,
                                             const std::string& body)
    {
        HttpHeaders headers = Headers(method, "root%2Funion");
        headers.emplace_back("Authorization", authorization);
        return fClient.Request("POST", "/cimom", headers, body);
    }

    // Shares the connection with Post, so raw bytes and whole requests can follow each other on
    // it.
    HttpClient& Raw() { return fClient; }

private:
    static HttpHeaders Headers(const std::string& method, const std::string& object)
    {
        return {{"Content-Type", "application/xml; charset=\"utf-8\""},
                {"CIMOperation", "MethodCall"},
                {"CIMMethod", method},
                {"CIMObject", object}};
    }

    HttpClient fClient;
};

// Runs a shell command line; its standard output and error together.
inline std::string RunCommand(const std::string& command, int& status)
{
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return output;
    }
    std::array<char, 4096> buffer;
    std::size_t read = 0;
    // Reads up to the end of the output before pclose, so the command cannot stall on a full pipe.
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        output.append(buffer.data(), read);
    }
    // This is a wait status: on Linux, exit code 1 arrives as 256.
    status = ::pclose(pipe);
    return output;
}

// Whether what the front end wrote validates against the DTD, by xmllint;
// the reason when it does not.
inline bool ValidatesAgainst(const std::string& dtd, const std::string& document, std::string& why)
{
    // An array and not a pointer to a literal, since mkstemp writes the chosen name over the X
    // characters.
    char name[] = "/tmp/wbem-response-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) {
        why = "no temporary file";
        return false;
    }
    ::close(fd);
    // The temporary stream is destroyed at the end of this statement, which flushes the file
    // before xmllint opens it.
    std::ofstream(name) << document;
    int status = 0;
    why = RunCommand("xmllint --noout --dtdvalid '" + dtd + "' '" + name + "'", status);
    std::remove(name);
    return status == 0;
}

inline bool IsInstalled(const std::string& program)
{
    int status = 0;
    // The shell's own lookup exits with zero when it finds the program. The error redirection that
    // RunCommand appends comes after this one, so both streams are discarded.
    RunCommand("command -v " + program + " >/dev/null", status);
    return status == 0;
}

} // namespace test
} // namespace NQOVKSV20
