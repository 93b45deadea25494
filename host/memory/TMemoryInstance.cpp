/*
 * Holds an instance's property values in memory and ties them to the class that declares them. A
 * value goes in through SetPropertyValue, which first checks that the class declares the property;
 * lookups and enumeration then read the same list. The object path is worked out from the key
 * values each time it is asked for, unless one was set explicitly. Because the class is held
 * weakly, methods that need it lock it first, and they differ in what they do when it has gone.
 */
#include "host/memory/TMemoryInstance.h"

#include "host/ICIMPropertyDecl.h"
#include "host/TKSVException.h"
#include "host/memory/TMemoryClass.h"
#include "host/memory/TMemoryProperty.h"

namespace NQOVKSV20 {

TMemoryInstance::TMemoryInstance(boost::shared_ptr<TMemoryClass> cimClass)
    : fClassName(cimClass->GetName(TContextMap())), fClass(cimClass)
{
}

void TMemoryInstance::Validate(TContextMap context) const
{
    const boost::shared_ptr<TMemoryClass> cimClass = fClass.lock();
    if (!cimClass) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter),
                            "the class " + fClassName + " of the instance no longer exists");
    }
    const TCIMReference path = GetPath();
    std::string missing;
    // Returning false ends the enumeration, so the error names the first key found without a
    // value. The values come from GetPath, so with an explicit path it is that path's bindings
    // that are checked, not the properties.
    cimClass->EnumerateKeyNames(
        [&](const std::string* name) {
            const TCIMValue* value = path.GetKeyValue(*name);
            if (value == nullptr || value->IsNull()) {
                missing = *name;
                return false;
            }
            return true;
        },
        context);
    if (!missing.empty()) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter),
                            "instance of " + fClassName + " without a value for its key " + missing);
    }
}

boost::shared_ptr<ICIMClass> TMemoryInstance::GetClass() const
{
    return fClass.lock();
}

TCIMReference TMemoryInstance::GetPath() const
{
    // An explicit path wins over the key properties, and later changes to those properties do not
    // alter it.
    if (fPath) {
        return *fPath;
    }
    TCIMReference path(fClassName);
    const boost::shared_ptr<TMemoryClass> cimClass = fClass.lock();
    // Without the class the key names are unknown, so the path carries just the class name instead
    // of failing.
    if (!cimClass) {
        return path;
    }
    cimClass->EnumerateKeyNames(
        [&](const std::string* name) {
            const boost::shared_ptr<ICIMProperty> property = fProperties.Find(*name);
            // A key that is unset or null adds no binding, which is how Validate comes to notice
            // it.
            if (property && !property->GetValue().IsNull()) {
                path.AddKeyBinding(*name, property->GetValue());
            }
            return true;
        },
        TContextMap());
    return path;
}

void TMemoryInstance::SetPath(const TCIMReference& path)
{
    fPath = path;
}

boost::shared_ptr<ICIMProperty> TMemoryInstance::GetProperty(const std::string& name) const
{
    return fProperties.Find(name);
}

void TMemoryInstance::SetPropertyValue(const std::string& name, const TCIMValue& value)
{
    const boost::shared_ptr<TMemoryClass> cimClass = LockClass("set " + name);
    const boost::shared_ptr<ICIMPropertyDecl> decl = cimClass->GetPropertyDecl(name, TContextMap());
    if (!decl) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kNotFound),
                            "class " + fClassName + " has no property " + name);
    }
    const boost::shared_ptr<ICIMProperty> existing = fProperties.Find(name);
    if (existing) {
        existing->SetValue(value);
        return;
    }
    // The property takes its name and default from the declaration, not from the caller's
    // spelling.
    fProperties.Add(
        boost::shared_ptr<ICIMProperty>(new TMemoryProperty(decl->GetName(), decl->GetDefaultValue(), value)));
}

// Visits properties that have been given a value; one that is declared but was never set is not in
// the list.
void TMemoryInstance::EnumerateProperties(const boost::function<bool(boost::shared_ptr<ICIMProperty>)>& callback) const
{
    for (const auto& property : fProperties.Items()) {
        if (!callback(property)) {
            return;
        }
    }
}

// The returned pointer keeps the class alive for as long as the caller holds it.
boost::shared_ptr<TMemoryClass> TMemoryInstance::LockClass(const std::string& operation) const
{
    const boost::shared_ptr<TMemoryClass> cimClass = fClass.lock();
    if (!cimClass) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kNotFound),
                            "cannot " + operation + ": the class " + fClassName + " of the instance no longer exists");
    }
    return cimClass;
}

} // namespace NQOVKSV20
