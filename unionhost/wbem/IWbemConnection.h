#pragma once

namespace NQOVKSV20 {

// A client connection as the server keeps track of it, whatever stream it
// runs over, so that a stopping server can end them all.
class IWbemConnection {
public:
    virtual ~IWbemConnection();
    // Ends the connection from any thread: whatever it waits for is
    // cancelled, a worker writing to it gets an error.
    virtual void Close() = 0;
};

} // namespace NQOVKSV20
