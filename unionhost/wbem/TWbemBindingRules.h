#pragma once

#include <string>

namespace NQOVKSV20 {

// Where the front end may listen: a loopback address with or without TLS
// and users; any other only with both, so that no password and no answer
// crosses a network in clear or to anyone.
class TWbemBindingRules {
public:
    static constexpr int kHttpPort = 5988;
    static constexpr int kHttpsPort = 5989;

    static int DefaultPort(bool tls) { return tls ? kHttpsPort : kHttpPort; }
    static bool IsLoopback(const std::string& address);

    // TKSVException kRefused naming what is missing for another address.
    // Returns a warning to print, empty when there is none (users over plain
    // HTTP on loopback).
    static std::string Check(const std::string& address, bool tls, bool users);
};

} // namespace NQOVKSV20
