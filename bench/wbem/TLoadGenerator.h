#pragma once

#include <chrono>
#include <cstddef>
#include <string>

// Requests from several keep-alive connections at once, each connection
// sending the next request when the last answer is read whole, for a fixed
// time. Answers are read and dropped through one small buffer, so that the
// client's cost is the same for every answer of a size.
class TLoadGenerator {
public:
    struct TResult {
        double fRequestsPerSecond = 0;
        double fP50Microseconds = 0;
        double fP99Microseconds = 0;
        std::size_t fRequests = 0;
        // Answers that were not 200 or not of the expected size.
        std::size_t fFailures = 0;
    };

    // request: the bytes of one request as sent; answerBytes: the size of a
    // right answer's body.
    static TResult Run(int port, const std::string& request, std::size_t answerBytes, int connections,
                       std::chrono::milliseconds duration);
};
