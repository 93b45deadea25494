#pragma once

#include <string>

namespace NQOVKSV20 {

// An instance or method provider that serves a namespace.
class IProvider {
public:
    virtual ~IProvider();
    // Valid while the provider lives.
    virtual const std::string& GetName() const = 0;
};

} // namespace NQOVKSV20
