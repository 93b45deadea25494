/*
 * Turns the callback enumerations of classes, methods and elements into vectors. Each getter
 * passes its own empty list to a shared appending callback and returns that list right after the
 * call, so it relies on the enumeration having delivered its items by then. An element without
 * members gives an empty list.
 */
#include "unionhost/format/TClassMembers.h"

namespace NQOVKSV20 {

namespace {

// A callback that appends what it is given, skipping empty pointers.
template <typename TItem>
boost::function<bool(boost::shared_ptr<TItem>)> AppendTo(std::vector<boost::shared_ptr<TItem>>& items)
{
    // The list is captured by reference, so the callback must not be used after the getter
    // returns.
    return [&items](boost::shared_ptr<TItem> item) {
        if (item) {
            items.push_back(item);
        }
        return true;
    };
}

} // namespace

TClassMembers::TPropertyDecls TClassMembers::GetPropertyDecls(const ICIMClass& cimClass)
{
    TPropertyDecls decls;
    cimClass.EnumeratePropertyDecls(AppendTo(decls), TContextMap());
    return decls;
}

TClassMembers::TMethodDecls TClassMembers::GetMethodDecls(const ICIMClass& cimClass)
{
    TMethodDecls decls;
    cimClass.EnumerateMethodDecls(AppendTo(decls), TContextMap());
    return decls;
}

TClassMembers::TPropertyDecls TClassMembers::GetParameters(const ICIMMethodDecl& method)
{
    TPropertyDecls parameters;
    method.EnumerateParameters(AppendTo(parameters), TContextMap());
    return parameters;
}

TClassMembers::TQualifiers TClassMembers::GetQualifiers(const ICIMNamedElement& element)
{
    TQualifiers qualifiers;
    element.EnumerateQualifiers(AppendTo(qualifiers), TContextMap());
    return qualifiers;
}

} // namespace NQOVKSV20
