#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <gmock/gmock.h>

#include "class/TUnionClass.h"
#include "host/TKSVException.h"
#include "namespace/TUnionNamespace.h"
#include "tests/support/MockCIMClass.h"
#include "tests/support/MockCIMNamespace.h"
#include "tests/support/MockNamespaceProvider.h"

namespace NQOVKSV20 {
namespace test {

typedef testing::NiceMock<MockCIMClass> TNiceClass;
typedef testing::NiceMock<MockCIMNamespace> TNiceNamespace;
typedef std::vector<boost::shared_ptr<ICIMClass>> TClassList;

// The entry "repository" as the host writes it: the address of its own
// pointer to the repository, which must outlive the construction.
inline TContextMap RepositoryContext(const boost::shared_ptr<ICIMNamespace>& repository,
                                     TContextMap context = TContextMap())
{
    context["repository"] = TCIMValue(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&repository)));
    return context;
}

// A union namespace as the provider makes it, without the population.
inline boost::shared_ptr<TUnionNamespace> MakeUnionNamespace(const boost::shared_ptr<ICIMNamespace>& repository)
{
    return boost::shared_ptr<TUnionNamespace>(new TUnionNamespace(RepositoryContext(repository)));
}

// Compares shared pointers by the object only, so that an expectation does
// not keep the object alive (a copy in a matcher would make a cycle).
MATCHER_P(SameObject, raw, "is the same object")
{
    return arg.get() == raw;
}

// The status code of a TKSVException.
MATCHER_P(HasStatus, code, "has status " + testing::PrintToString(code))
{
    return arg.GetCode() == static_cast<unsigned int>(code);
}

// Reports the classes of a list as a host enumeration does: in order, until
// the callback answers false.
inline void ReportClasses(const TClassList& classes, const ICIMClass::TClassCallback& callback)
{
    for (const boost::shared_ptr<ICIMClass>& cls : classes) {
        if (!callback(cls)) {
            return;
        }
    }
}

// An underlying namespace with a class tree of mock classes, served by a
// provider of the name given. Every class records in fVisited when its name
// is asked; every class answers GetNamespace with this namespace.
class TFakeNamespace {
public:
    explicit TFakeNamespace(const std::string& providerName = "plugin")
        : fNamespace(new TNiceNamespace()), fProvider(new testing::NiceMock<MockNamespaceProvider>(providerName)),
          fRootClass(new TNiceClass("<root>"))
    {
        using testing::_;
        const boost::shared_ptr<TClassList> roots = Children(fRootClass.get());
        ON_CALL(*fNamespace, EnumerateRootClasses(_, _))
            .WillByDefault(
                [roots](const ICIMClass::TClassCallback& callback, TContextMap) { ReportClasses(*roots, callback); });
        ON_CALL(*fNamespace, GetClass("<root>", _)).WillByDefault(testing::Return(fRootClass));
        ON_CALL(*fNamespace, GetNamespaceProvider(_)).WillByDefault(testing::Return(fProvider));
    }

    // A class below parent, or a root class when parent is empty.
    boost::shared_ptr<TNiceClass> Add(const std::string& name,
                                      const boost::shared_ptr<TNiceClass>& parent = boost::shared_ptr<TNiceClass>())
    {
        using testing::_;
        const boost::shared_ptr<TNiceClass> cls(new TNiceClass(name));
        Children(parent ? parent.get() : fRootClass.get())->push_back(cls);
        std::vector<std::string>* visited = &fVisited;
        TNiceClass* raw = cls.get();
        ON_CALL(*cls, GetName(_)).WillByDefault([visited, raw](TContextMap) -> const std::string& {
            visited->push_back(raw->fName);
            return raw->fName;
        });
        const boost::weak_ptr<ICIMNamespace> home = fNamespace;
        ON_CALL(*cls, GetNamespace(_)).WillByDefault([home](TContextMap) { return home.lock(); });
        return cls;
    }

    boost::shared_ptr<TNiceNamespace> fNamespace;
    boost::shared_ptr<testing::NiceMock<MockNamespaceProvider>> fProvider;
    boost::shared_ptr<TNiceClass> fRootClass;
    std::vector<std::string> fVisited;

private:
    // The list of direct subclasses of cls, which its EnumerateSubClasses reports.
    boost::shared_ptr<TClassList> Children(TNiceClass* cls)
    {
        boost::shared_ptr<TClassList>& children = fChildren[cls];
        if (!children) {
            children.reset(new TClassList());
            const boost::shared_ptr<TClassList> list = children;
            ON_CALL(*cls, EnumerateSubClasses(testing::_, testing::_, testing::_))
                .WillByDefault([list](const ICIMClass::TClassCallback& callback, bool, TContextMap) {
                    ReportClasses(*list, callback);
                });
        }
        return children;
    }

    std::map<TNiceClass*, boost::shared_ptr<TClassList>> fChildren;
};

// The underlying classes of the union class of that name; empty when the map has none.
inline TClassList UnderlyingClassesOf(const TUnionNamespace& unionNamespace, const std::string& name)
{
    const TUnionNamespace::TUnionClassMap& map = unionNamespace.GetUnionClassMap();
    const TUnionNamespace::TUnionClassMap::const_iterator entry = map.find(name);
    return entry == map.end() ? TClassList() : entry->second->GetUnderlyingClasses();
}

inline std::vector<std::string> MapKeys(const TUnionNamespace& unionNamespace)
{
    std::vector<std::string> keys;
    for (const auto& entry : unionNamespace.GetUnionClassMap()) {
        keys.push_back(entry.first);
    }
    return keys;
}

} // namespace test
} // namespace NQOVKSV20
