#pragma once

#include <string>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "host/ICIMElement.h"
#include "host/TCIMReference.h"
#include "host/TCIMValue.h"

namespace NQOVKSV20 {

class ICIMClass;
class ICIMProperty;

// An instance of a class, with its property values.
class ICIMInstance : public ICIMElement {
public:
    virtual const std::string& GetClassName() const = 0;
    // Empty once the class has gone.
    virtual boost::shared_ptr<ICIMClass> GetClass() const = 0;
    // The object path: the class name and the values of the key properties
    // (or the path set explicitly, as a CIM-XML INSTANCENAME gives it).
    virtual TCIMReference GetPath() const = 0;
    virtual void SetPath(const TCIMReference& path) = 0;
    // Empty pointer when the instance has no value for that name (names compare without case).
    virtual boost::shared_ptr<ICIMProperty> GetProperty(const std::string& name) const = 0;
    // Adds or replaces a property value. Throws TKSVException kNotFound for a
    // property the class does not declare, kTypeMismatch for a value of another type.
    virtual void SetPropertyValue(const std::string& name, const TCIMValue& value) = 0;
    virtual void EnumerateProperties(const boost::function<bool(boost::shared_ptr<ICIMProperty>)>& callback) const = 0;
};

} // namespace NQOVKSV20
