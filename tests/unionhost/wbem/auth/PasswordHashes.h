#pragma once

#include <crypt.h>

#include <string>

namespace NQOVKSV20 {
namespace test {

// A hash of password in the form prefix names ("$6$", "$2b$"; null: the
// default), made here as another tool would make it.
inline std::string HashIn(const char* prefix, const std::string& password)
{
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (crypt_gensalt_rn(prefix, 0, nullptr, 0, setting, sizeof setting) == nullptr) {
        return std::string();
    }
    crypt_data data = {};
    const char* hash = crypt_rn(password.c_str(), setting, &data, sizeof data);
    return hash != nullptr ? std::string(hash) : std::string();
}

} // namespace test
} // namespace NQOVKSV20
