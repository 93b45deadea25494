#include "unionhost/wbem/auth/TWbemPasswordHash.h"

#include <crypt.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "host/TKSVException.h"

namespace NQOVKSV20 {

namespace {

const char* const kAcceptedForms[] = {"$y$", "$6$", "$2b$"};
// A bcrypt hash is "$2b$", two cost digits, "$", 22 salt characters, 31 hash characters.
const std::size_t kBcryptSettingLength = 29;

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The part of a hash that crypt reads as its setting: all but the hash proper.
std::size_t SettingLength(const std::string& hash)
{
    if (StartsWith(hash, "$2b$")) {
        return kBcryptSettingLength;
    }
    return hash.rfind('$') + 1;
}

// crypt over a buffer of the caller's (the library's own is shared by every
// thread); empty when the setting is refused.
std::string Crypt(const std::string& password, const std::string& setting)
{
    std::unique_ptr<crypt_data> data(new crypt_data());
    const char* hashed = crypt_rn(password.c_str(), setting.c_str(), data.get(), sizeof(crypt_data));
    std::string result = hashed != nullptr && hashed[0] != '*' ? std::string(hashed) : std::string();
    explicit_bzero(data.get(), sizeof(crypt_data));
    return result;
}

} // namespace

std::string TWbemPasswordHash::MakeSetting(const char* prefix, unsigned long cost)
{
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (crypt_gensalt_rn(prefix, cost, nullptr, 0, setting, sizeof setting) == nullptr) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError),
                            std::string("no salt for a password hash: ") + std::strerror(errno));
    }
    return setting;
}

std::string TWbemPasswordHash::HashWith(const std::string& password, const std::string& setting)
{
    return Crypt(password, setting);
}

std::string TWbemPasswordHash::Make(const std::string& password)
{
    const std::string hash = Crypt(password, MakeSetting(nullptr, 0));
    if (hash.empty()) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError), "crypt made no password hash");
    }
    return hash;
}

std::string TWbemPasswordHash::Fault(const std::string& hash)
{
    if (hash.empty()) {
        return "no hash";
    }
    bool accepted = false;
    for (const char* form : kAcceptedForms) {
        accepted = accepted || StartsWith(hash, form);
    }
    if (!accepted) {
        return "a hash of a form not accepted (only $y$, $6$ and $2b$)";
    }
    if (crypt_checksalt(hash.c_str()) != CRYPT_SALT_OK) {
        return "a malformed hash (its parameters or salt)";
    }
    // Any phrase hashed with the setting gives a hash of the same length and
    // the same setting: a truncated or extended hash does not.
    const std::string probe = Crypt(std::string(), hash);
    const std::size_t setting = SettingLength(hash);
    if (probe.size() != hash.size() || probe.compare(0, setting, hash, 0, setting) != 0) {
        return "a malformed hash (its length or salt)";
    }
    return std::string();
}

bool TWbemPasswordHash::Matches(const std::string& password, const std::string& hash)
{
    const std::string computed = Crypt(password, hash);
    return !computed.empty() && EqualInConstantTime(computed, hash);
}

bool TWbemPasswordHash::EqualInConstantTime(const std::string& left, const std::string& right)
{
    // Hashes of one setting have one length, so only their bytes could leak.
    unsigned char difference = left.size() == right.size() ? 0 : 1;
    const std::size_t length = left.size() < right.size() ? left.size() : right.size();
    const volatile unsigned char* a = reinterpret_cast<const unsigned char*>(left.data());
    const volatile unsigned char* b = reinterpret_cast<const unsigned char*>(right.data());
    for (std::size_t i = 0; i < length; ++i) {
        difference = static_cast<unsigned char>(difference | (a[i] ^ b[i]));
    }
    return difference == 0;
}

} // namespace NQOVKSV20
