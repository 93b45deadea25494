#pragma once

#include <map>
#include <string>

#include "host/memory/TNoCase.h"

namespace NQOVKSV20 {

// A request as the server read it: its headers, its whole body and the host
// the client addressed ("127.0.0.1:5988"), which answers name in paths.
struct TWbemHttpRequest {
    // Header names compare without case, as HTTP's do.
    typedef std::map<std::string, std::string, TNoCase> THeaders;

    THeaders fHeaders;
    std::string fBody;
    std::string fHost;
};

} // namespace NQOVKSV20
