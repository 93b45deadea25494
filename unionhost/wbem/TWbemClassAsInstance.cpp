/*
 * Adapts a class to the instance interface, so that code that writes instances can write a class.
 * The class name is read once at construction and serves as both class name and keyless path,
 * while the properties are built anew from the declarations at each enumeration. Calls that would
 * change the view throw kRefused.
 */
#include "unionhost/wbem/TWbemClassAsInstance.h"

#include <vector>

#include "host/ICIMProperty.h"
#include "host/ICIMPropertyDecl.h"
#include "host/TKSVException.h"

namespace NQOVKSV20 {

namespace {

// A declared property with its default value, read only.
class TDefaultProperty : public ICIMProperty {
public:
    // Name and default are held here, so the references the getters return stay valid as long as
    // this object does.
    explicit TDefaultProperty(const ICIMPropertyDecl& decl) : fName(decl.GetName()), fValue(decl.GetDefaultValue()) {}
    void Validate(TContextMap) const override {}
    const std::string& GetName() const override { return fName; }
    const TCIMValue& GetValue() const override { return fValue; }
    void SetValue(const TCIMValue&) override
    {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kRefused), "a class shown as an instance holds no values");
    }

private:
    std::string fName;
    TCIMValue fValue;
};

} // namespace

// cimClass must not be empty, since its name is read at once.
TWbemClassAsInstance::TWbemClassAsInstance(boost::shared_ptr<ICIMClass> cimClass)
    : fClass(cimClass), fName(cimClass->GetName(TContextMap()))
{
}

TWbemClassAsInstance::~TWbemClassAsInstance() = default;

void TWbemClassAsInstance::Validate(TContextMap) const {}

void TWbemClassAsInstance::SetPath(const TCIMReference&)
{
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kRefused), "a class shown as an instance has no path to set");
}

boost::shared_ptr<ICIMProperty> TWbemClassAsInstance::GetProperty(const std::string&) const
{
    // Empty for every name, even one that EnumerateProperties reports.
    return boost::shared_ptr<ICIMProperty>();
}

void TWbemClassAsInstance::SetPropertyValue(const std::string&, const TCIMValue&)
{
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kRefused), "a class shown as an instance holds no values");
}

// Every declared property with its default, so that a client shows the
// class's properties as it shows an instance's.
void TWbemClassAsInstance::EnumerateProperties(
    const boost::function<bool(boost::shared_ptr<ICIMProperty>)>& callback) const
{
    // Gathered first, so the callback runs after the class has finished its own enumeration; it
    // ends the loop below by returning false.
    std::vector<boost::shared_ptr<ICIMProperty>> properties;
    fClass->EnumeratePropertyDecls(
        [&properties](boost::shared_ptr<ICIMPropertyDecl> decl) {
            if (decl) {
                properties.push_back(boost::shared_ptr<ICIMProperty>(new TDefaultProperty(*decl)));
            }
            return true;
        },
        TContextMap());
    for (const boost::shared_ptr<ICIMProperty>& property : properties) {
        if (!callback(property)) {
            return;
        }
    }
}

} // namespace NQOVKSV20
