#pragma once

#include <ostream>

namespace NQOVKSV20 {

class TDriftReport;

// The drift report as JSON, for scripts:
//   {"namespaces": [...], "sharedClasses": 2,
//    "classes": [{"name": ..., "first": ..., "differences":
//      [{"namespace": ..., "aspect": ..., "element": ..., "first": ..., "other": ...}]}]}
// Counts are numbers; "classes" is there even when empty; "element" is ""
// for the superclass; "first" or "other" is null on the side that lacks
// the element. Texts are written as UTF-8, escaped only where JSON needs it
// (bytes that are no UTF-8 become U+FFFD).
class TDriftJsonWriter {
public:
    static void Write(const TDriftReport& report, std::ostream& out);
};

} // namespace NQOVKSV20
