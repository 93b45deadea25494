#include "unionhost/mof/TMofXmlWriter.h"

#include <sstream>

#include "host/ICIMQualifierDecl.h"
#include "host/TCIMReference.h"
#include "unionhost/format/TCimXmlWriter.h"

namespace NQOVKSV20 {

namespace {

typedef ICIMQualifierDecl Q;
typedef TCIMValue::TCIMType T;

// What a byte of text becomes in CIM-XML; null for a byte kept as it is, "" for one TCimXmlWriter decides on.
struct TEscapes {
    const char* fText[256] = {};
    TEscapes()
    {
        for (int c = 0; c < 0x20; ++c) {
            fText[c] = "";
        }
        for (int c = 0x80; c < 0x100; ++c) {
            fText[c] = "";
        }
        fText[static_cast<int>('&')] = "&amp;";
        fText[static_cast<int>('<')] = "&lt;";
        fText[static_cast<int>('>')] = "&gt;";
        fText[static_cast<int>('"')] = "&quot;";
        fText[static_cast<int>('\'')] = "&apos;";
        fText[static_cast<int>('\n')] = "&#10;";
        fText[0x7F] = "";
    }
};

const TEscapes kEscapes;

const char* TypeName(TMofSchema::EType type)
{
    return T(type).GetName();
}

} // namespace

// Runs of bytes that need nothing go out whole; text beyond ASCII or with
// control characters goes through the host program's writer, which checks UTF-8.
void TMofXmlWriter::Text(std::string_view text)
{
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* escape = kEscapes.fText[static_cast<unsigned char>(text[i])];
        if (escape == nullptr) {
            continue;
        }
        if (*escape == '\0') {
            fOut += TCimXmlWriter::Escape(std::string(text.substr(run)));
            return;
        }
        fOut.append(text.substr(run, i - run));
        fOut += escape;
        run = i + 1;
    }
    fOut.append(text.substr(run));
}

void TMofXmlWriter::Attribute(const char* name, std::string_view value)
{
    fOut += ' ';
    fOut += name;
    fOut += "=\"";
    Text(value);
    fOut += '"';
}

void TMofXmlWriter::Begin()
{
    // Most documents are smaller; it saves growing each from nothing.
    fOut.clear();
    fOut.reserve(32768);
    fOut += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CIM CIMVERSION=\"2.3\" DTDVERSION=\"2.2\">\n"
            "<DECLARATION>\n<DECLGROUP>\n";
}

void TMofXmlWriter::End()
{
    fOut += "</DECLGROUP>\n</DECLARATION>\n</CIM>\n";
}

void TMofXmlWriter::Value(const TCIMValue& value)
{
    if (value.IsNull() || value.GetType() == T::kNull) {
        return;
    }
    if (value.GetType() == T::kReference) {
        // Paths only on instances and in defaults: rare enough for the stream writer.
        for (const std::string_view path : value.GetElements()) {
            std::ostringstream stream;
            TCimXmlWriter writer(stream);
            writer.WriteValueReference(TCIMReference::Parse(std::string(path)));
            fOut += stream.str();
        }
        return;
    }
    if (value.IsArray()) {
        fOut += "<VALUE.ARRAY>";
    }
    for (const std::string_view element : value.GetElements()) {
        fOut += "<VALUE>";
        Text(element);
        fOut += "</VALUE>";
    }
    if (value.IsArray()) {
        fOut += "</VALUE.ARRAY>";
    }
}

// DSP0201's defaults are overridable, to subclasses, not translatable.
void TMofXmlWriter::Flavor(unsigned int flavor)
{
    if ((flavor & Q::kFlavorOverridable) == 0) {
        fOut += " OVERRIDABLE=\"false\"";
    }
    if ((flavor & Q::kFlavorToSubclass) == 0) {
        fOut += " TOSUBCLASS=\"false\"";
    }
    if ((flavor & Q::kFlavorToInstance) != 0) {
        fOut += " TOINSTANCE=\"true\"";
    }
    if ((flavor & Q::kFlavorTranslatable) != 0) {
        fOut += " TRANSLATABLE=\"true\"";
    }
}

void TMofXmlWriter::Qualifier(const TMofSchema::TQualifier& qualifier, bool propagated)
{
    fOut += "<QUALIFIER";
    Attribute("NAME", qualifier.fName);
    Attribute("TYPE", TypeName(qualifier.fValue.GetType()));
    if (propagated) {
        fOut += " PROPAGATED=\"true\"";
    }
    Flavor(qualifier.fFlavor);
    fOut += '>';
    Value(qualifier.fValue);
    fOut += "</QUALIFIER>";
}

void TMofXmlWriter::Qualifiers(const TMofSchema::TQualifierUses& uses)
{
    for (const auto& use : uses) {
        Qualifier(*use.fQualifier, use.fPropagated);
    }
}

void TMofXmlWriter::Qualifiers(const std::vector<TMofSchema::TQualifier>& qualifiers)
{
    for (const auto& qualifier : qualifiers) {
        if (qualifier.fValid) {
            Qualifier(qualifier, false);
        }
    }
}

void TMofXmlWriter::Origin(const std::string& classOrigin, bool propagated)
{
    Attribute("CLASSORIGIN", classOrigin);
    if (propagated) {
        fOut += " PROPAGATED=\"true\"";
    }
}

std::string TMofXmlWriter::QualifierDeclarations(const std::vector<TMofSchema::TQualifierDecl>& decls)
{
    Begin();
    const std::pair<unsigned int, const char*> scopes[] = {
        {Q::kScopeClass, "CLASS"},           {Q::kScopeAssociation, "ASSOCIATION"}, {Q::kScopeReference, "REFERENCE"},
        {Q::kScopeProperty, "PROPERTY"},     {Q::kScopeMethod, "METHOD"},           {Q::kScopeParameter, "PARAMETER"},
        {Q::kScopeIndication, "INDICATION"},
    };
    for (const auto& decl : decls) {
        fOut += "<QUALIFIER.DECLARATION";
        Attribute("NAME", decl.fName);
        Attribute("TYPE", TypeName(decl.fType));
        if (decl.fArray) {
            fOut += " ISARRAY=\"true\"";
            if (decl.fArraySize != 0) {
                Attribute("ARRAYSIZE", std::to_string(decl.fArraySize));
            }
        }
        Flavor(decl.fFlavor);
        fOut += "><SCOPE";
        for (const auto& scope : scopes) {
            if ((decl.fScope & scope.first) != 0) {
                fOut += ' ';
                fOut += scope.second;
                fOut += "=\"true\"";
            }
        }
        fOut += "/>";
        Value(decl.fValue);
        fOut += "</QUALIFIER.DECLARATION>\n";
    }
    End();
    return std::move(fOut);
}

// Every subclass inherits a member with the same origin and qualifiers, so its element is written once.
template <class TWrite> void TMofXmlWriter::Inherited(const void* member, bool propagated, TWrite write)
{
    if (!propagated) {
        write();
        return;
    }
    const auto cached = fInheritedMembers.find(member);
    if (cached != fInheritedMembers.end()) {
        fOut += cached->second;
        return;
    }
    const std::size_t start = fOut.size();
    write();
    fInheritedMembers.emplace(member, fOut.substr(start));
}

// The start tag of a property's element up to its origin; gives the element's name.
const char* TMofXmlWriter::PropertyStart(const TMofSchema::TProperty& property)
{
    const char* element = property.fType == T::kReference ? "PROPERTY.REFERENCE"
                          : property.fArray               ? "PROPERTY.ARRAY"
                                                          : "PROPERTY";
    fOut += '<';
    fOut += element;
    Attribute("NAME", property.fName);
    if (property.fType == T::kReference) {
        Attribute("REFERENCECLASS", property.fReferenceClass);
    } else {
        Attribute("TYPE", TypeName(property.fType));
        if (property.fArraySize != 0) {
            Attribute("ARRAYSIZE", std::to_string(property.fArraySize));
        }
    }
    return element;
}

void TMofXmlWriter::Property(const TMofSchema::TUse<TMofSchema::TProperty>& use)
{
    const TMofSchema::TProperty& property = *use.fMember;
    const char* element = PropertyStart(property);
    Origin(*use.fClassOrigin, use.fPropagated);
    fOut += '>';
    Qualifiers(*use.fQualifiers);
    Value(property.fValue);
    fOut += "</";
    fOut += element;
    fOut += ">\n";
}

void TMofXmlWriter::Parameter(const TMofSchema::TProperty& parameter)
{
    const bool reference = parameter.fType == T::kReference;
    const char* element = reference ? (parameter.fArray ? "PARAMETER.REFARRAY" : "PARAMETER.REFERENCE")
                                    : (parameter.fArray ? "PARAMETER.ARRAY" : "PARAMETER");
    fOut += '<';
    fOut += element;
    Attribute("NAME", parameter.fName);
    if (reference) {
        Attribute("REFERENCECLASS", parameter.fReferenceClass);
    } else {
        Attribute("TYPE", TypeName(parameter.fType));
    }
    if (parameter.fArraySize != 0) {
        Attribute("ARRAYSIZE", std::to_string(parameter.fArraySize));
    }
    fOut += '>';
    Qualifiers(parameter.fQualifiers);
    fOut += "</";
    fOut += element;
    fOut += '>';
}

void TMofXmlWriter::Method(const TMofSchema::TUse<TMofSchema::TMethod>& use)
{
    const TMofSchema::TMethod& method = *use.fMember;
    fOut += "<METHOD";
    Attribute("NAME", method.fName);
    Attribute("TYPE", TypeName(method.fReturnType));
    Origin(*use.fClassOrigin, use.fPropagated);
    fOut += '>';
    Qualifiers(*use.fQualifiers);
    for (const auto& parameter : method.fParameters) {
        Parameter(parameter);
    }
    fOut += "</METHOD>\n";
}

std::string TMofXmlWriter::Class(const TMofSchema::TClass& cimClass)
{
    Begin();
    fOut += "<VALUE.OBJECT>\n<CLASS";
    Attribute("NAME", cimClass.fName);
    if (!cimClass.fSuperClass.empty()) {
        Attribute("SUPERCLASS", cimClass.fSuperClass);
    }
    fOut += ">\n";
    Qualifiers(cimClass.fUses);
    fOut += '\n';
    for (const auto& use : cimClass.fAllProperties) {
        Inherited(use.fMember, use.fPropagated, [this, &use]() { Property(use); });
    }
    for (const auto& use : cimClass.fAllMethods) {
        Inherited(use.fMember, use.fPropagated, [this, &use]() { Method(use); });
    }
    fOut += "</CLASS>\n</VALUE.OBJECT>\n";
    End();
    return std::move(fOut);
}

void TMofXmlWriter::Instance(const TMofSchema::TInstance& instance)
{
    fOut += "<VALUE.OBJECT>\n<INSTANCE";
    Attribute("CLASSNAME", instance.fClassName);
    fOut += ">\n";
    Qualifiers(instance.fQualifiers);
    for (const auto& value : instance.fValues) {
        const char* element = PropertyStart(*value.fProperty);
        fOut += '>';
        Value(value.fValue);
        fOut += "</";
        fOut += element;
        fOut += ">\n";
    }
    fOut += "</INSTANCE>\n</VALUE.OBJECT>\n";
}

std::string TMofXmlWriter::Instances(const std::vector<const TMofSchema::TInstance*>& instances)
{
    Begin();
    for (const TMofSchema::TInstance* instance : instances) {
        Instance(*instance);
    }
    End();
    return std::move(fOut);
}

} // namespace NQOVKSV20
