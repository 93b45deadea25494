#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "host/ICIMClass.h"
#include "host/ICIMInstance.h"

namespace NQOVKSV20 {

// A class shown as an instance: a keyless path and the declared properties
// with their defaults, for clients that name classes by keyless instance
// paths and read only instance paths back (wbemcli's ai, ain, ri, rin).
// It is read only.
class TWbemClassAsInstance : public ICIMInstance {
public:
    explicit TWbemClassAsInstance(boost::shared_ptr<ICIMClass> cimClass);
    ~TWbemClassAsInstance() override;

    void Validate(TContextMap context) const override;
    const std::string& GetClassName() const override { return fName; }
    boost::shared_ptr<ICIMClass> GetClass() const override { return fClass; }
    TCIMReference GetPath() const override { return TCIMReference(fName); }
    // Refused, status 1: the view is read only.
    void SetPath(const TCIMReference& path) override;
    boost::shared_ptr<ICIMProperty> GetProperty(const std::string& name) const override;
    // Refused, status 1.
    void SetPropertyValue(const std::string& name, const TCIMValue& value) override;
    void EnumerateProperties(const boost::function<bool(boost::shared_ptr<ICIMProperty>)>& callback) const override;

private:
    boost::shared_ptr<ICIMClass> fClass;
    std::string fName;
};

} // namespace NQOVKSV20
