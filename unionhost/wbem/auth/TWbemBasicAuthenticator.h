#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "unionhost/wbem/auth/TWbemUsersFile.h"

namespace NQOVKSV20 {

// HTTP Basic authentication (RFC 7617) against a users file. Safe to call
// from several threads at once.
//
// A client sends its password with every request, and a hash of the file
// costs milliseconds by design: once a user's password matched, a quick
// salted hash of it (SHA-512 crypt, few rounds, a salt of this process) is
// kept, and a request whose password gives the same quick hash is taken
// without the costly one. Nothing of it leaves the process.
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
    bool Matches(const std::string& user, const std::string& password, const std::string& hash) const;

    TWbemUsersFile fUsers;
    // Checked against for an unknown user, so that it takes as long as a known one.
    std::string fStandInHash;
    std::string fQuickSetting;
    mutable std::mutex fMutex;
    // Each user's quick hash of the password that last matched.
    mutable std::unordered_map<std::string, std::string> fMatched;
};

} // namespace NQOVKSV20
