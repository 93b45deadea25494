#pragma once

#include <string>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "host/ICIMQualifierDecl.h"
#include "host/TCIMValue.h"
#include "host/TContextMap.h"

namespace NQOVKSV20 {

class ICIMQualifier;

// An element that carries qualifiers (classes, properties, methods, parameters).
class ICIMNamedElement {
public:
    virtual ~ICIMNamedElement();
    // Adds or replaces the qualifier of that name.
    virtual void AddQualifier(boost::shared_ptr<ICIMQualifier> qualifier, TContextMap context) = 0;
    // Makes a qualifier from a declaration, with the declaration's flavor; not added.
    virtual boost::shared_ptr<ICIMQualifier> AllocateQualifier(boost::shared_ptr<const ICIMQualifierDecl> decl,
                                                               const TCIMValue& value, TContextMap context) const = 0;
    virtual boost::shared_ptr<ICIMQualifier> AllocateQualifier(boost::shared_ptr<const ICIMQualifierDecl> decl,
                                                               const TCIMValue& value,
                                                               ICIMQualifierDecl::EFlavor flavor,
                                                               TContextMap context) const = 0;
    // Empty pointer when the element has no qualifier of that name (names compare without case).
    virtual boost::shared_ptr<ICIMQualifier> GetQualifier(const std::string& name, TContextMap context) const = 0;
    virtual void EnumerateQualifiers(const boost::function<bool(boost::shared_ptr<ICIMQualifier>)>& callback,
                                     TContextMap context) const = 0;
    // Also tells whether the qualifier was propagated from a superclass.
    virtual boost::shared_ptr<ICIMQualifier> GetQualifier(const std::string& name, bool& propagated,
                                                          TContextMap context) const = 0;
};

} // namespace NQOVKSV20
