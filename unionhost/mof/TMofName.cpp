#include "unionhost/mof/TMofName.h"

namespace NQOVKSV20 {

namespace {

// At its final size: file names are made this way for every class.
std::string Joined(std::string_view left, std::string_view right)
{
    std::string text;
    text.reserve(left.size() + right.size());
    return text.append(left).append(right);
}

} // namespace

std::string operator+(std::string left, TMofName right)
{
    return left.append(right);
}

std::string operator+(const char* left, TMofName right)
{
    return Joined(left, right);
}

std::string operator+(TMofName left, const char* right)
{
    return Joined(left, right);
}

} // namespace NQOVKSV20
