#pragma once

#include <string>
#include <string_view>

namespace NQOVKSV20 {

// A name of the schema (a class, member, qualifier or declaration) as a
// view of the schema's name store (TMofSchema::TNames), which keeps it as
// long as the schema: copying one copies two words. Reads as a string_view;
// joins into message texts as a string would.
class TMofName : public std::string_view {
public:
    TMofName() = default;
    // The text must outlive the name: the store's, or a literal's.
    explicit constexpr TMofName(std::string_view text) : std::string_view(text) {}
};

std::string operator+(std::string left, TMofName right);
std::string operator+(const char* left, TMofName right);
std::string operator+(TMofName left, const char* right);

} // namespace NQOVKSV20
