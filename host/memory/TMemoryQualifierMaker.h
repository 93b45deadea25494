#pragma once

#include <utility>

#include <boost/shared_ptr.hpp>

#include "host/ICIMQualifier.h"
#include "host/ICIMQualifierDecl.h"
#include "host/TCIMValue.h"
#include "host/memory/TMemoryQualifier.h"

namespace NQOVKSV20 {

// Every qualified element of the memory model makes its qualifiers with
// TMemoryQualifier::FromDecl. A loader that finds this base on an element
// hands the value over instead of having AllocateQualifier copy it.
class TMemoryQualifierMaker {
public:
    boost::shared_ptr<ICIMQualifier> MakeQualifier(const boost::shared_ptr<const ICIMQualifierDecl>& decl,
                                                   TCIMValue&& value, ICIMQualifierDecl::EFlavor flavor) const
    {
        return TMemoryQualifier::FromDecl(decl, std::move(value), flavor);
    }

protected:
    ~TMemoryQualifierMaker() = default;
};

} // namespace NQOVKSV20
