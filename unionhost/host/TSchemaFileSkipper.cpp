#include "unionhost/host/TSchemaFileSkipper.h"

#include <exception>

#include <boost/bind/bind.hpp>

namespace NQOVKSV20 {

TSchemaFileSkipper::TSchemaFileSkipper()
{
    using namespace boost::placeholders;
    fPrevious = TNamespacePopulator::SetPopulateFunction(boost::bind(&TSchemaFileSkipper::Load, this, _1, _2));
}

TSchemaFileSkipper::~TSchemaFileSkipper()
{
    TNamespacePopulator::SetPopulateFunction(fPrevious);
}

TNamespacePopulator::TElementList TSchemaFileSkipper::Load(boost::shared_ptr<ICIMNamespace> target,
                                                           const std::string& path)
{
    try {
        if (fPrevious) {
            return fPrevious(target, path);
        }
        // Out of the way for the one call, so that the loader itself runs.
        const TNamespacePopulator::TPopulateFunction self =
            TNamespacePopulator::SetPopulateFunction(TNamespacePopulator::TPopulateFunction());
        struct TReinstall {
            const TNamespacePopulator::TPopulateFunction& fSelf;
            ~TReinstall() { TNamespacePopulator::SetPopulateFunction(fSelf); }
        } reinstall{self};
        return TNamespacePopulator::PopulateFromXMLFile(target, path);
    } catch (const std::exception& fault) {
        fSkipped.push_back(TSkipped(path, fault.what()));
    }
    return TNamespacePopulator::TElementList();
}

} // namespace NQOVKSV20
