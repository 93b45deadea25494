#pragma once

#include <string>

#include "host/IProvider.h"

namespace NQOVKSV20 {

// An instance or method provider known only by its name.
class TMemoryProvider : public IProvider {
public:
    explicit TMemoryProvider(const std::string& name) : fName(name) {}
    const std::string& GetName() const override { return fName; }

private:
    std::string fName;
};

} // namespace NQOVKSV20
