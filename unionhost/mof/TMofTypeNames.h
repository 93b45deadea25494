#pragma once

#include <string_view>

#include "host/TCIMValue.h"

namespace NQOVKSV20 {

// The CIM-XML names of the types ("uint64", "reference"...), taken once from
// the value class rather than looked up across the library for every use.
class TMofTypeNames {
public:
    static const unsigned int kCount = TCIMValue::TCIMType::kReference + 1;

    static std::string_view Get(TCIMValue::ECIMType type)
    {
        const unsigned int index = static_cast<unsigned int>(type);
        return index < kCount ? Table().fName[index] : TCIMValue::TCIMType(type).GetName();
    }

private:
    struct TTable {
        std::string_view fName[kCount];
        TTable()
        {
            for (unsigned int type = 0; type < kCount; ++type) {
                fName[type] = TCIMValue::TCIMType(static_cast<TCIMValue::ECIMType>(type)).GetName();
            }
        }
    };

    static const TTable& Table()
    {
        static const TTable table;
        return table;
    }
};

} // namespace NQOVKSV20
