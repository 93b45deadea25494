#pragma once

#include <ostream>

namespace NQOVKSV20 {

class TDriftReport;

// The drift report as JSON, for scripts:
//   {"namespaces": [...], "sharedClasses": "2",
//    "classes": [{"name": ..., "first": ..., "differences":
//      [{"namespace": ..., "aspect": ..., "element": ..., "first": ..., "other": ...}]}]}
// Written with Boost.PropertyTree, so counts are strings, a side that lacks
// the element has no "first" or "other", and an empty list of classes is left out.
class TDriftJsonWriter {
public:
    static void Write(const TDriftReport& report, std::ostream& out);
};

} // namespace NQOVKSV20
