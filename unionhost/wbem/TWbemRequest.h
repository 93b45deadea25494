#pragma once

#include <string>
#include <utility>
#include <vector>

#include "unionhost/wbem/TWbemParamValue.h"

namespace NQOVKSV20 {

// One CIM operation request: CIM/MESSAGE/SIMPLEREQ with its IMETHODCALL, or
// the name of a METHODCALL, which is not served.
struct TWbemRequest {
    typedef std::pair<std::string, TWbemParamValue> TParameter;

    std::string fMessageId;
    std::string fMethod;
    bool fIntrinsic = true;
    // The NAMESPACE names of LOCALNAMESPACEPATH joined with "/".
    std::string fNamespace;
    // In request order; duplicates are kept for the dispatcher to refuse.
    std::vector<TParameter> fParameters;
};

} // namespace NQOVKSV20
