#pragma once

#include <map>
#include <string>

#include "unionhost/wbem/IWbemHttpHandler.h"
#include "unionhost/wbem/TWbemHttpRequest.h"
#include "unionhost/wbem/TWbemResponse.h"

namespace NQOVKSV20 {

class TWbemOperationDispatcher;
struct TWbemRequest;

// Checks the extension headers of a CIM operation request against its body
// and passes it to the dispatcher. A request that is no proper operation
// request gets the HTTP status and CIMError header that DSP0200 names for it.
// Answers run in parallel: nothing here is changed by one.
class TWbemRequestHandler : public IWbemHttpHandler {
public:
    typedef TWbemHttpRequest::THeaders THeaders;

    explicit TWbemRequestHandler(TWbemOperationDispatcher& dispatcher);

    // The answer written as it goes, for the server.
    void Answer(const TWbemHttpRequest& request, TWbemHttpAnswer& answer) override;
    // The same answer whole.
    TWbemResponse Handle(const THeaders& headers, const std::string& body, const std::string& host);

private:
    void CheckHeaders(const THeaders& headers) const;
    void CheckAgainstBody(const THeaders& headers, const TWbemRequest& request) const;
    // The operation request of the body, checked against the headers.
    TWbemRequest Read(const THeaders& headers, const std::string& body) const;

    TWbemOperationDispatcher& fDispatcher;
};

} // namespace NQOVKSV20
