#pragma once

#include <string>

#include "unionhost/wbem/auth/TWbemUsersFile.h"

namespace NQOVKSV20 {

// HTTP Basic authentication (RFC 7617) against a users file. Safe to call
// from several threads at once: it only reads.
class TWbemBasicAuthenticator {
public:
    // The WWW-Authenticate value of a 401 answer.
    static const char kChallenge[];

    struct TResult {
        bool fAccepted = false;
        // Whether the request named credentials at all: only a wrong one
        // counts as a failed attempt.
        bool fPresented = false;
        // The user when accepted, or when refused a user of the file.
        std::string fUser;
        // Why it was refused, fit for a log line: never a password or hash.
        std::string fReason;
    };

    explicit TWbemBasicAuthenticator(TWbemUsersFile users);

    // authorization: the Authorization header's value, empty when absent.
    TResult Check(const std::string& authorization) const;

private:
    TWbemUsersFile fUsers;
    // Checked against for an unknown user, so that it takes as long as a known one.
    std::string fStandInHash;
};

} // namespace NQOVKSV20
