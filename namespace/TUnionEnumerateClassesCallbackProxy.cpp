#include "namespace/TUnionEnumerateClassesCallbackProxy.h"

#include "namespace/TUnionNamespace.h"

namespace NQOVKSV20 {

TUnionEnumerateClassesCallbackProxy::TUnionEnumerateClassesCallbackProxy(
    boost::weak_ptr<TUnionNamespace> unionNamespace,
    const boost::function<bool(boost::shared_ptr<ICIMClass>)>* callback, bool* result, TReportedNames* reportedNames)
    : fUnionNamespace(unionNamespace), fCallback(callback), fResult(result), fReportedNames(reportedNames)
{
}

bool TUnionEnumerateClassesCallbackProxy::operator()(boost::shared_ptr<ICIMClass> cls) const
{
    const std::string& name = cls->GetName(TContextMap());
    // One descent answers whether the name was let through and where it goes.
    const TReportedNames::iterator found = fReportedNames->lower_bound(name);
    if (found != fReportedNames->end() && found->first == name) {
        return true;
    }
    // The name counts as reported before the lookup, even if that or the callback fails.
    const TReportedNames::iterator reported = fReportedNames->emplace_hint(found, name, true);
    // An expired namespace fails the pointer check here and ends the enumeration.
    const boost::shared_ptr<ICIMNamespace> unionNamespace = fUnionNamespace.lock();
    const boost::shared_ptr<ICIMClass> answer = unionNamespace->GetClass(reported->first, TContextMap());
    *fResult = (*fCallback)(answer);
    return *fResult;
}

} // namespace NQOVKSV20
