/*
 * Builds a small fixed set of instances that describe the server and its namespaces, then answers
 * lookups by scanning that set. The constructor does all the making through Make, which appends to
 * fInstances; afterwards the list does not change. Class definitions come from the repository, so
 * with no repository, or one without the classes, the scope stays empty and its lookups find
 * nothing.
 */
#include "unionhost/wbem/instances/TWbemInteropScope.h"

#include <unistd.h>

#include "host/ICIMPropertyDecl.h"

namespace NQOVKSV20 {

namespace {

const char kManagerClass[] = "CIM_ObjectManager";
const char kNamespaceClass[] = "CIM_Namespace";
const char kInManagerClass[] = "CIM_NamespaceInManager";
const char kSystemClass[] = "CIM_ComputerSystem";
const char kManagerName[] = "unionhost";

std::string HostName()
{
    // The buffer is zeroed and its last byte kept out of gethostname's reach, so the name is
    // terminated even when a long one is cut without a terminator.
    char name[256] = {0};
    return gethostname(name, sizeof(name) - 1) == 0 ? std::string(name) : std::string("localhost");
}

} // namespace

const char* const TWbemInteropScope::kName = "interop";

TWbemInteropScope::TWbemInteropScope(boost::shared_ptr<ICIMNamespace> repository,
                                     const std::vector<std::string>& namespaces)
    : fPath(kName), fRepository(repository)
{
    const std::string system = HostName();
    // Made before the namespaces, because each association below needs its path. It is empty when
    // the repository lacks the class.
    const boost::shared_ptr<ICIMInstance> manager =
        Make(kManagerClass, {{"SystemCreationClassName", kSystemClass},
                             {"SystemName", system},
                             {"CreationClassName", kManagerClass},
                             {"Name", kManagerName},
                             {"ElementName", kManagerName},
                             {"Description", "the WBEM front end of the union namespace host"}});
    std::vector<std::string> served(namespaces);
    // The interop namespace describes itself too: two names passed in give three namespace
    // instances. The caller's list must not already hold it, or two instances would have the same
    // path.
    served.push_back(kName);
    for (const std::string& name : served) {
        // The namespaces hold CIM classes: ClassType 2 is "CIM", and the
        // deprecated ClassInfo 3 "CIM 2.0" is the nearest of its values.
        const boost::shared_ptr<ICIMInstance> cimNamespace =
            Make(kNamespaceClass, {{"SystemCreationClassName", kSystemClass},
                                   {"SystemName", system},
                                   {"ObjectManagerCreationClassName", kManagerClass},
                                   {"ObjectManagerName", kManagerName},
                                   {"CreationClassName", kNamespaceClass},
                                   {"Name", name},
                                   {"ClassInfo", "3"},
                                   {"ClassType", "2"}});
        // An association is made when both its ends exist, so none is left with a missing end.
        if (manager && cimNamespace) {
            // The paths are taken after Make has set the properties, since the key values are part
            // of a path. TWbemInstanceAssociations parses this text back and compares it with the
            // source.
            Make(kInManagerClass,
                 {{"Antecedent", manager->GetPath().ToString()}, {"Dependent", cimNamespace->GetPath().ToString()}});
        }
    }
}

boost::shared_ptr<ICIMInstance> TWbemInteropScope::Make(const std::string& className, const TValues& values)
{
    const boost::shared_ptr<ICIMClass> cls =
        fRepository ? fRepository->GetClass(className, TContextMap()) : boost::shared_ptr<ICIMClass>();
    if (!cls) {
        return boost::shared_ptr<ICIMInstance>();
    }
    const boost::shared_ptr<ICIMInstance> instance = cls->AllocateInstance(TContextMap());
    for (const std::pair<std::string, std::string>& value : values) {
        // Older schemas lack some of these properties; the instance goes without them.
        const boost::shared_ptr<ICIMPropertyDecl> decl = cls->GetPropertyDecl(value.first, TContextMap());
        if (decl) {
            // The declared default value supplies the type for the conversion, so the table above
            // can hold plain text: "2" for ClassType becomes a value of whatever type the class
            // declares.
            instance->SetPropertyValue(value.first,
                                       TCIMValue::FromText(decl->GetDefaultValue().GetType(), value.second));
        }
    }
    // Kept in this list alone, which is what Enumerate, Get and AssociationInstances search.
    fInstances.push_back(instance);
    return instance;
}

boost::shared_ptr<ICIMClass> TWbemInteropScope::GetClass(const std::string& name)
{
    return fRepository ? fRepository->GetClass(name, TContextMap()) : boost::shared_ptr<ICIMClass>();
}

TWbemInstanceScope::TInstances TWbemInteropScope::Enumerate(const std::string& className)
{
    TInstances found;
    for (const boost::shared_ptr<ICIMInstance>& instance : fInstances) {
        const boost::shared_ptr<ICIMClass> cls = instance->GetClass();
        // Matches by ancestry, so asking for a superclass of the classes made here finds their
        // instances as well.
        if (cls && IsSameOrSubclass(*cls, className)) {
            found.push_back(instance);
        }
    }
    return found;
}

boost::shared_ptr<ICIMInstance> TWbemInteropScope::Get(const TCIMReference& path)
{
    for (const boost::shared_ptr<ICIMInstance>& instance : fInstances) {
        // The path must be equal as a whole, so a client has to give the key values that the
        // constructor set, the host name among them.
        if (instance->GetPath() == path) {
            return instance;
        }
    }
    return boost::shared_ptr<ICIMInstance>();
}

TWbemInstanceScope::TInstances TWbemInteropScope::AssociationInstances()
{
    TInstances found;
    for (const boost::shared_ptr<ICIMInstance>& instance : fInstances) {
        const boost::shared_ptr<ICIMClass> cls = instance->GetClass();
        // The class itself says whether it is an association, so the result does not depend on the
        // class names used by the constructor.
        if (cls && cls->IsAssociation(TContextMap())) {
            found.push_back(instance);
        }
    }
    return found;
}

} // namespace NQOVKSV20
