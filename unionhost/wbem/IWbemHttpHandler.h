#pragma once

namespace NQOVKSV20 {

class TWbemHttpAnswer;
struct TWbemHttpRequest;

// What the server asks for each POST /cimom it has read whole. Answer runs
// on a worker thread, on several at once, and writes the status, headers
// and body into the answer; an exception it throws before any byte went out
// becomes 500, after that the connection is dropped.
class IWbemHttpHandler {
public:
    virtual ~IWbemHttpHandler();
    virtual void Answer(const TWbemHttpRequest& request, TWbemHttpAnswer& answer) = 0;
};

} // namespace NQOVKSV20
