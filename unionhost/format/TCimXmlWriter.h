#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/ICIMClass.h"
#include "host/ICIMInstance.h"
#include "host/ICIMQualifier.h"
#include "host/ICIMQualifierDecl.h"
#include "host/TCIMReference.h"
#include "host/TCIMValue.h"
#include "unionhost/format/TClassFlags.h"
#include "unionhost/format/TOutputBuffer.h"

namespace NQOVKSV20 {

// Writes CIM objects as CIM-XML (DMTF DSP0201) into an output buffer, or
// to a stream (each top-level element goes out once it is complete).
//
// The element writers write one element each and nothing around it, so a
// server can place them in a response of its own. The frames write whole
// documents: a declaration (what the loader reads back) or a simple
// response of one intrinsic method. Elements are indented one per line,
// except that the text of VALUE and KEYVALUE is written exactly.
class TCimXmlWriter {
public:
    // A namespace on a host, for the elements that carry a NAMESPACEPATH.
    struct TNamespacePath {
        std::string fHost;
        std::string fNamespace; // "root/union"
    };

    explicit TCimXmlWriter(TOutputBuffer& out);
    explicit TCimXmlWriter(std::ostream& out);
    ~TCimXmlWriter();
    TCimXmlWriter(const TCimXmlWriter&) = delete;
    TCimXmlWriter& operator=(const TCimXmlWriter&) = delete;

    // False writes an element without children as a start and an end tag,
    // for clients whose parsers do not read every empty-element tag (wbemcli).
    void SetSelfClosing(bool selfClosing) { fSelfClosing = selfClosing; }
    // False starts every line at its first column, so that an element's text
    // does not depend on where it stands (the server keeps classes written).
    void SetIndent(bool indent) { fIndent = indent; }
    // Text written before, by a writer of the same settings, placed as the
    // next element.
    void WriteWritten(const std::string& text);

    // <CIM><DECLARATION><DECLGROUP>: qualifier declarations first, then
    // VALUE.OBJECTs, as the DTD orders them.
    void BeginDeclaration();
    void EndDeclaration();
    // <CIM><MESSAGE><SIMPLERSP><IMETHODRESPONSE NAME=method><IRETURNVALUE>.
    void BeginResponse(const std::string& method, const std::string& messageId = "1");
    // Closes IRETURNVALUE, for the PARAMVALUEs that follow it.
    void EndReturnValue();
    // Closes whatever of the response is open.
    void EndResponse();
    // PARAMVALUE NAME PARAMTYPE with a VALUE; without one when value is null.
    void WriteParamValue(const std::string& name, const std::string& type, const TCIMValue& value);
    // A whole response that carries <ERROR CODE DESCRIPTION>.
    void WriteErrorResponse(const std::string& method, unsigned int code, const std::string& description,
                            const std::string& messageId = "1");
    // The same for an extrinsic method: METHODRESPONSE around the ERROR.
    void WriteMethodErrorResponse(const std::string& method, unsigned int code, const std::string& description,
                                  const std::string& messageId = "1");

    // CLASS with its qualifiers, properties (inherited ones PROPAGATED) and
    // methods, as far as the flags let them in: LocalOnly leaves out what is
    // propagated, IncludeQualifiers all qualifiers (of members and parameters
    // too), IncludeClassOrigin the CLASSORIGINs, PropertyList the properties
    // it does not name (methods stay).
    void WriteClass(const ICIMClass& cimClass, const TClassFlags& flags = TClassFlags());
    // INSTANCE with the properties PropertyList names, with CLASSORIGIN when
    // IncludeClassOrigin is set; instances carry no qualifiers.
    void WriteInstance(const ICIMInstance& instance, const TClassFlags& flags = TClassFlags::ForInstances());
    // VALUE.OBJECT around a CLASS or an INSTANCE.
    void WriteValueObject(const ICIMClass& cimClass, const TClassFlags& flags = TClassFlags());
    void WriteValueObject(const ICIMInstance& instance, const TClassFlags& flags = TClassFlags::ForInstances());
    // VALUE.OBJECTWITHPATH: the class's or instance's path, then the object.
    void WriteObjectWithPath(const ICIMClass& cimClass, const TNamespacePath& where,
                             const TClassFlags& flags = TClassFlags());
    void WriteObjectWithPath(const ICIMInstance& instance, const TNamespacePath& where,
                             const TClassFlags& flags = TClassFlags::ForInstances());
    // VALUE.INSTANCEWITHPATH: the instance's path, then the instance.
    void WriteInstanceWithPath(const ICIMInstance& instance, const TNamespacePath& where,
                               const TClassFlags& flags = TClassFlags::ForInstances());
    // VALUE.NAMEDINSTANCE: the instance's path, then the instance.
    void WriteNamedInstance(const ICIMInstance& instance, const TClassFlags& flags = TClassFlags::ForInstances());
    void WriteInstanceName(const TCIMReference& path);
    void WriteInstancePath(const TCIMReference& path, const TNamespacePath& where);
    void WriteClassPath(const std::string& className, const TNamespacePath& where);
    // OBJECTPATH around a CLASSPATH or an INSTANCEPATH.
    void WriteObjectPath(const std::string& className, const TNamespacePath& where);
    void WriteObjectPath(const TCIMReference& path, const TNamespacePath& where);
    // VALUE.REFERENCE around an INSTANCENAME.
    void WriteValueReference(const TCIMReference& path);
    void WriteNamespacePath(const TNamespacePath& where);
    void WriteQualifierDecl(const ICIMQualifierDecl& decl);
    void WriteQualifier(const ICIMQualifier& qualifier);
    void WriteClassName(const std::string& className);
    // VALUE, VALUE.ARRAY (nulls as VALUE.NULL) or VALUE.REFERENCE; nothing
    // for a null scalar.
    void WriteValue(const TCIMValue& value);

    // Text and attribute values with &, <, >, " and ' escaped; characters
    // XML 1.0 cannot carry become U+FFFD.
    static std::string Escape(const std::string& text);

private:
    typedef std::vector<std::pair<std::string, std::string>> TAttributes;

    void Open(const std::string& element, const TAttributes& attributes = TAttributes());
    void Close();
    void Empty(const std::string& element, const TAttributes& attributes = TAttributes());
    void TextElement(const std::string& element, const std::string& text,
                     const TAttributes& attributes = TAttributes());
    void StartTag(const std::string& element, const TAttributes& attributes);
    void EndPendingTag();
    void Indent();
    void WriteDocumentStart();
    void EndElement(const std::string& element);
    void TopLevelDone();
    void WriteError(const std::string& response, const std::string& method, unsigned int code,
                    const std::string& description, const std::string& messageId);

    void WriteQualifiers(const ICIMNamedElement& element, const TClassFlags& flags);
    void WriteProperty(const ICIMPropertyDecl& decl, const std::string& className, const TClassFlags& flags);
    void WriteMethod(const ICIMMethodDecl& decl, const std::string& className, const TClassFlags& flags);
    void WriteParameter(const ICIMPropertyDecl& parameter, const TClassFlags& flags);
    void WriteInstanceProperty(const ICIMProperty& property, const ICIMInstance& instance, const TClassFlags& flags);
    void WriteKeyBinding(const std::string& name, const TCIMValue& value);
    void WriteReferenceOrText(const std::string& text);

    // Set for a stream: the buffer writing to it.
    std::unique_ptr<TOutputBuffer> fOwnBuffer;
    std::ostream* fStream = nullptr;
    TOutputBuffer& fOut;
    std::vector<std::string> fOpen;
    bool fSelfClosing = true;
    bool fIndent = true;
    bool fPending = false;
};

} // namespace NQOVKSV20
