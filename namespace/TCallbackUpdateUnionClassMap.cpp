#include "namespace/TCallbackUpdateUnionClassMap.h"

#include <string>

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
    const std::string name = cls->GetName(TContextMap());
    TUnionNamespace::TUnionClassMap& unionClassMap = fUnionNamespace->fUnionClassMap;
    const TUnionNamespace::TUnionClassMap::iterator entry = unionClassMap.find(name);
    if (entry != unionClassMap.end()) {
        entry->second->AddUnderlyingClass(cls);
    } else {
        const boost::shared_ptr<TUnionClass> unionClass(new TUnionClass(fUnionNamespace, cls));
        unionClassMap.insert(TUnionNamespace::TUnionClassMap::value_type(name, unionClass));
    }
    // Direct subclasses only: each of them descends by itself, so the walk is depth first.
    const ICIMClass::TClassCallback recordSubclass = TCallbackUpdateUnionClassMap(fUnionNamespace, fContext);
    cls->EnumerateSubClasses(recordSubclass, false, fContext);
    return true;
}

} // namespace NQOVKSV20
