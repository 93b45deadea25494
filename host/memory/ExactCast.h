#pragma once

#include <type_traits>
#include <typeinfo>

namespace NQOVKSV20 {

// The object as the model's own final type, or null when it is another
// implementation of the interface. For a final type this is what a
// dynamic_cast answers, from one comparison of type identities instead of a
// walk of the class hierarchy: the loader asks it of every repeated member.
template <class TFinal, class TBase> TFinal* ExactCast(TBase* object)
{
    static_assert(std::is_final<typename std::remove_const<TFinal>::type>::value, "only a final type has one identity");
    return object != nullptr && typeid(*object) == typeid(TFinal) ? static_cast<TFinal*>(object) : nullptr;
}

} // namespace NQOVKSV20
