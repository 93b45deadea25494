#pragma once

#include <string>

#include "host/ICIMElement.h"
#include "host/ICIMNamedElement.h"
#include "host/TCIMValue.h"

namespace NQOVKSV20 {

// A property declared by a class, or a parameter of a method (both have a
// name, a type, array-ness, a reference class and qualifiers).
class ICIMPropertyDecl : public ICIMElement, public ICIMNamedElement {
public:
    virtual const std::string& GetName() const = 0;
    // The type and array-ness, and the default value (may be null).
    virtual const TCIMValue& GetDefaultValue() const = 0;
    virtual void SetDefaultValue(const TCIMValue& value) = 0;
    // Fixed array size; 0 for a scalar or a variable-size array.
    virtual unsigned int GetArraySize() const = 0;
    virtual void SetArraySize(unsigned int size) = 0;
    // For references: the class the reference points to ("" for any class).
    virtual const std::string& GetReferenceClass() const = 0;
    virtual void SetReferenceClass(const std::string& className) = 0;
    // CIM-XML CLASSORIGIN ("" when not given) and PROPAGATED.
    virtual const std::string& GetClassOrigin() const = 0;
    virtual void SetClassOrigin(const std::string& className) = 0;
    virtual bool IsPropagated() const = 0;
    virtual void SetPropagated(bool propagated) = 0;
    // True when the element carries the qualifier Key with the value true.
    virtual bool IsKey() const = 0;
};

} // namespace NQOVKSV20
