#pragma once

#include <string>

namespace NQOVKSV20 {

// Password hashes of crypt(3): made in the system's default form (yescrypt)
// and checked in any accepted form ($y$, $6$, $2b$).
class TWbemPasswordHash {
public:
    // A hash of password with a fresh salt. TKSVException kIOError when the
    // system gives no salt or no hash.
    static std::string Make(const std::string& password);
    // A fresh setting of the form prefix names ("$6$"; null: the default) at
    // a cost (0: the default), for HashWith; throws as Make.
    static std::string MakeSetting(const char* prefix, unsigned long cost);
    // password hashed with setting (or a hash, whose setting is taken); empty
    // when the setting is refused.
    static std::string HashWith(const std::string& password, const std::string& setting);
    // Empty when hash is of an accepted form and well made, else what is
    // wrong with it (never the hash itself).
    static std::string Fault(const std::string& hash);
    // Whether password hashes to hash; the time taken does not depend on
    // where the two hashes differ.
    static bool Matches(const std::string& password, const std::string& hash);
    // Compares every byte whatever the first difference.
    static bool EqualInConstantTime(const std::string& left, const std::string& right);
};

} // namespace NQOVKSV20
