#pragma once

#include <map>
#include <string>

#include "host/TCIMValue.h"

namespace NQOVKSV20 {

// The context every operation takes by value as its last argument.
typedef std::map<std::string, TCIMValue> TContextMap;

} // namespace NQOVKSV20
