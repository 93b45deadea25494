/*
 * Takes a CIM operation request from HTTP headers and body to the dispatcher. Read checks that the
 * needed headers are there, has the parser read the body, and then compares the two; only a
 * request that passes all three steps is dispatched. Answer writes into an answer object as it
 * goes, while Handle returns the whole response. Both turn a TWbemProtocolError from Read into an
 * HTTP status, a CIMError value and a plain text body.
 */
#include "unionhost/wbem/TWbemRequestHandler.h"

#include <cctype>

#include "unionhost/format/TOutputBuffer.h"
#include "unionhost/wbem/TWbemHttpAnswer.h"
#include "unionhost/wbem/TWbemOperationDispatcher.h"
#include "unionhost/wbem/TWbemProtocolError.h"
#include "unionhost/wbem/TWbemRequest.h"
#include "unionhost/wbem/TWbemRequestParser.h"

namespace NQOVKSV20 {

namespace {

// The pointer leads into the map and is valid only as long as the headers are; nullptr means no
// such header.
const std::string* Find(const TWbemRequestHandler::THeaders& headers, const std::string& name)
{
    const TWbemRequestHandler::THeaders::const_iterator found = headers.find(name);
    return found == headers.end() ? nullptr : &found->second;
}

std::string Trim(const std::string& text)
{
    const std::string::size_type first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    // For "  ab " first is 2 and the last kept character is at 3, so 3 - 2 + 1 = 2 characters
    // remain.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

int HexDigit(char c)
{
    // The cast is needed because the character functions are undefined for a negative char, which
    // bytes above 127 can be.
    if (std::isdigit(static_cast<unsigned char>(c))) {
        return c - '0';
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// CIMObject carries the namespace %-escaped ("root%2Funion"); a bad escape
// cannot match any namespace.
std::string Unescape(const std::string& text)
{
    std::string plain;
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Both digits must lie inside the text, so a "%" or "%2" at the end yields -1 and is
            // refused. For "%2F" the digits are 2 and 15, and 2 * 16 + 15 = 47 is "/".
            const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
            if (high < 0 || low < 0) {
                throw TWbemProtocolError::HeaderMismatch("CIMObject holds a bad %-escape: " + text);
            }
            plain += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

const char kXmlType[] = "application/xml; charset=\"utf-8\"";

std::string TrimSlashes(const std::string& path)
{
    const std::string::size_type first = path.find_first_not_of('/');
    if (first == std::string::npos) {
        return std::string();
    }
    return path.substr(first, path.find_last_not_of('/') - first + 1);
}

} // namespace

TWbemRequestHandler::TWbemRequestHandler(TWbemOperationDispatcher& dispatcher) : fDispatcher(dispatcher) {}

TWbemRequest TWbemRequestHandler::Read(const THeaders& headers, const std::string& body) const
{
    // Must come first: CheckAgainstBody dereferences the CIMMethod and CIMObject lookups without a
    // test and relies on this call having refused their absence.
    CheckHeaders(headers);
    const TWbemRequest request = TWbemRequestParser::Read(body);
    CheckAgainstBody(headers, request);
    return request;
}

void TWbemRequestHandler::Answer(const TWbemHttpRequest& request, TWbemHttpAnswer& answer)
{
    // Declared outside the try block so that Dispatch can run after it; only errors from Read are
    // answered in the catch below.
    TWbemRequest operation;
    try {
        operation = Read(request.fHeaders, request.fBody);
    } catch (const TWbemProtocolError& error) {
        answer.SetStatus(error.GetHttpStatus());
        if (!error.GetCimError().empty()) {
            answer.AddHeader("CIMError", error.GetCimError());
        }
        answer.AddHeader("Content-Type", "text/plain; charset=utf-8");
        answer.GetBody().Append(std::string(error.what()) + "\n");
        return;
    }
    // The headers are set before Dispatch, which writes the body straight into the answer.
    answer.AddHeader("Content-Type", kXmlType);
    answer.AddHeader("CIMOperation", "MethodResponse");
    fDispatcher.Dispatch(operation, request.fHost, answer.GetBody());
}

TWbemResponse TWbemRequestHandler::Handle(const THeaders& headers, const std::string& body, const std::string& host)
{
    TWbemResponse response;
    try {
        const TWbemRequest request = Read(headers, body);
        response.fBody = fDispatcher.Dispatch(request, host);
    } catch (const TWbemProtocolError& error) {
        response.fHttpStatus = error.GetHttpStatus();
        response.fCimError = error.GetCimError();
        response.fBody = std::string(error.what()) + "\n";
    }
    return response;
}

void TWbemRequestHandler::CheckHeaders(const THeaders& headers) const
{
    const std::string* operation = Find(headers, "CIMOperation");
    if (operation == nullptr || !TNoCase::Equal(Trim(*operation), "MethodCall")) {
        throw TWbemProtocolError::UnsupportedOperation("CIMOperation must be MethodCall");
    }
    const std::string* protocol = Find(headers, "CIMProtocolVersion");
    // A missing header is accepted. "1" and "1.4" pass; "10.0" does not, since its first two
    // characters are not "1.".
    if (protocol != nullptr && Trim(*protocol).compare(0, 2, "1.") != 0 && Trim(*protocol) != "1") {
        throw TWbemProtocolError::UnsupportedVersion("unsupported-protocol-version", "CIMProtocolVersion " + *protocol);
    }
    if (Find(headers, "CIMMethod") == nullptr) {
        throw TWbemProtocolError::HeaderMismatch("no CIMMethod header");
    }
    if (Find(headers, "CIMObject") == nullptr) {
        throw TWbemProtocolError::HeaderMismatch("no CIMObject header");
    }
}

void TWbemRequestHandler::CheckAgainstBody(const THeaders& headers, const TWbemRequest& request) const
{
    const std::string method = Trim(*Find(headers, "CIMMethod"));
    if (!TNoCase::Equal(method, request.fMethod)) {
        throw TWbemProtocolError::HeaderMismatch("CIMMethod " + method + " but the body calls " + request.fMethod);
    }
    // An extrinsic call names an object path there, which is not served anyway.
    if (!request.fIntrinsic) {
        return;
    }
    // Unescaped before the slashes are trimmed, so escaped slashes at the ends go too:
    // "%2Froot%2Funion" and "/root/union/" both become "root/union", the form the parser gives
    // fNamespace.
    const std::string object = TrimSlashes(Unescape(Trim(*Find(headers, "CIMObject"))));
    if (!TNoCase::Equal(object, request.fNamespace)) {
        throw TWbemProtocolError::HeaderMismatch("CIMObject " + object + " but the body names namespace " +
                                                 request.fNamespace);
    }
}

} // namespace NQOVKSV20
