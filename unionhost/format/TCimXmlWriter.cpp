/*
 * Turns classes, instances, qualifiers, values and paths into CIM-XML text, and builds the
 * declaration and response documents around them. The larger writers are made of smaller ones,
 * down to Open, Close, Empty and TextElement, which append to one output buffer. These share two
 * pieces of state: fOpen, the stack of open elements, which gives the indentation and the end
 * tags, and fPending, which says that the last start tag still lacks its ">". Each Open needs its
 * Close, and children are written in between, in the order the CIM-XML DTD sets.
 */
#include "unionhost/format/TCimXmlWriter.h"

#include <sstream>
#include <utility>

#include "host/ICIMMethodDecl.h"
#include "host/ICIMProperty.h"
#include "host/ICIMPropertyDecl.h"
#include "host/TKSVException.h"
#include "host/memory/TNoCase.h"
#include "unionhost/format/TClassMembers.h"

namespace NQOVKSV20 {

namespace {

typedef TCIMValue::TCIMType T;

// A TYPE attribute must name a CIM type; an untyped value is written as a string.
std::string TypeName(const TCIMValue& value)
{
    const std::string name = value.GetType().GetName();
    return name.empty() ? "string" : name;
}

// True for arrays of references too, so callers that treat the two differently also ask IsArray.
bool IsReference(const TCIMValue& value)
{
    return value.GetType() == T::kReference;
}

// The VALUETYPE of a key, which knows just three kinds: kUint32 and kReal64 are "numeric",
// kDatetime and kChar16 "string". There is no default case, so a compiler that warns about
// switches points out a new enumerator; the last return catches values outside the enumeration.
const char* KeyValueType(TCIMValue::ECIMType type)
{
    switch (type) {
    case T::kBoolean:
        return "boolean";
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
        return "numeric";
    case T::kNull:
    case T::kChar16:
    case T::kString:
    case T::kDatetime:
    case T::kReference:
        return "string";
    }
    return "string";
}

// Only what differs from DSP0201's defaults is written.
void AddFlavor(std::vector<std::pair<std::string, std::string>>& attributes, ICIMQualifierDecl::EFlavor flavor)
{
    // OVERRIDABLE and TOSUBCLASS default to true, so they are written when their bit is missing;
    // TOINSTANCE and TRANSLATABLE default to false and are written when theirs is set. A flavor of
    // just the first two bits adds no attribute.
    if ((flavor & ICIMQualifierDecl::kFlavorOverridable) == 0) {
        attributes.emplace_back("OVERRIDABLE", "false");
    }
    if ((flavor & ICIMQualifierDecl::kFlavorToSubclass) == 0) {
        attributes.emplace_back("TOSUBCLASS", "false");
    }
    if ((flavor & ICIMQualifierDecl::kFlavorToInstance) != 0) {
        attributes.emplace_back("TOINSTANCE", "true");
    }
    if ((flavor & ICIMQualifierDecl::kFlavorTranslatable) != 0) {
        attributes.emplace_back("TRANSLATABLE", "true");
    }
}

std::string Number(unsigned int value)
{
    return std::to_string(value);
}

// A member the class inherits rather than defines or overrides.
bool IsInherited(const std::string& origin, bool propagated, const std::string& className)
{
    // The mark alone is enough. Otherwise the origin decides, compared without case as CIM names
    // are: origin "cim_a" seen from class "CIM_A" is local, from "CIM_B" inherited. An empty
    // origin counts as local.
    return propagated || (!origin.empty() && !TNoCase::Equal(origin, className));
}

// Origin and propagation of a member seen from the class being written.
void AddOrigin(std::vector<std::pair<std::string, std::string>>& attributes, const std::string& origin, bool propagated,
               const std::string& className, const TClassFlags& flags)
{
    // CLASSORIGIN must be asked for by the flags and be known; PROPAGATED below does not depend on
    // the flags.
    if (!origin.empty() && flags.fIncludeClassOrigin) {
        attributes.emplace_back("CLASSORIGIN", origin);
    }
    if (IsInherited(origin, propagated, className)) {
        attributes.emplace_back("PROPAGATED", "true");
    }
}

} // namespace

// Writes into the caller's buffer, which must outlive the writer.
TCimXmlWriter::TCimXmlWriter(TOutputBuffer& out) : fOut(out) {}

// Members are initialized in the order of their declaration, so fOwnBuffer must be declared before
// fOut, which refers to it. The callback holds a reference to the stream, so the stream must
// outlive the writer.
TCimXmlWriter::TCimXmlWriter(std::ostream& out)
    : fOwnBuffer(
          new TOutputBuffer(64 * 1024, [&out](const std::string& text) { out.write(text.data(), text.size()); })),
      fStream(&out), fOut(*fOwnBuffer)
{
}

// Writes what is still buffered, such as the start of an element that was never closed;
// TopLevelDone had no chance to flush that. The write must come before Discard, as it reads the
// same text. Open elements are not closed here.
TCimXmlWriter::~TCimXmlWriter()
{
    if (fStream != nullptr) {
        fStream->write(fOut.GetText().data(), static_cast<std::streamsize>(fOut.GetText().size()));
        fOut.Discard();
    }
}

// Uses a buffer of its own, so that text escaped here comes out the same as in attributes and text
// elements.
std::string TCimXmlWriter::Escape(const std::string& text)
{
    TOutputBuffer escaped;
    escaped.AppendEscaped(text);
    return escaped.GetText();
}

// A stream gets each top-level element once it is complete, so that a
// caller who reads the stream between elements sees all written so far.
void TCimXmlWriter::TopLevelDone()
{
    // In a whole document CIM is the top-level element, so this flushes at its Close and not after
    // the elements inside.
    if (fStream != nullptr && fOpen.empty()) {
        fOut.Flush();
    }
}

void TCimXmlWriter::Indent()
{
    if (fIndent) {
        // One space for each open element. Open adds its element after its start tag is written
        // and Close removes it before the end tag, so both tags stand at the same depth.
        fOut.Append(std::string(fOpen.size(), ' '));
    }
}

// Leaves the tag without its ">": the caller must go on with fPending, EndElement or a ">" of its
// own. Attribute values are escaped; element and attribute names go out as given.
void TCimXmlWriter::StartTag(const std::string& element, const TAttributes& attributes)
{
    // The parent's tag may still be waiting for its first child, which is this element, so it is
    // ended before anything is written.
    EndPendingTag();
    Indent();
    fOut.Append('<');
    fOut.Append(element);
    for (const auto& attribute : attributes) {
        fOut.Append(' ');
        fOut.Append(attribute.first);
        fOut.Append("=\"", 2);
        fOut.AppendEscaped(attribute.second);
        fOut.Append('"');
    }
}

// An element's start tag stays open until its first child, so that an
// element without children is written as one empty-element tag.
void TCimXmlWriter::EndPendingTag()
{
    if (fPending) {
        fOut.Append(">\n", 2);
        fPending = false;
    }
}

void TCimXmlWriter::Open(const std::string& element, const TAttributes& attributes)
{
    StartTag(element, attributes);
    // Set after StartTag, which would otherwise end this element's own tag as if it were the
    // parent's; the push comes after it too, or the tag would be indented one space too far.
    fPending = true;
    fOpen.push_back(element);
}

// The end of an element whose start tag is written: "/>" or "></NAME>".
void TCimXmlWriter::EndElement(const std::string& element)
{
    // Both forms mean the same in XML; fSelfClosing picks the shorter one.
    if (fSelfClosing) {
        fOut.Append("/>\n", 3);
        return;
    }
    fOut.Append("></", 3);
    fOut.Append(element);
    fOut.Append(">\n", 2);
}

// Needs an open element, since back() of an empty vector is undefined. The name is copied because
// pop_back destroys the string.
void TCimXmlWriter::Close()
{
    const std::string element = fOpen.back();
    fOpen.pop_back();
    // Still pending means that no child was written: the element ends on the line of its start
    // tag, without indentation. Otherwise the end tag gets a line of its own.
    if (fPending) {
        EndElement(element);
        fPending = false;
    } else {
        Indent();
        fOut.Append("</", 2);
        fOut.Append(element);
        fOut.Append(">\n", 2);
    }
    TopLevelDone();
}

// The element never enters fOpen, so it can have no children and needs no Close.
void TCimXmlWriter::Empty(const std::string& element, const TAttributes& attributes)
{
    StartTag(element, attributes);
    EndElement(element);
    TopLevelDone();
}

// Text and tags share one line, because a line break or indentation inside would become part of
// the value. An empty text gives <VALUE></VALUE>, whatever fSelfClosing says.
void TCimXmlWriter::TextElement(const std::string& element, const std::string& text, const TAttributes& attributes)
{
    StartTag(element, attributes);
    fOut.Append('>');
    fOut.AppendEscaped(text);
    fOut.Append("</", 2);
    fOut.Append(element);
    fOut.Append(">\n", 2);
    TopLevelDone();
}

// For text that is already XML: it is neither escaped nor indented again, so it must be complete
// elements. The parent's tag is ended first, or the text would land inside it.
void TCimXmlWriter::WriteWritten(const std::string& text)
{
    EndPendingTag();
    fOut.Append(text);
    TopLevelDone();
}

// Leaves CIM open; whoever calls this must close it.
void TCimXmlWriter::WriteDocumentStart()
{
    fOut.Append("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    Open("CIM", {{"CIMVERSION", "2.0"}, {"DTDVERSION", "2.4"}});
}

void TCimXmlWriter::BeginDeclaration()
{
    WriteDocumentStart();
    Open("DECLARATION");
    Open("DECLGROUP");
}

// Closes DECLGROUP, DECLARATION and CIM, the three that BeginDeclaration opened, so whatever was
// opened in between must be closed by now.
void TCimXmlWriter::EndDeclaration()
{
    Close();
    Close();
    Close();
}

// Leaves five elements open, from CIM down to IRETURNVALUE. The result is written next, then
// EndReturnValue if output parameters follow, and last EndResponse.
void TCimXmlWriter::BeginResponse(const std::string& method, const std::string& messageId)
{
    WriteDocumentStart();
    Open("MESSAGE", {{"ID", messageId}, {"PROTOCOLVERSION", "1.0"}});
    Open("SIMPLERSP");
    Open("IMETHODRESPONSE", {{"NAME", method}});
    Open("IRETURNVALUE");
}

// Closes IRETURNVALUE alone, so that WriteParamValue then writes beside it, inside
// IMETHODRESPONSE.
void TCimXmlWriter::EndReturnValue()
{
    Close();
}

// Closes whatever is open: five elements right after BeginResponse, four after EndReturnValue. It
// therefore serves responses with and without output parameters.
void TCimXmlWriter::EndResponse()
{
    while (!fOpen.empty()) {
        Close();
    }
}

// A null value writes no child, so the parameter is still named but has no value.
void TCimXmlWriter::WriteParamValue(const std::string& name, const std::string& type, const TCIMValue& value)
{
    Open("PARAMVALUE", {{"NAME", name}, {"PARAMTYPE", type}});
    WriteValue(value);
    Close();
}

void TCimXmlWriter::WriteErrorResponse(const std::string& method, unsigned int code, const std::string& description,
                                       const std::string& messageId)
{
    WriteError("IMETHODRESPONSE", method, code, description, messageId);
}

void TCimXmlWriter::WriteMethodErrorResponse(const std::string& method, unsigned int code,
                                             const std::string& description, const std::string& messageId)
{
    WriteError("METHODRESPONSE", method, code, description, messageId);
}

// A whole document in one call, not to be mixed with BeginResponse. The response element is what
// differs: IMETHODRESPONSE for operations of the protocol, METHODRESPONSE for methods of a class.
// The four Closes match CIM, MESSAGE, SIMPLERSP and that element.
void TCimXmlWriter::WriteError(const std::string& response, const std::string& method, unsigned int code,
                               const std::string& description, const std::string& messageId)
{
    WriteDocumentStart();
    Open("MESSAGE", {{"ID", messageId}, {"PROTOCOLVERSION", "1.0"}});
    Open("SIMPLERSP");
    Open(response, {{"NAME", method}});
    Empty("ERROR", {{"CODE", Number(code)}, {"DESCRIPTION", description}});
    Close();
    Close();
    Close();
    Close();
}

// Picks one of four forms: VALUE.REFERENCE or VALUE for a single value, VALUE.REFARRAY or
// VALUE.ARRAY for an array. A single value that is not null must have an element, as front() is
// taken unchecked; an array may have none.
void TCimXmlWriter::WriteValue(const TCIMValue& value)
{
    // A null array is no value at all; an empty one is an empty VALUE.ARRAY.
    if (value.IsNull()) {
        return;
    }
    if (IsReference(value) && !value.IsArray()) {
        WriteReferenceOrText(std::string(value.GetElements().front()));
        return;
    }
    if (!value.IsArray()) {
        TextElement("VALUE", std::string(value.GetElements().front()));
        return;
    }
    if (IsReference(value)) {
        Open("VALUE.REFARRAY");
        for (const std::string_view element : value.GetElements()) {
            WriteReferenceOrText(std::string(element));
        }
        Close();
        return;
    }
    Open("VALUE.ARRAY");
    for (const std::string_view element : value.GetElements()) {
        TextElement("VALUE", std::string(element));
    }
    Close();
}

// A reference value holds its path as text; a text that is no path (the
// host never makes one) still gets written, as a class name reference.
void TCimXmlWriter::WriteReferenceOrText(const std::string& text)
{
    TCIMReference path;
    // Only the parse stands inside the try. Were the writing there too, an exception halfway would
    // add the fallback to a half-written element.
    try {
        path = TCIMReference::Parse(text);
    } catch (const TKSVException&) {
        Open("VALUE.REFERENCE");
        Empty("CLASSNAME", {{"NAME", text}});
        Close();
        return;
    }
    WriteValueReference(path);
}

void TCimXmlWriter::WriteClassName(const std::string& className)
{
    Empty("CLASSNAME", {{"NAME", className}});
}

// A key that is a reference nests: its path is written through WriteInstanceName, which comes back
// here for the keys of that path.
void TCimXmlWriter::WriteKeyBinding(const std::string& name, const TCIMValue& value)
{
    Open("KEYBINDING", {{"NAME", name}});
    // A null or empty value becomes an empty text, so that the binding still has its child
    // element.
    const std::string text =
        value.IsNull() || value.GetElements().empty() ? "" : std::string(value.GetElements().front());
    if (IsReference(value)) {
        WriteReferenceOrText(text);
    } else {
        // VALUETYPE is the coarse kind and TYPE the exact one: a uint32 key gets "numeric" and
        // "uint32".
        TextElement("KEYVALUE", text, {{"VALUETYPE", KeyValueType(value.GetType())}, {"TYPE", TypeName(value)}});
    }
    Close();
}

void TCimXmlWriter::WriteInstanceName(const TCIMReference& path)
{
    // A path without keys, as for a class with a single instance, is just the class name.
    if (path.GetKeyBindings().empty()) {
        Empty("INSTANCENAME", {{"CLASSNAME", path.GetClassName()}});
        return;
    }
    Open("INSTANCENAME", {{"CLASSNAME", path.GetClassName()}});
    for (const TCIMReference::TKeyBinding& binding : path.GetKeyBindings()) {
        WriteKeyBinding(binding.first, binding.second);
    }
    Close();
}

void TCimXmlWriter::WriteValueReference(const TCIMReference& path)
{
    Open("VALUE.REFERENCE");
    WriteInstanceName(path);
    Close();
}

void TCimXmlWriter::WriteNamespacePath(const TNamespacePath& where)
{
    Open("NAMESPACEPATH");
    TextElement("HOST", where.fHost);
    Open("LOCALNAMESPACEPATH");
    std::istringstream parts(where.fNamespace);
    std::string part;
    // One NAMESPACE for each part: "root/union/plugin" gives three. Empty parts are skipped, so
    // "/root//union/" gives just root and union.
    while (std::getline(parts, part, '/')) {
        if (!part.empty()) {
            Empty("NAMESPACE", {{"NAME", part}});
        }
    }
    Close();
    Close();
}

void TCimXmlWriter::WriteInstancePath(const TCIMReference& path, const TNamespacePath& where)
{
    Open("INSTANCEPATH");
    WriteNamespacePath(where);
    WriteInstanceName(path);
    Close();
}

void TCimXmlWriter::WriteClassPath(const std::string& className, const TNamespacePath& where)
{
    Open("CLASSPATH");
    WriteNamespacePath(where);
    WriteClassName(className);
    Close();
}

void TCimXmlWriter::WriteObjectPath(const std::string& className, const TNamespacePath& where)
{
    Open("OBJECTPATH");
    WriteClassPath(className, where);
    Close();
}

void TCimXmlWriter::WriteObjectPath(const TCIMReference& path, const TNamespacePath& where)
{
    Open("OBJECTPATH");
    WriteInstancePath(path, where);
    Close();
}

// A null value leaves the element without a child; name, type and flavor are still told.
void TCimXmlWriter::WriteQualifier(const ICIMQualifier& qualifier)
{
    const TCIMValue& value = qualifier.GetValue();
    TAttributes attributes = {{"NAME", qualifier.GetName()}, {"TYPE", TypeName(value)}};
    if (qualifier.IsPropagated()) {
        attributes.emplace_back("PROPAGATED", "true");
    }
    AddFlavor(attributes, qualifier.GetFlavor());
    Open("QUALIFIER", attributes);
    WriteValue(value);
    Close();
}

void TCimXmlWriter::WriteQualifiers(const ICIMNamedElement& element, const TClassFlags& flags)
{
    if (!flags.fIncludeQualifiers) {
        return;
    }
    for (const auto& qualifier : TClassMembers::GetQualifiers(element)) {
        // With fLocalOnly, qualifiers taken over from a superclass or an overridden element are
        // left out; without it they are written and marked PROPAGATED.
        if (!(flags.fLocalOnly && qualifier->IsPropagated())) {
            WriteQualifier(*qualifier);
        }
    }
}

void TCimXmlWriter::WriteQualifierDecl(const ICIMQualifierDecl& decl)
{
    const TCIMValue& value = decl.GetDefaultValue();
    TAttributes attributes = {{"NAME", decl.GetName()}, {"TYPE", TypeName(value)}};
    // The default value also carries the declared type, so it is asked for its array form even
    // when it is null. An array size of 0 means none was given and is not written.
    if (value.IsArray()) {
        attributes.emplace_back("ISARRAY", "true");
        if (decl.GetArraySize() != 0) {
            attributes.emplace_back("ARRAYSIZE", Number(decl.GetArraySize()));
        }
    }
    AddFlavor(attributes, decl.GetFlavor());
    Open("QUALIFIER.DECLARATION", attributes);
    const ICIMQualifierDecl::EScope scope = decl.GetScope();
    const std::pair<ICIMQualifierDecl::EScope, const char*> scopes[] = {
        {ICIMQualifierDecl::kScopeClass, "CLASS"},           {ICIMQualifierDecl::kScopeAssociation, "ASSOCIATION"},
        {ICIMQualifierDecl::kScopeReference, "REFERENCE"},   {ICIMQualifierDecl::kScopeProperty, "PROPERTY"},
        {ICIMQualifierDecl::kScopeMethod, "METHOD"},         {ICIMQualifierDecl::kScopeParameter, "PARAMETER"},
        {ICIMQualifierDecl::kScopeIndication, "INDICATION"},
    };
    TAttributes scopeAttributes;
    for (const auto& entry : scopes) {
        // The scope is a set of bits, one attribute for each bit set: class and property give
        // CLASS="true" and PROPERTY="true". Without any bit there is no SCOPE element. It must
        // come before the value.
        if ((scope & entry.first) != 0) {
            scopeAttributes.emplace_back(entry.second, "true");
        }
    }
    if (!scopeAttributes.empty()) {
        Empty("SCOPE", scopeAttributes);
    }
    WriteValue(value);
    Close();
}

// className is the class being written, against which AddOrigin judges the member; it need not be
// the one that declared the property. Qualifiers go before the value, as the DTD has it.
void TCimXmlWriter::WriteProperty(const ICIMPropertyDecl& decl, const std::string& className, const TClassFlags& flags)
{
    const TCIMValue& value = decl.GetDefaultValue();
    TAttributes attributes = {{"NAME", decl.GetName()}};
    std::string element = "PROPERTY";
    // A reference names its class instead of a TYPE, which PROPERTY.REFERENCE does not have.
    if (IsReference(value)) {
        element = "PROPERTY.REFERENCE";
        if (!decl.GetReferenceClass().empty()) {
            attributes.emplace_back("REFERENCECLASS", decl.GetReferenceClass());
        }
    } else {
        attributes.emplace_back("TYPE", TypeName(value));
        if (value.IsArray()) {
            element = "PROPERTY.ARRAY";
            if (decl.GetArraySize() != 0) {
                attributes.emplace_back("ARRAYSIZE", Number(decl.GetArraySize()));
            }
        }
    }
    AddOrigin(attributes, decl.GetClassOrigin(), decl.IsPropagated(), className, flags);
    Open(element, attributes);
    WriteQualifiers(decl, flags);
    // A reference array has no place in a PROPERTY.REFERENCE.
    if (!(IsReference(value) && value.IsArray())) {
        WriteValue(value);
    }
    Close();
}

// The default value serves just to learn the type and whether it is an array; it is not written,
// as a parameter element has no place for a value.
void TCimXmlWriter::WriteParameter(const ICIMPropertyDecl& parameter, const TClassFlags& flags)
{
    const TCIMValue& value = parameter.GetDefaultValue();
    TAttributes attributes = {{"NAME", parameter.GetName()}};
    std::string element;
    if (IsReference(value)) {
        element = value.IsArray() ? "PARAMETER.REFARRAY" : "PARAMETER.REFERENCE";
        if (!parameter.GetReferenceClass().empty()) {
            attributes.emplace_back("REFERENCECLASS", parameter.GetReferenceClass());
        }
    } else {
        element = value.IsArray() ? "PARAMETER.ARRAY" : "PARAMETER";
        attributes.emplace_back("TYPE", TypeName(value));
    }
    if (value.IsArray() && parameter.GetArraySize() != 0) {
        attributes.emplace_back("ARRAYSIZE", Number(parameter.GetArraySize()));
    }
    Open(element, attributes);
    WriteQualifiers(parameter, flags);
    Close();
}

void TCimXmlWriter::WriteMethod(const ICIMMethodDecl& decl, const std::string& className, const TClassFlags& flags)
{
    TAttributes attributes = {{"NAME", decl.GetName()}};
    const std::string type = TCIMValue::TCIMType(decl.GetReturnType()).GetName();
    // TYPE is left out when the return type has no name or is a reference, which the attribute
    // cannot express.
    if (!type.empty() && decl.GetReturnType() != T::kReference) {
        attributes.emplace_back("TYPE", type);
    }
    AddOrigin(attributes, decl.GetClassOrigin(), decl.IsPropagated(), className, flags);
    Open("METHOD", attributes);
    WriteQualifiers(decl, flags);
    for (const auto& parameter : TClassMembers::GetParameters(decl)) {
        WriteParameter(*parameter, flags);
    }
    Close();
}

// Order is fixed by the DTD: qualifiers, then properties, then methods. The name is fetched once
// and handed to the members, which need it to tell inherited from local.
void TCimXmlWriter::WriteClass(const ICIMClass& cimClass, const TClassFlags& flags)
{
    const std::string name = cimClass.GetName(TContextMap());
    TAttributes attributes = {{"NAME", name}};
    const boost::shared_ptr<ICIMClass> superClass = cimClass.GetSuperClass(TContextMap());
    if (superClass) {
        attributes.emplace_back("SUPERCLASS", superClass->GetName(TContextMap()));
    }
    Open("CLASS", attributes);
    WriteQualifiers(cimClass, flags);
    for (const auto& decl : TClassMembers::GetPropertyDecls(cimClass)) {
        const bool inherited = IsInherited(decl->GetClassOrigin(), decl->IsPropagated(), name);
        // Two separate filters: the property list of the flags, and fLocalOnly. A property that B
        // inherits from A is skipped with fLocalOnly and otherwise written with PROPAGATED.
        // Methods below know just the second filter.
        if (flags.IncludesProperty(decl->GetName()) && !(flags.fLocalOnly && inherited)) {
            WriteProperty(*decl, name, flags);
        }
    }
    for (const auto& decl : TClassMembers::GetMethodDecls(cimClass)) {
        if (!(flags.fLocalOnly && IsInherited(decl->GetClassOrigin(), decl->IsPropagated(), name))) {
            WriteMethod(*decl, name, flags);
        }
    }
    Close();
}

void TCimXmlWriter::WriteInstanceProperty(const ICIMProperty& property, const ICIMInstance& instance,
                                          const TClassFlags& flags)
{
    const TCIMValue& value = property.GetValue();
    TAttributes attributes = {{"NAME", property.GetName()}};
    // An array of references is left out on purpose: it takes the array path further down.
    const bool isReference = IsReference(value) && !value.IsArray();
    boost::shared_ptr<ICIMPropertyDecl> decl;
    // An instance's property does not tell its origin or reference class, so its declaration is
    // looked up, but just when one of them is to be written. Without a class or a declaration
    // those attributes are left out.
    if (isReference || flags.fIncludeClassOrigin) {
        const boost::shared_ptr<ICIMClass> cimClass = instance.GetClass();
        decl = cimClass ? cimClass->GetPropertyDecl(property.GetName(), TContextMap())
                        : boost::shared_ptr<ICIMPropertyDecl>();
    }
    const bool withOrigin = decl && flags.fIncludeClassOrigin && !decl->GetClassOrigin().empty();
    if (isReference) {
        if (decl && !decl->GetReferenceClass().empty()) {
            attributes.emplace_back("REFERENCECLASS", decl->GetReferenceClass());
        }
        if (withOrigin) {
            attributes.emplace_back("CLASSORIGIN", decl->GetClassOrigin());
        }
        Open("PROPERTY.REFERENCE", attributes);
        WriteValue(value);
        Close();
        return;
    }
    // Single references have returned above, so a reference here is an array. It is declared as
    // string to match the texts written below.
    attributes.emplace_back("TYPE", IsReference(value) ? "string" : TypeName(value));
    if (withOrigin) {
        attributes.emplace_back("CLASSORIGIN", decl->GetClassOrigin());
    }
    Open(value.IsArray() ? "PROPERTY.ARRAY" : "PROPERTY", attributes);
    // A null array of references goes to WriteValue instead, which writes nothing; an empty one
    // gets an empty VALUE.ARRAY.
    if (IsReference(value) && !value.IsNull()) {
        // DSP0201 has no reference array property: the paths go as text.
        Open("VALUE.ARRAY");
        for (const std::string_view path : value.GetElements()) {
            TextElement("VALUE", std::string(path));
        }
        Close();
    } else {
        WriteValue(value);
    }
    Close();
}

void TCimXmlWriter::WriteInstance(const ICIMInstance& instance, const TClassFlags& flags)
{
    Open("INSTANCE", {{"CLASSNAME", instance.GetClassName()}});
    // The callback answers true to go on, also after a property that the list leaves out, so that
    // the ones behind it are still seen. fLocalOnly is not looked at for instances.
    instance.EnumerateProperties([&](boost::shared_ptr<ICIMProperty> property) {
        if (flags.IncludesProperty(property->GetName())) {
            WriteInstanceProperty(*property, instance, flags);
        }
        return true;
    });
    Close();
}

// The object alone, without a path; WriteObjectWithPath is for answers in which the receiver must
// also learn where the object lives.
void TCimXmlWriter::WriteValueObject(const ICIMClass& cimClass, const TClassFlags& flags)
{
    Open("VALUE.OBJECT");
    WriteClass(cimClass, flags);
    Close();
}

void TCimXmlWriter::WriteValueObject(const ICIMInstance& instance, const TClassFlags& flags)
{
    Open("VALUE.OBJECT");
    WriteInstance(instance, flags);
    Close();
}

// The class form: the path is a CLASSPATH made of host, namespace and class name. It precedes the
// object, as the DTD requires.
void TCimXmlWriter::WriteObjectWithPath(const ICIMClass& cimClass, const TNamespacePath& where,
                                        const TClassFlags& flags)
{
    Open("VALUE.OBJECTWITHPATH");
    WriteClassPath(cimClass.GetName(TContextMap()), where);
    WriteClass(cimClass, flags);
    Close();
}

// The instance form of the same element, with an INSTANCEPATH that holds the keys. The keys come
// from GetPath, so the property list in flags does not shorten the path.
void TCimXmlWriter::WriteObjectWithPath(const ICIMInstance& instance, const TNamespacePath& where,
                                        const TClassFlags& flags)
{
    Open("VALUE.OBJECTWITHPATH");
    WriteInstancePath(instance.GetPath(), where);
    WriteInstance(instance, flags);
    Close();
}

// Has the same content as the object form above; only the outer element differs, and the receiver
// expects the one that belongs to its operation.
void TCimXmlWriter::WriteInstanceWithPath(const ICIMInstance& instance, const TNamespacePath& where,
                                          const TClassFlags& flags)
{
    Open("VALUE.INSTANCEWITHPATH");
    WriteInstancePath(instance.GetPath(), where);
    WriteInstance(instance, flags);
    Close();
}

// Carries INSTANCENAME without host and namespace, so it takes no TNamespacePath: the receiver has
// to know the namespace from its own request.
void TCimXmlWriter::WriteNamedInstance(const ICIMInstance& instance, const TClassFlags& flags)
{
    Open("VALUE.NAMEDINSTANCE");
    WriteInstanceName(instance.GetPath());
    WriteInstance(instance, flags);
    Close();
}

} // namespace NQOVKSV20
