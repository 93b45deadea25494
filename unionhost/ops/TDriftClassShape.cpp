/*
 * Flattens a class definition, as the host interfaces report it, into maps of plain text that can
 * be compared without going back to the host. Take drives the work: it enumerates properties,
 * methods and keys through small collecting callbacks, then turns each declaration into a feature
 * holding its type text, qualifiers and default. Qualifiers of the class, its properties, its
 * methods and their parameters all pass through TakeQualifiers, and values through ValueText, so
 * equal definitions yield equal texts.
 */
#include "unionhost/ops/TDriftClassShape.h"

#include <boost/bind/bind.hpp>

#include "host/ICIMClass.h"
#include "host/ICIMMethodDecl.h"
#include "host/ICIMPropertyDecl.h"
#include "host/ICIMQualifier.h"
#include "host/TCIMValue.h"
#include "unionhost/format/TTextWriter.h"

namespace NQOVKSV20 {

namespace {

// "uint16[]", "string[4]", "EX_System REF".
std::string TypeText(const ICIMPropertyDecl& decl)
{
    // The type comes from the default value object, which is asked for it even when the value
    // itself is null.
    const TCIMValue& value = decl.GetDefaultValue();
    std::string text = value.GetType() == TCIMValue::TCIMType::kReference
                           ? (decl.GetReferenceClass().empty() ? "object" : decl.GetReferenceClass()) + " REF"
                           : std::string(value.GetType().GetName());
    // An array size of 0 prints as "[]", so a bounded and an unbounded array of one type give
    // different texts.
    if (value.IsArray()) {
        text += decl.GetArraySize() == 0 ? "[]" : "[" + std::to_string(decl.GetArraySize()) + "]";
    }
    return text;
}

template <typename TElement>
bool Collect(std::vector<boost::shared_ptr<TElement>>& into, boost::shared_ptr<TElement> element)
{
    into.push_back(element);
    return true;
}

bool CollectKey(std::set<std::string, TNoCase>& into, const std::string* name)
{
    into.insert(*name);
    return true;
}

} // namespace

std::string TDriftClassShape::ValueText(const TCIMValue& value)
{
    if (value.IsNull()) {
        return "null";
    }
    if (!value.IsArray()) {
        // A scalar that is not null but holds no element gives empty text, which stays distinct
        // from "null".
        return value.GetElements().empty() ? std::string() : std::string(value.GetElements().front());
    }
    std::string text = "{";
    for (const std::string_view element : value.GetElements()) {
        text += text.size() > 1 ? ", " : "";
        text += element;
    }
    return text + "}";
}

TDriftClassShape::TTextMap TDriftClassShape::TakeQualifiers(const ICIMNamedElement& element)
{
    std::vector<boost::shared_ptr<ICIMQualifier>> qualifiers;
    // boost::bind copies its arguments; without boost::ref the callback would fill a copy and the
    // local vector would stay empty.
    element.EnumerateQualifiers(boost::bind(&Collect<ICIMQualifier>, boost::ref(qualifiers), boost::placeholders::_1),
                                TContextMap());
    TTextMap texts;
    for (const boost::shared_ptr<ICIMQualifier>& qualifier : qualifiers) {
        // The map ignores case, so a second qualifier whose name differs only in case overwrites
        // the first one's texts.
        texts[qualifier->GetName()] =
            TQualifierText{ValueText(qualifier->GetValue()), TTextWriter::FormatFlavor(qualifier->GetFlavor())};
    }
    return texts;
}

TDriftClassShape TDriftClassShape::Take(const boost::shared_ptr<ICIMClass>& cimClass)
{
    const TContextMap none;
    TDriftClassShape shape;
    const boost::shared_ptr<ICIMClass> superClass = cimClass->GetSuperClass(none);
    if (superClass) {
        shape.fSuperClass = superClass->GetName(none);
    }
    shape.fQualifiers = TakeQualifiers(*cimClass);

    std::vector<boost::shared_ptr<ICIMPropertyDecl>> properties;
    cimClass->EnumeratePropertyDecls(
        boost::bind(&Collect<ICIMPropertyDecl>, boost::ref(properties), boost::placeholders::_1), none);
    for (const boost::shared_ptr<ICIMPropertyDecl>& decl : properties) {
        TFeature& feature = shape.fProperties[decl->GetName()];
        feature.fName = decl->GetName();
        feature.fType = TypeText(*decl);
        feature.fQualifiers = TakeQualifiers(*decl);
        // The flag tells a missing default from one whose text is empty; fDefault is empty in both
        // cases.
        feature.fHasDefault = !decl->GetDefaultValue().IsNull();
        feature.fDefault = feature.fHasDefault ? ValueText(decl->GetDefaultValue()) : std::string();
    }

    std::vector<boost::shared_ptr<ICIMMethodDecl>> methods;
    cimClass->EnumerateMethodDecls(boost::bind(&Collect<ICIMMethodDecl>, boost::ref(methods), boost::placeholders::_1),
                                   none);
    for (const boost::shared_ptr<ICIMMethodDecl>& decl : methods) {
        std::vector<boost::shared_ptr<ICIMPropertyDecl>> parameters;
        decl->EnumerateParameters(
            boost::bind(&Collect<ICIMPropertyDecl>, boost::ref(parameters), boost::placeholders::_1), none);
        const std::string returnType = decl->GetReturnType().GetName();
        // Grows to the full signature: a uint32 method Start with parameters string Name and
        // uint16[] Modes becomes "uint32 Start(string Name, uint16[] Modes)". A changed parameter
        // name, type or order therefore shows as a changed method type.
        std::string signature = (returnType.empty() ? "void" : returnType) + " " + decl->GetName() + "(";
        TFeature& feature = shape.fMethods[decl->GetName()];
        for (std::size_t index = 0; index < parameters.size(); ++index) {
            const ICIMPropertyDecl& parameter = *parameters[index];
            signature += (index > 0 ? ", " : "") + TypeText(parameter) + " " + parameter.GetName();
            for (const auto& qualifier : TakeQualifiers(parameter)) {
                // The key leaves out the method name: qualifier In on parameter Force is stored as
                // "(Force).In", and the comparison puts the method name in front.
                feature.fParameterQualifiers["(" + parameter.GetName() + ")." + qualifier.first] = qualifier.second;
            }
        }
        feature.fName = decl->GetName();
        feature.fType = signature + ")";
        feature.fQualifiers = TakeQualifiers(*decl);
    }

    cimClass->EnumerateKeyNames(boost::bind(&CollectKey, boost::ref(shape.fKeys), boost::placeholders::_1), none);
    return shape;
}

} // namespace NQOVKSV20
