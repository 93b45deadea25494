#pragma once

#include <gmock/gmock.h>

#include "host/TContextMap.h"

namespace NQOVKSV20 {
namespace test {

// Matches a context with no entries.
MATCHER(IsEmptyContext, "is an empty context")
{
    return arg.empty();
}

// Matches a context equal to the one given.
MATCHER_P(IsContext, expected, "is the context given")
{
    return arg == expected;
}

// A context with one string entry, to see where a caller's context travels.
inline TContextMap MarkedContext(const std::string& mark = "caller")
{
    TContextMap context;
    context["mark"] = TCIMValue(mark);
    return context;
}

} // namespace test
} // namespace NQOVKSV20
