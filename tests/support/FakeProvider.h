#pragma once

#include <string>

#include "host/IProvider.h"

namespace NQOVKSV20 {
namespace test {

// A provider that only has a name.
class FakeProvider : public IProvider {
public:
    explicit FakeProvider(const std::string& name) : fName(name) {}
    const std::string& GetName() const override { return fName; }

private:
    std::string fName;
};

} // namespace test
} // namespace NQOVKSV20
