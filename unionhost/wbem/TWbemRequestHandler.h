#pragma once

#include <map>
#include <string>

#include "host/memory/TNoCase.h"
#include "unionhost/wbem/TWbemResponse.h"

namespace NQOVKSV20 {

class TWbemOperationDispatcher;
struct TWbemRequest;

// Checks the extension headers of a CIM operation request against its body
// and passes it to the dispatcher. A request that is no proper operation
// request gets the HTTP status and CIMError header that DSP0200 names for it.
class TWbemRequestHandler {
public:
    // Header names compare without case, as HTTP's do.
    typedef std::map<std::string, std::string, TNoCase> THeaders;

    explicit TWbemRequestHandler(TWbemOperationDispatcher& dispatcher);

    TWbemResponse Handle(const THeaders& headers, const std::string& body, const std::string& host);

private:
    void CheckHeaders(const THeaders& headers) const;
    void CheckAgainstBody(const THeaders& headers, const TWbemRequest& request) const;

    TWbemOperationDispatcher& fDispatcher;
};

} // namespace NQOVKSV20
