#pragma once

#include <string>
#include <vector>

#include "host/TCIMReference.h"

namespace NQOVKSV20 {

// The value of one IPARAMVALUE of a request, as the request wrote it.
struct TWbemParamValue {
    enum EKind {
        kNull,         // no element: the parameter is given as NULL
        kValue,        // VALUE: fText
        kValueArray,   // VALUE.ARRAY: fArray
        kClassName,    // CLASSNAME: fText is its NAME
        kInstanceName, // INSTANCENAME: fInstanceName
        kOther,        // an object no served operation takes: fText is its element name
    };

    EKind fKind = kNull;
    std::string fText;
    std::vector<std::string> fArray;
    TCIMReference fInstanceName;
    // Set when the request wrote the value wrongly (a key value that does not
    // fit its type): the operation refuses the parameter with this text.
    std::string fError;
};

} // namespace NQOVKSV20
