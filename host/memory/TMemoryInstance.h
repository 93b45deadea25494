#pragma once

#include <string>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "host/ICIMInstance.h"
#include "host/ICIMProperty.h"
#include "host/memory/TNamedList.h"

namespace NQOVKSV20 {

class TMemoryClass;

// An instance of a TMemoryClass. It refers to its class weakly: the class
// holds its instances, and an instance must not keep a removed class alive.
class TMemoryInstance : public ICIMInstance {
public:
    explicit TMemoryInstance(boost::shared_ptr<TMemoryClass> cimClass);

    // Throws TKSVException kInvalidParameter when the class has gone or a key value is missing.
    void Validate(TContextMap context) const override;
    const std::string& GetClassName() const override { return fClassName; }
    boost::shared_ptr<ICIMClass> GetClass() const override;
    // Built from the class's key properties unless SetPath gave one.
    TCIMReference GetPath() const override;
    void SetPath(const TCIMReference& path) override;
    boost::shared_ptr<ICIMProperty> GetProperty(const std::string& name) const override;
    void SetPropertyValue(const std::string& name, const TCIMValue& value) override;
    void EnumerateProperties(const boost::function<bool(boost::shared_ptr<ICIMProperty>)>& callback) const override;

private:
    boost::shared_ptr<TMemoryClass> LockClass(const std::string& operation) const;

    std::string fClassName;
    boost::weak_ptr<TMemoryClass> fClass;
    boost::optional<TCIMReference> fPath;
    TNamedList<ICIMProperty> fProperties;
};

} // namespace NQOVKSV20
