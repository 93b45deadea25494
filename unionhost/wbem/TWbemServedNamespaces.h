#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/ICIMNamespace.h"

namespace NQOVKSV20 {

// What the front end serves: the union namespace under its name, the
// repository behind it, and each attached namespace under its own path
// ("root/union/plugin") with the provider it names, in order of attachment.
struct TWbemServedNamespaces {
    struct TUnderlying {
        std::string fPath;
        std::string fProvider;
        boost::shared_ptr<ICIMNamespace> fNamespace;
    };

    boost::shared_ptr<ICIMNamespace> fUnion;
    std::string fUnionName = "root/union";
    // May be empty: then the union namespace's class lookup is the only one.
    boost::shared_ptr<ICIMNamespace> fRepository;
    std::vector<TUnderlying> fUnderlying;
};

} // namespace NQOVKSV20
