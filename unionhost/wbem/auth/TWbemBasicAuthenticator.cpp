/*
 * Checks the value of an Authorization header against a list of users and their password hashes.
 * Check decodes the header, splits it at the colon and looks the user up, then leaves the password
 * to Matches, which tries a cheap hash against the one kept from an earlier success and falls back
 * to the costly hash of the users file. The kept hashes are shared between threads under fMutex,
 * and no password is hashed while it is held.
 */
#include "unionhost/wbem/auth/TWbemBasicAuthenticator.h"

#include <boost/beast/core/detail/base64.hpp>

#include <strings.h>

#include <cstring>

#include "unionhost/wbem/auth/TWbemPasswordHash.h"

namespace NQOVKSV20 {

namespace {

const char kScheme[] = "Basic";
// SHA-512 crypt's fewest rounds: a small fraction of a millisecond.
const unsigned long kQuickRounds = 1000;

// Checks the form before decoding: whole groups of four and at most two '=' at the end. "QUI=" has
// its last other character at index 2, so 4 - 2 - 1 = 1 padding sign, and passes; an '=' further
// in fails in the loop.
bool IsBase64(const std::string& text)
{
    const std::string::size_type end = text.find_last_not_of('=');
    if (text.empty() || text.size() % 4 != 0 || end == std::string::npos || text.size() - end - 1 > 2) {
        return false;
    }
    for (std::string::size_type i = 0; i <= end; ++i) {
        const char c = text[i];
        const bool alphanumeric = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alphanumeric && c != '+' && c != '/') {
            return false;
        }
    }
    return true;
}

// "user:password" from the header value, false when it is not Basic
// credentials.
bool Decode(const std::string& authorization, std::string& credentials)
{
    const std::size_t schemeLength = sizeof kScheme - 1;
    if (authorization.size() <= schemeLength || strncasecmp(authorization.c_str(), kScheme, schemeLength) != 0 ||
        authorization[schemeLength] != ' ') {
        return false;
    }
    const std::string::size_type start = authorization.find_first_not_of(' ', schemeLength);
    const std::string::size_type end = authorization.find_last_not_of(' ');
    // Nothing but spaces follows the scheme; substr would throw on this start.
    if (start == std::string::npos) {
        return false;
    }
    const std::string encoded = authorization.substr(start, end - start + 1);
    if (!IsBase64(encoded)) {
        return false;
    }
    // decoded_size is an upper bound: for "QUI=" it gives 3 bytes, decode writes 2, and the second
    // resize cuts the rest.
    credentials.resize(boost::beast::detail::base64::decoded_size(encoded.size()));
    const std::pair<std::size_t, std::size_t> decoded =
        boost::beast::detail::base64::decode(&credentials[0], encoded.data(), encoded.size());
    credentials.resize(decoded.first);
    return true;
}

} // namespace

const char TWbemBasicAuthenticator::kChallenge[] = "Basic realm=\"unionhost\"";

TWbemBasicAuthenticator::TWbemBasicAuthenticator(TWbemUsersFile users)
    : fUsers(std::move(users)), fStandInHash(TWbemPasswordHash::Make(std::string())),
      fQuickSetting(TWbemPasswordHash::MakeSetting("$6$", kQuickRounds))
{
}

bool TWbemBasicAuthenticator::Matches(const std::string& user, const std::string& password,
                                      const std::string& hash) const
{
    std::string quick = TWbemPasswordHash::HashWith(password, fQuickSetting);
    {
        const std::lock_guard<std::mutex> lock(fMutex);
        const auto matched = fMatched.find(user);
        // HashWith gives an empty string when crypt fails, and two empty strings compare equal, so
        // an empty quick hash must not count as a match.
        if (!quick.empty() && matched != fMatched.end() &&
            TWbemPasswordHash::EqualInConstantTime(quick, matched->second)) {
            return true;
        }
    }
    if (!TWbemPasswordHash::Matches(password, hash)) {
        return false;
    }
    const std::lock_guard<std::mutex> lock(fMutex);
    // Reached after a full match alone, so a wrong password cannot displace the kept hash.
    fMatched[user] = std::move(quick);
    return true;
}

TWbemBasicAuthenticator::TResult TWbemBasicAuthenticator::Check(const std::string& authorization) const
{
    TResult result;
    if (authorization.empty()) {
        result.fReason = "no credentials";
        return result;
    }
    // Set before decoding, so that a malformed header counts as presented while an absent one does
    // not.
    result.fPresented = true;
    std::string credentials;
    if (!Decode(authorization, credentials)) {
        result.fReason = "credentials not of the Basic scheme or malformed";
        return result;
    }
    // The first colon splits, so a password may hold more of them: "ann:a:b" gives user "ann" and
    // password "a:b".
    const std::string::size_type colon = credentials.find(':');
    if (colon == std::string::npos) {
        explicit_bzero(&credentials[0], credentials.size());
        result.fReason = "credentials without a ':'";
        return result;
    }
    const std::string user = credentials.substr(0, colon);
    std::string password = credentials.substr(colon + 1);
    explicit_bzero(&credentials[0], credentials.size());
    const std::string* hash = fUsers.FindHash(user);
    if (hash == nullptr) {
        // As long as a known user's check takes; a name not in the file may
        // be a password typed in the wrong field, so it is not told.
        TWbemPasswordHash::Matches(password, fStandInHash);
        explicit_bzero(&password[0], password.size());
        result.fReason = "an unknown user";
        return result;
    }
    const bool matches = Matches(user, password, *hash);
    explicit_bzero(&password[0], password.size());
    result.fUser = user;
    result.fAccepted = matches;
    result.fReason = matches ? std::string() : "a wrong password";
    return result;
}

} // namespace NQOVKSV20
