#pragma once

#include <string>

namespace NQOVKSV20 {

// What goes back to the client: a status, the CIMError header when the
// request was no proper CIM operation request, and the body.
struct TWbemResponse {
    int fHttpStatus = 200;
    std::string fCimError;
    std::string fBody;
};

} // namespace NQOVKSV20
