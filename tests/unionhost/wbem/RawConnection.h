#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace NQOVKSV20 {
namespace test {

// A client socket that sends bytes exactly as given, for what no proper
// HTTP client sends: partial requests, pipelined ones, bytes that trickle.
class RawConnection {
public:
    explicit RawConnection(int port) : fSocket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<unsigned short>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fSocket >= 0 && ::connect(fSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fSocket);
            fSocket = -1;
        }
    }
    ~RawConnection()
    {
        if (fSocket >= 0) {
            ::close(fSocket);
        }
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool IsConnected() const { return fSocket >= 0; }

    bool Send(const std::string& bytes)
    {
        std::size_t sent = 0;
        while (fSocket >= 0 && sent < bytes.size()) {
            const ssize_t now = ::send(fSocket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (now <= 0) {
                return false;
            }
            sent += static_cast<std::size_t>(now);
        }
        return fSocket >= 0;
    }

    // Whether the server has sent something (or closed) by now.
    bool IsReadable(int milliseconds = 0) const
    {
        pollfd ready = {fSocket, POLLIN, 0};
        return ::poll(&ready, 1, milliseconds) > 0;
    }

    // Reads until the text shows up; false when it did not within limit.
    bool ReadUntil(const std::string& text, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (fRead.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= end || !ReadSome(end)) {
                return false;
            }
        }
        return true;
    }

    // True when the server closed the connection within limit.
    bool WaitForClose(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (!ReadSome(end)) {
                return fClosed;
            }
        }
        return false;
    }

    const std::string& GetRead() const { return fRead; }

private:
    bool ReadSome(std::chrono::steady_clock::time_point end)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !IsReadable(static_cast<int>(left.count()))) {
            return false;
        }
        char buffer[65536];
        const ssize_t got = ::recv(fSocket, buffer, sizeof buffer, 0);
        if (got <= 0) {
            fClosed = true;
            return false;
        }
        fRead.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    int fSocket;
    std::string fRead;
    bool fClosed = false;
};

} // namespace test
} // namespace NQOVKSV20
