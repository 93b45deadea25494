#pragma once

#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/TNamespacePopulator.h"

namespace NQOVKSV20 {

class ICIMNamespace;

// While it stands, a file the namespace populator cannot load is left out
// instead of ending the caller's population: the plug-in goes on with the
// next listed schema file and the host starts, so the load health can name
// every file that failed. The loader has logged each fault at severity 0
// already; the skipper adds no line of its own. Stands in front of any
// populate function installed before it and puts that back when it goes.
class TSchemaFileSkipper {
public:
    typedef std::pair<std::string, std::string> TSkipped; // path, what failed

    TSchemaFileSkipper();
    ~TSchemaFileSkipper();
    TSchemaFileSkipper(const TSchemaFileSkipper&) = delete;
    TSchemaFileSkipper& operator=(const TSchemaFileSkipper&) = delete;

    const std::vector<TSkipped>& GetSkipped() const { return fSkipped; }

private:
    TNamespacePopulator::TElementList Load(boost::shared_ptr<ICIMNamespace> target, const std::string& path);

    TNamespacePopulator::TPopulateFunction fPrevious;
    std::vector<TSkipped> fSkipped;
};

} // namespace NQOVKSV20
