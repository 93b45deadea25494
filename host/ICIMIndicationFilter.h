#pragma once

#include <string>

namespace NQOVKSV20 {

// A subscription filter; the object model only passes it through.
class ICIMIndicationFilter {
public:
    virtual ~ICIMIndicationFilter();
    virtual const std::string& GetQuery() const = 0;
};

} // namespace NQOVKSV20
