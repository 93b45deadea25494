#include "namespace/TCallbackUpdateUnionClassMap.h"

#include <string>

#include <boost/make_shared.hpp>

#include "class/TUnionClass.h"
#include "namespace/TUnionNamespace.h"

namespace NQOVKSV20 {

TCallbackUpdateUnionClassMap::TCallbackUpdateUnionClassMap(boost::shared_ptr<TUnionNamespace> unionNamespace,
                                                           TContextMap& context)
    : fUnionNamespace(unionNamespace), fContext(context)
{
}

bool TCallbackUpdateUnionClassMap::operator()(boost::shared_ptr<ICIMClass> cls) const
{
    // The class holds its name for this call; the map keeps its own copy.
    const std::string& name = cls->GetName(TContextMap());
    TUnionNamespace::TUnionClassMap& unionClassMap = fUnionNamespace->fUnionClassMap;
    // One descent finds the entry or the place of a new one.
    const TUnionNamespace::TUnionClassMap::iterator entry = unionClassMap.lower_bound(name);
    if (entry != unionClassMap.end() && entry->first == name) {
        entry->second->AddUnderlyingClass(cls);
    } else {
        unionClassMap.emplace_hint(entry, name, boost::make_shared<TUnionClass>(fUnionNamespace, cls));
    }
    // Direct subclasses only: each of them descends by itself, so the walk is
    // depth first.
    const ICIMClass::TClassCallback recordSubclass(TCallbackUpdateUnionClassMap(fUnionNamespace, fContext));
    cls->EnumerateSubClasses(recordSubclass, false, fContext);
    return true;
}

} // namespace NQOVKSV20
