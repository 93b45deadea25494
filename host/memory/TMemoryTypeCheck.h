#pragma once

#include <string>

#include "host/TCIMValue.h"

namespace NQOVKSV20 {

// Fits a value to a declared type and array-ness. Besides an exact match it
// accepts an untyped null, an integer or real of another width (range
// checked) and a string for a char16, datetime or reference (syntax checked),
// so callers can pass plain literals. Anything else throws TKSVException
// kTypeMismatch naming what is being set.
class TMemoryTypeCheck {
public:
    static TCIMValue Conform(const TCIMValue& prototype, const TCIMValue& value, const std::string& what);
    // The same, naming what is set as "<kind> <name>", a text made only on a mismatch.
    static TCIMValue Conform(const TCIMValue& prototype, const TCIMValue& value, const char* kind,
                             const std::string& name);
    // The same, taking the value over when it fits as it is.
    static TCIMValue Conform(const TCIMValue& prototype, TCIMValue&& value, const char* kind, const std::string& name);
};

} // namespace NQOVKSV20
