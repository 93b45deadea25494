#include "unionhost/mof/TMofName.h"

namespace NQOVKSV20 {

std::string operator+(std::string left, TMofName right)
{
    return left.append(right);
}

std::string operator+(const char* left, TMofName right)
{
    return std::string(left).append(right);
}

std::string operator+(TMofName left, const char* right)
{
    return std::string(left).append(right);
}

} // namespace NQOVKSV20
