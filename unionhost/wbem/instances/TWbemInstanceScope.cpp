/*
 * Decides class ancestry by name, walking from a class up through its superclasses.
 */
#include "unionhost/wbem/instances/TWbemInstanceScope.h"

#include "host/memory/TNoCase.h"

namespace NQOVKSV20 {

TWbemInstanceScope::~TWbemInstanceScope() = default;

bool TWbemInstanceScope::IsSameOrSubclass(const ICIMClass& cls, const std::string& ancestor)
{
    if (TNoCase::Equal(cls.GetName(TContextMap()), ancestor)) {
        return true;
    }
    // The class itself was compared above, so the walk starts at its superclass. It ends with
    // false when GetSuperClass gives an empty pointer.
    for (boost::shared_ptr<ICIMClass> super = cls.GetSuperClass(TContextMap()); super;
         super = super->GetSuperClass(TContextMap())) {
        if (TNoCase::Equal(super->GetName(TContextMap()), ancestor)) {
            return true;
        }
    }
    return false;
}

} // namespace NQOVKSV20
