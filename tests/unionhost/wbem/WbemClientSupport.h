#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <httplib.h>

namespace NQOVKSV20 {
namespace test {

// An HTTP client of the front end, writing requests as a WBEM client does.
class WbemClient {
public:
    explicit WbemClient(int port) : fClient("127.0.0.1", port) { fClient.set_read_timeout(10, 0); }

    httplib::Result Post(const std::string& method, const std::string& body, const std::string& object = "root%2Funion")
    {
        const httplib::Headers headers = {{"CIMOperation", "MethodCall"}, {"CIMMethod", method}, {"CIMObject", object}};
        return fClient.Post("/cimom", headers, body, "application/xml; charset=\"utf-8\"");
    }

    httplib::Client& Raw() { return fClient; }

private:
    httplib::Client fClient;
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
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        output.append(buffer.data(), read);
    }
    status = ::pclose(pipe);
    return output;
}

// Whether what the front end wrote validates against the DTD, by xmllint;
// the reason when it does not.
inline bool ValidatesAgainst(const std::string& dtd, const std::string& document, std::string& why)
{
    char name[] = "/tmp/wbem-response-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) {
        why = "no temporary file";
        return false;
    }
    ::close(fd);
    std::ofstream(name) << document;
    int status = 0;
    why = RunCommand("xmllint --noout --dtdvalid '" + dtd + "' '" + name + "'", status);
    std::remove(name);
    return status == 0;
}

inline bool IsInstalled(const std::string& program)
{
    int status = 0;
    RunCommand("command -v " + program + " >/dev/null", status);
    return status == 0;
}

} // namespace test
} // namespace NQOVKSV20
