#include <cstddef>
#include <cstdint>
#include <string>

#include "unionhost/wbem/auth/TWbemBasicAuthenticator.h"
#include "unionhost/wbem/auth/TWbemPasswordHash.h"

namespace {

// One user, "ann" with password "pw", hashed at SHA-512 crypt's fewest
// rounds so that each input costs little.
const NQOVKSV20::TWbemBasicAuthenticator& Authenticator()
{
    static const NQOVKSV20::TWbemBasicAuthenticator authenticator([]() {
        NQOVKSV20::TWbemUsersFile users;
        users.Set("ann",
                  NQOVKSV20::TWbemPasswordHash::HashWith("pw", NQOVKSV20::TWbemPasswordHash::MakeSetting("$6$", 1000)));
        return users;
    }());
    return authenticator;
}

} // namespace

// An Authorization header of arbitrary bytes, as a client may send it:
// accepted only as ann's right password, a reason given for every refusal,
// and each reason one of the fixed texts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string authorization(reinterpret_cast<const char*>(data), size);
    const NQOVKSV20::TWbemBasicAuthenticator::TResult result = Authenticator().Check(authorization);
    if (result.fAccepted != result.fReason.empty() || (result.fAccepted && result.fUser != "ann")) {
        __builtin_trap();
    }
    // A fixed text: nothing of the input reaches a log line through it.
    static const char* const reasons[] = {"",
                                          "no credentials",
                                          "credentials not of the Basic scheme or malformed",
                                          "credentials without a ':'",
                                          "an unknown user",
                                          "a wrong password"};
    bool known = false;
    for (const char* reason : reasons) {
        known = known || result.fReason == reason;
    }
    if (!known) {
        __builtin_trap();
    }
    return 0;
}
