/*
 * Formats classes, instances and qualifier declarations as text on a stream. The Write methods lay
 * out the lines, and the static Format methods and the helpers below build the strings for values,
 * flavors and qualifier lists. Default values do double duty: they supply the type and the array
 * mark of a property, parameter or qualifier even when they are null. A class passes its own name
 * down to its members, so that each can tell whether it was defined elsewhere.
 */
#include "unionhost/format/TTextWriter.h"

#include <vector>

#include "host/ICIMMethodDecl.h"
#include "host/ICIMProperty.h"
#include "host/ICIMPropertyDecl.h"
#include "host/ICIMQualifier.h"
#include "unionhost/format/TClassMembers.h"

namespace NQOVKSV20 {

namespace {

typedef TCIMValue::TCIMType T;

bool IsQuoted(TCIMValue::ECIMType type)
{
    // There is no default case, so that a compiler can warn when a type is added to the
    // enumeration but not here. A value outside it ends up quoted.
    switch (type) {
    case T::kChar16:
    case T::kString:
    case T::kDatetime:
        return true;
    case T::kNull:
    case T::kBoolean:
    case T::kUint8:
    case T::kSint8:
    case T::kUint16:
    case T::kSint16:
    case T::kUint32:
    case T::kSint32:
    case T::kUint64:
    case T::kSint64:
    case T::kReal32:
    case T::kReal64:
    case T::kReference:
        return false;
    }
    return true;
}

// Escapes the quote, the backslash and three control characters, and copies other bytes unchanged:
// C:\x becomes "C:\\x", with the surrounding quotes included.
std::string Quote(const std::string& text)
{
    std::string quoted("\"");
    for (char c : text) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\t':
            quoted += "\\t";
            break;
        case '\r':
            quoted += "\\r";
            break;
        default:
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string TypeText(const TCIMValue& value, const std::string& referenceClass)
{
    if (value.GetType() == T::kReference) {
        // References name their target class, as in Foo REF, or use object when none is given.
        return (referenceClass.empty() ? std::string("object") : referenceClass) + " REF";
    }
    const std::string name = value.GetType().GetName();
    // A type without a name is shown as string.
    return name.empty() ? "string" : name;
}

// Where a member comes from, when not from the class itself.
std::string OriginNote(const std::string& origin, const std::string& className)
{
    return origin.empty() || origin == className ? std::string() : "  // from " + origin;
}

std::string ScopeText(ICIMQualifierDecl::EScope scope)
{
    // kScopeAny is compared as a whole mask, since testing for a nonzero result would also match a
    // single scope.
    if ((scope & ICIMQualifierDecl::kScopeAny) == ICIMQualifierDecl::kScopeAny) {
        return "any";
    }
    const std::pair<ICIMQualifierDecl::EScope, const char*> names[] = {
        {ICIMQualifierDecl::kScopeClass, "class"},           {ICIMQualifierDecl::kScopeAssociation, "association"},
        {ICIMQualifierDecl::kScopeReference, "reference"},   {ICIMQualifierDecl::kScopeProperty, "property"},
        {ICIMQualifierDecl::kScopeMethod, "method"},         {ICIMQualifierDecl::kScopeParameter, "parameter"},
        {ICIMQualifierDecl::kScopeIndication, "indication"},
    };
    std::string text;
    for (const auto& name : names) {
        if ((scope & name.first) != 0) {
            text += (text.empty() ? "" : ", ") + std::string(name.second);
        }
    }
    return text;
}

} // namespace

std::string TTextWriter::FormatFlavor(ICIMQualifierDecl::EFlavor flavor)
{
    std::vector<std::string> names;
    // The first two names stand for a missing bit and the last two for a bit that is set, so a
    // flavor of 0 gives "DisableOverride, Restricted".
    if ((flavor & ICIMQualifierDecl::kFlavorOverridable) == 0) {
        names.push_back("DisableOverride");
    }
    if ((flavor & ICIMQualifierDecl::kFlavorToSubclass) == 0) {
        names.push_back("Restricted");
    }
    if ((flavor & ICIMQualifierDecl::kFlavorToInstance) != 0) {
        names.push_back("ToInstance");
    }
    if ((flavor & ICIMQualifierDecl::kFlavorTranslatable) != 0) {
        names.push_back("Translatable");
    }
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

std::string TTextWriter::FormatValue(const TCIMValue& value)
{
    // Comes before the array test, so a null array is written as null and not as empty braces.
    if (value.IsNull()) {
        return "null";
    }
    const bool quoted = IsQuoted(value.GetType());
    std::string text;
    for (const std::string_view view : value.GetElements()) {
        const std::string element(view);
        text += (text.empty() ? "" : ", ") + (quoted ? Quote(element) : element);
    }
    // Braces depend on the value being an array and not on its element count: one element gives
    // {1}, none gives {}.
    return value.IsArray() ? "{" + text + "}" : text;
}

std::string TTextWriter::FormatQualifiers(const ICIMNamedElement& element, bool brief)
{
    std::string text;
    for (const auto& qualifier : TClassMembers::GetQualifiers(element)) {
        const TCIMValue& value = qualifier->GetValue();
        std::string one = qualifier->GetName();
        // ToBool is reached only for a boolean that is neither an array nor null. A false or null
        // boolean is no flag: it is written with its value, or left out when brief.
        const bool flag = value.GetType() == T::kBoolean && !value.IsArray() && !value.IsNull() && value.ToBool();
        if (flag) {
            // A true boolean qualifier stands by its name alone.
        } else if (brief) {
            continue;
        } else if (value.IsArray()) {
            // An array brings its own braces, so it takes no parentheses: Values{1, 2} but
            // MaxLen(8).
            one += FormatValue(value);
        } else {
            one += "(" + FormatValue(value) + ")";
        }
        text += (text.empty() ? "" : ", ") + one;
    }
    // The trailing space lets callers put a type or name straight after the bracket. With no
    // qualifiers, or none left when brief, the result is empty, without brackets.
    return text.empty() ? text : "[" + text + "] ";
}

void TTextWriter::WriteProperty(const ICIMPropertyDecl& decl, const std::string& className)
{
    const TCIMValue& value = decl.GetDefaultValue();
    fOut << "    " << Qualifiers(decl) << TypeText(value, decl.GetReferenceClass()) << ' ' << decl.GetName();
    if (value.IsArray()) {
        // A size of 0 means no fixed size: it gives [], while 4 gives [4].
        fOut << '[' << (decl.GetArraySize() != 0 ? std::to_string(decl.GetArraySize()) : "") << ']';
    }
    if (!value.IsNull()) {
        fOut << " = " << FormatValue(value);
    }
    fOut << ';' << OriginNote(decl.GetClassOrigin(), className) << "\n";
}

void TTextWriter::WriteMethod(const ICIMMethodDecl& decl, const std::string& className)
{
    const std::string type = TCIMValue::TCIMType(decl.GetReturnType()).GetName();
    // A return type without a name is written as void, unlike in TypeText, where it becomes
    // string.
    fOut << "    " << Qualifiers(decl) << (type.empty() ? "void" : type) << ' ' << decl.GetName() << '(';
    bool first = true;
    for (const auto& parameter : TClassMembers::GetParameters(decl)) {
        // Only the type and the array mark are taken from the default value; the value itself is
        // not written.
        const TCIMValue& prototype = parameter->GetDefaultValue();
        fOut << (first ? "" : ", ") << Qualifiers(*parameter) << TypeText(prototype, parameter->GetReferenceClass())
             << ' ' << parameter->GetName() << (prototype.IsArray() ? "[]" : "");
        first = false;
    }
    fOut << ");" << OriginNote(decl.GetClassOrigin(), className) << "\n";
}

void TTextWriter::WriteClass(const ICIMClass& cimClass)
{
    const std::string name = cimClass.GetName(TContextMap());
    const std::string qualifiers = Qualifiers(cimClass);
    if (!qualifiers.empty()) {
        // The qualifiers stand on a line of their own here, so the trailing space from
        // FormatQualifiers is cut off. The check for empty text keeps the size from going below
        // zero.
        fOut << qualifiers.substr(0, qualifiers.size() - 1) << "\n";
    }
    fOut << "class " << name;
    const boost::shared_ptr<ICIMClass> superClass = cimClass.GetSuperClass(TContextMap());
    // A class without a superclass gets no colon part.
    if (superClass) {
        fOut << " : " << superClass->GetName(TContextMap());
    }
    fOut << " {\n";
    for (const auto& decl : TClassMembers::GetPropertyDecls(cimClass)) {
        WriteProperty(*decl, name);
    }
    for (const auto& decl : TClassMembers::GetMethodDecls(cimClass)) {
        WriteMethod(*decl, name);
    }
    fOut << "};\n";
}

void TTextWriter::WriteInstance(const ICIMInstance& instance)
{
    fOut << "instance of " << instance.GetClassName() << " {\n";
    // Properties are written as the enumeration delivers them, by name and value without a type;
    // one without a value reads "= null".
    instance.EnumerateProperties([this](boost::shared_ptr<ICIMProperty> property) {
        fOut << "    " << property->GetName() << " = " << FormatValue(property->GetValue()) << ";\n";
        return true;
    });
    fOut << "};\n";
}

void TTextWriter::WriteQualifierDecl(const ICIMQualifierDecl& decl)
{
    const TCIMValue& value = decl.GetDefaultValue();
    // A qualifier has no reference class to pass on, hence the empty name.
    fOut << "Qualifier " << decl.GetName() << " : " << TypeText(value, "");
    if (value.IsArray()) {
        fOut << '[' << (decl.GetArraySize() != 0 ? std::to_string(decl.GetArraySize()) : "") << ']';
    }
    if (!value.IsNull()) {
        fOut << " = " << FormatValue(value);
    }
    fOut << ", Scope(" << ScopeText(decl.GetScope()) << ")";
    // The default flavor gives empty text and the whole Flavor part is left out, as in: Qualifier
    // X : string[], Scope(class, property);
    const std::string flavor = FormatFlavor(decl.GetFlavor());
    if (!flavor.empty()) {
        fOut << ", Flavor(" << flavor << ")";
    }
    fOut << ";\n";
}

} // namespace NQOVKSV20
