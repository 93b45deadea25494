#pragma once

#include <string>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "host/ICIMElement.h"
#include "host/ICIMNamedElement.h"
#include "host/ICIMPropertyDecl.h"
#include "host/TCIMValue.h"

namespace NQOVKSV20 {

// A method declared by a class, with its parameters in declaration order.
class ICIMMethodDecl : public ICIMElement, public ICIMNamedElement {
public:
    virtual const std::string& GetName() const = 0;
    virtual TCIMValue::TCIMType GetReturnType() const = 0;
    virtual const std::string& GetClassOrigin() const = 0;
    virtual void SetClassOrigin(const std::string& className) = 0;
    virtual bool IsPropagated() const = 0;
    virtual void SetPropagated(bool propagated) = 0;
    // Adds a parameter; type and array-ness come from the prototype value.
    // Throws TKSVException kAlreadyExists for a second parameter of one name.
    virtual boost::shared_ptr<ICIMPropertyDecl> AllocateParameter(const std::string& name, const TCIMValue& prototype,
                                                                  TContextMap context) = 0;
    virtual boost::shared_ptr<ICIMPropertyDecl> GetParameter(const std::string& name, TContextMap context) const = 0;
    virtual void EnumerateParameters(const boost::function<bool(boost::shared_ptr<ICIMPropertyDecl>)>& callback,
                                     TContextMap context) const = 0;
};

} // namespace NQOVKSV20
