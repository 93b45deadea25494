/*
 * Reads the XML body of a request into a TWbemRequest while the XML parser reports elements and
 * text. Read runs one parser object over the body and then calls Check for parts that never came.
 * fOpen holds the open elements, and an element is accepted by its name and its parent; fPaths
 * holds one frame for each instance path being built, so that references can nest; fSkipDepth
 * counts through parts that are passed over unread. A wrong structure throws and ends the parse,
 * while a bad key value is only noted in the parameter's fError, for the operation to refuse.
 */
#include "unionhost/wbem/TWbemRequestParser.h"

#include <cctype>

#include "host/TCIMValue.h"
#include "host/TKSVException.h"
#include "unionhost/wbem/TWbemProtocolError.h"

namespace NQOVKSV20 {

namespace {

// A version is served when its major number is the one given: "2.0" and "2.4" for 2.
bool HasMajor(const std::string& version, char major)
{
    // The second character must be a dot or missing, so "20.1" is not taken for major number 2.
    return !version.empty() && version[0] == major && (version.size() == 1 || version[1] == '.');
}

// Lets the indentation between elements pass; an empty piece counts as blank.
bool IsBlank(const char* text, unsigned int length)
{
    for (unsigned int i = 0; i < length; ++i) {
        if (!std::isspace(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}

bool SameWord(const std::string& left, const char* right)
{
    std::string::size_type i = 0;
    for (; i < left.size() && right[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(left[i])) != std::tolower(static_cast<unsigned char>(right[i]))) {
            return false;
        }
    }
    // Both must end together, or "tru" and "truely" would match "true".
    return i == left.size() && right[i] == '\0';
}

// A KEYVALUE as the loader reads one: TYPE when given, else the kind that
// VALUETYPE names, numbers as 64-bit integers or reals.
TCIMValue KeyValue(const std::string& valueType, const std::string& type, const std::string& text)
{
    TCIMValue::ECIMType cimType = TCIMValue::TCIMType::kString;
    if (!type.empty()) {
        // A reference is refused here because it has its own element, VALUE.REFERENCE, which
        // EndValueReference turns into a key.
        if (!TCIMValue::TCIMType::FromName(type, cimType) || cimType == TCIMValue::TCIMType::kReference) {
            throw TKSVException(TKSVStatusCode(TKSVStatusCode::kTypeMismatch), "KEYVALUE TYPE \"" + type + "\"");
        }
    } else if (valueType == "boolean") {
        cimType = TCIMValue::TCIMType::kBoolean;
    } else if (valueType == "numeric") {
        // The kind follows from the spelling: "1.5" and "1e3" become reals, "-5" a signed and "5"
        // an unsigned integer. A VALUETYPE other than boolean or numeric leaves the string type
        // set above.
        const bool real = text.find_first_of(".eE") != std::string::npos;
        cimType = real                              ? TCIMValue::TCIMType::kReal64
                  : !text.empty() && text[0] == '-' ? TCIMValue::TCIMType::kSint64
                                                    : TCIMValue::TCIMType::kUint64;
    }
    if (cimType == TCIMValue::TCIMType::kBoolean) {
        if (!SameWord(text, "true") && !SameWord(text, "false")) {
            throw TKSVException(TKSVStatusCode(TKSVStatusCode::kTypeMismatch), "\"" + text + "\" is no boolean");
        }
        return TCIMValue(SameWord(text, "true"));
    }
    // Text that does not fit the type is refused by an exception, which EndKeyValue notes instead
    // of ending the parse.
    return TCIMValue::FromText(cimType, text);
}

} // namespace

TWbemRequest TWbemRequestParser::Read(const std::string& body)
{
    // The parser gets the text as a NUL-terminated buffer, so a NUL inside would end the document
    // early and leave the rest unread.
    if (body.find('\0') != std::string::npos) {
        throw TWbemProtocolError::NotWellFormed("the request holds a NUL character");
    }
    // CIM-XML requests carry no document type; without one no entity can be
    // declared, so none can expand or name an external file.
    if (body.find("<!DOCTYPE") != std::string::npos) {
        throw TWbemProtocolError::NotValid("a request must not carry a document type declaration (<!DOCTYPE)");
    }
    // A new parser for each body, so no state is carried from one request to the next.
    TWbemRequestParser parser;
    std::vector<char> text(body.begin(), body.end());
    text.push_back('\0');
    try {
        parser.Parse(text.data());
    } catch (const TWbemProtocolError&) {
        throw;
    } catch (const TKSVException& error) {
        // Whatever else the host's types refuse in the text makes it no valid request.
        throw TWbemProtocolError::NotValid(error.what());
    }
    // What is missing can be known only once the whole body has been read.
    parser.Check();
    return parser.fRequest;
}

void TWbemRequestParser::Check() const
{
    if (!fSawRequest) {
        throw TWbemProtocolError::NotValid("no CIM/MESSAGE/SIMPLEREQ");
    }
    if (!fSawCall) {
        throw TWbemProtocolError::NotValid("SIMPLEREQ holds no IMETHODCALL or METHODCALL");
    }
    // Asked of intrinsic calls only: the content of a METHODCALL is skipped, so its namespace is
    // never seen.
    if (fRequest.fIntrinsic && !fSawNamespace) {
        throw TWbemProtocolError::NotValid("IMETHODCALL has no LOCALNAMESPACEPATH");
    }
}

void TWbemRequestParser::StartElement(const char* name, std::map<std::string, std::string>& attributes)
{
    // Inside a skipped part only the depth is counted; names and attributes are not looked at.
    if (fSkipDepth > 0) {
        ++fSkipDepth;
        return;
    }
    const std::string element(name);
    const std::string parent = Parent();
    // Starts each element with no text, so a VALUE.NULL or an empty VALUE does not pick up that of
    // an earlier one.
    fText.clear();
    // The conditions carry the order rules as well: a second SIMPLEREQ, call or
    // LOCALNAMESPACEPATH, or an IPARAMVALUE ahead of the namespace, matches no branch and is
    // refused as unexpected.
    if (element == "CIM" && parent.empty()) {
        StartCim(attributes);
    } else if (element == "MESSAGE" && parent == "CIM") {
        StartMessage(attributes);
    } else if (element == "MULTIREQ" && parent == "MESSAGE") {
        throw TWbemProtocolError::MultipleRequests();
    } else if (element == "SIMPLEREQ" && parent == "MESSAGE" && !fSawRequest) {
        fSawRequest = true;
    } else if ((element == "IMETHODCALL" || element == "METHODCALL") && parent == "SIMPLEREQ" && !fSawCall) {
        StartCall(element, attributes);
    } else if (element == "LOCALNAMESPACEPATH" && parent == "IMETHODCALL" && !fSawNamespace) {
        fSawNamespace = true;
    } else if (element == "NAMESPACE" && parent == "LOCALNAMESPACEPATH") {
        const std::string part = Required(attributes, element, "NAME");
        // NAMESPACE "root" followed by "union" gives "root/union". Namespaces inside a key's
        // reference do not get here, because StartPathElement skips the element around them.
        fRequest.fNamespace += (fRequest.fNamespace.empty() ? "" : "/") + part;
    } else if (element == "IPARAMVALUE" && parent == "IMETHODCALL" && fSawNamespace) {
        StartParameter(attributes);
    } else if (parent == "IPARAMVALUE") {
        StartParameterContent(element, attributes);
    } else if (!fPaths.empty() || parent == "VALUE.ARRAY") {
        StartPathElement(element, parent, attributes);
    } else {
        throw TWbemProtocolError::NotValid("unexpected element " + element +
                                           (parent.empty() ? std::string(" at the top") : " in " + parent));
    }
    // Also done for an element whose content is to be skipped; EndElement takes it off again when
    // the skip ends.
    fOpen.push_back(element);
}

void TWbemRequestParser::EndElement(const char* name)
{
    if (fSkipDepth > 1) {
        --fSkipDepth;
        return;
    }
    // The end of the element that started the skip. It returns before the branches below, so a
    // skipped INSTANCENAME, which has no frame of its own, does not take one off fPaths.
    if (fSkipDepth == 1) {
        fSkipDepth = 0;
        fOpen.pop_back();
        return;
    }
    const std::string element(name);
    // Popped first, so that Parent names the element around the one that ends; this tells the
    // VALUE of a parameter from one in a VALUE.ARRAY.
    fOpen.pop_back();
    const std::string parent = Parent();
    if (element == "VALUE" && parent == "IPARAMVALUE") {
        CurrentParameter().fText = fText;
    } else if (element == "VALUE" || element == "VALUE.NULL") {
        // A VALUE.NULL can hold no text, so it enters the array as an empty string and keeps its
        // place among the others.
        CurrentParameter().fArray.push_back(fText);
    } else if (element == "KEYVALUE") {
        EndKeyValue();
    } else if (element == "INSTANCENAME") {
        EndInstanceName();
    } else if (element == "VALUE.REFERENCE") {
        EndValueReference();
    } else if (element == "KEYBINDING" && !fPaths.back().fHaveKeyValue) {
        throw TWbemProtocolError::NotValid("KEYBINDING " + fPaths.back().fKeyName + " has no value");
    }
    fText.clear();
}

void TWbemRequestParser::characters(const char* text, unsigned int length)
{
    if (fSkipDepth > 0) {
        return;
    }
    const std::string current = Parent();
    // Appended, not assigned, so that text reported in several pieces is joined. Elsewhere only
    // blanks are allowed.
    if (current == "VALUE" || current == "KEYVALUE") {
        fText.append(text, length);
    } else if (!IsBlank(text, length)) {
        throw TWbemProtocolError::NotValid("text in " + (current.empty() ? std::string("no element") : current));
    }
}

void TWbemRequestParser::FatalError(const char* message)
{
    throw TWbemProtocolError::NotWellFormed(std::string(message) + " at line " + std::to_string(GetCurLine()));
}

void TWbemRequestParser::StartCim(std::map<std::string, std::string>& attributes)
{
    const std::string cimVersion = Required(attributes, "CIM", "CIMVERSION");
    const std::string dtdVersion = Required(attributes, "CIM", "DTDVERSION");
    if (!HasMajor(cimVersion, '2')) {
        throw TWbemProtocolError::UnsupportedVersion("unsupported-cim-version", "CIMVERSION " + cimVersion);
    }
    if (!HasMajor(dtdVersion, '2')) {
        throw TWbemProtocolError::UnsupportedVersion("unsupported-dtd-version", "DTDVERSION " + dtdVersion);
    }
}

void TWbemRequestParser::StartMessage(std::map<std::string, std::string>& attributes)
{
    fRequest.fMessageId = Required(attributes, "MESSAGE", "ID");
    const std::string protocol = Required(attributes, "MESSAGE", "PROTOCOLVERSION");
    if (!HasMajor(protocol, '1')) {
        throw TWbemProtocolError::UnsupportedVersion("unsupported-protocol-version", "PROTOCOLVERSION " + protocol);
    }
}

void TWbemRequestParser::StartCall(const std::string& element, std::map<std::string, std::string>& attributes)
{
    // Set for both kinds of call, so SIMPLEREQ holds one call in all, not one of each.
    fSawCall = true;
    fRequest.fMethod = Required(attributes, element, "NAME");
    fRequest.fIntrinsic = element == "IMETHODCALL";
    if (!fRequest.fIntrinsic) {
        Skip();
    }
}

void TWbemRequestParser::StartParameter(std::map<std::string, std::string>& attributes)
{
    // Added with the kind kNull, which stays when the element turns out to be empty. From here to
    // the next IPARAMVALUE, CurrentParameter means this entry.
    fRequest.fParameters.emplace_back(Required(attributes, "IPARAMVALUE", "NAME"), TWbemParamValue());
}

void TWbemRequestParser::StartParameterContent(const std::string& element,
                                               std::map<std::string, std::string>& attributes)
{
    TWbemParamValue& parameter = CurrentParameter();
    // kNull doubles as the mark for "no value yet": each branch below sets another kind, so a
    // second element in the same IPARAMVALUE is refused.
    if (parameter.fKind != TWbemParamValue::kNull) {
        throw TWbemProtocolError::NotValid("IPARAMVALUE " + fRequest.fParameters.back().first +
                                           " holds more than one value");
    }
    if (element == "VALUE") {
        parameter.fKind = TWbemParamValue::kValue;
    } else if (element == "VALUE.ARRAY") {
        parameter.fKind = TWbemParamValue::kValueArray;
    } else if (element == "CLASSNAME") {
        parameter.fKind = TWbemParamValue::kClassName;
        parameter.fText = Required(attributes, element, "NAME");
    } else if (element == "INSTANCENAME") {
        parameter.fKind = TWbemParamValue::kInstanceName;
        // The outermost frame. EndInstanceName takes it off and stores the finished path in the
        // parameter.
        fPaths.push_back(TPathFrame());
        fPaths.back().fPath.SetClassName(Required(attributes, element, "CLASSNAME"));
    } else {
        parameter.fKind = TWbemParamValue::kOther;
        parameter.fText = element;
        // The element is accepted whatever it holds; the kind kOther makes the typed getters of
        // the parameter reader refuse it.
        Skip();
    }
}

// Inside a VALUE.ARRAY, or inside an INSTANCENAME and the references of its keys.
void TWbemRequestParser::StartPathElement(const std::string& element, const std::string& parent,
                                          std::map<std::string, std::string>& attributes)
{
    if ((element == "VALUE" || element == "VALUE.NULL") && parent == "VALUE.ARRAY") {
        return;
    }
    if (element == "KEYBINDING" && parent == "INSTANCENAME") {
        TPathFrame& frame = fPaths.back();
        frame.fKeyName = Required(attributes, element, "NAME");
        // Each KEYBINDING starts without a value; EndElement refuses it if none has come by its
        // end.
        frame.fHaveKeyValue = false;
    } else if ((element == "KEYVALUE" || element == "VALUE.REFERENCE") && parent == "KEYBINDING" &&
               !fPaths.back().fHaveKeyValue) {
        // Set at the start of the value, so a second value in the same KEYBINDING is refused even
        // when the first one turned out bad.
        fPaths.back().fHaveKeyValue = true;
        fPaths.back().fHaveReference = false;
        const std::map<std::string, std::string>::const_iterator valueType = attributes.find("VALUETYPE");
        fValueType = valueType != attributes.end() ? valueType->second : "string";
        const std::map<std::string, std::string>::const_iterator type = attributes.find("TYPE");
        fType = type != attributes.end() ? type->second : "";
    } else if ((element == "INSTANCEPATH" || element == "LOCALINSTANCEPATH") && parent == "VALUE.REFERENCE") {
        return;
    } else if ((element == "NAMESPACEPATH" && parent == "INSTANCEPATH") ||
               (element == "LOCALNAMESPACEPATH" && parent == "LOCALINSTANCEPATH")) {
        // The key refers to an instance by its class and keys alone.
        Skip();
    } else if (element == "INSTANCENAME" &&
               (parent == "VALUE.REFERENCE" || parent == "INSTANCEPATH" || parent == "LOCALINSTANCEPATH")) {
        // fPaths counts the outermost path too, so kMaxNesting references may nest below it. With
        // a limit of 2, three frames may be open and the next INSTANCENAME is refused, which
        // bounds the depth a request can demand.
        if (fPaths.size() > TCIMReference::kMaxNesting) {
            RefuseDeepReference();
            return;
        }
        fPaths.push_back(TPathFrame());
        fPaths.back().fPath.SetClassName(Required(attributes, element, "CLASSNAME"));
    } else {
        throw TWbemProtocolError::NotValid("unexpected element " + element + " in " + parent);
    }
}

void TWbemRequestParser::EndKeyValue()
{
    TPathFrame& frame = fPaths.back();
    try {
        frame.fPath.AddKeyBinding(frame.fKeyName, KeyValue(fValueType, fType, fText));
    } catch (const TKSVException& error) {
        // Noted, not thrown on, so the request is still read to its end and its message ID and
        // method are known when the parameter is refused.
        NoteKeyError(frame.fKeyName, error);
    }
}

void TWbemRequestParser::EndInstanceName()
{
    // Copied before pop_back destroys the frame that holds it.
    const TCIMReference path = fPaths.back().fPath;
    fPaths.pop_back();
    if (fPaths.empty()) {
        CurrentParameter().fInstanceName = path;
        return;
    }
    // After the pop, back() is the frame whose key holds the reference; EndValueReference binds
    // the path to that key.
    fPaths.back().fReference = path;
    fPaths.back().fHaveReference = true;
}

void TWbemRequestParser::EndValueReference()
{
    TPathFrame& frame = fPaths.back();
    // Catches a VALUE.REFERENCE that closes without an INSTANCENAME. The flag was cleared when the
    // element started, so a path from an earlier key does not count.
    if (!frame.fHaveReference) {
        throw TWbemProtocolError::NotValid("VALUE.REFERENCE of key " + frame.fKeyName + " holds no instance path");
    }
    // Read back as a path, which checks its names.
    try {
        frame.fPath.AddKeyBinding(frame.fKeyName,
                                  TCIMValue::FromText(TCIMValue::TCIMType::kReference, frame.fReference.ToString()));
    } catch (const TKSVException& error) {
        NoteKeyError(frame.fKeyName, error);
    }
}

// The rest of the nested path is skipped unread; the operation refuses the
// parameter, and the key stands for it until then.
void TWbemRequestParser::RefuseDeepReference()
{
    TPathFrame& frame = fPaths.back();
    NoteKeyError(frame.fKeyName, TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter),
                                               "references nest deeper than " +
                                                   std::to_string(TCIMReference::kMaxNesting) + " levels"));
    // Lets EndValueReference pass although no path was read. Should binding the key then fail as
    // well, NoteKeyError keeps the nesting error noted above.
    frame.fHaveReference = true;
    Skip();
}

// The request stays readable; the operation refuses the parameter.
void TWbemRequestParser::NoteKeyError(const std::string& key, const TKSVException& error)
{
    TWbemParamValue& parameter = CurrentParameter();
    // Only the first error is kept, so the client is told of the earliest bad key.
    if (parameter.fError.empty()) {
        parameter.fError = "key " + key + ": " + error.what();
    }
}

void TWbemRequestParser::Skip()
{
    // Called while the element is being started: 1 stands for that element, and each level inside
    // it adds one.
    fSkipDepth = 1;
}

TWbemParamValue& TWbemRequestParser::CurrentParameter()
{
    // Valid only once an IPARAMVALUE has been opened. The reference must not be kept, as adding
    // the next parameter can move the vector's entries.
    return fRequest.fParameters.back().second;
}

std::string TWbemRequestParser::Parent() const
{
    // During StartElement this is the element around the new one, as that is pushed last; in
    // characters it is the element that holds the text.
    return fOpen.empty() ? std::string() : fOpen.back();
}

std::string TWbemRequestParser::Required(const std::map<std::string, std::string>& attributes,
                                         const std::string& element, const std::string& name) const
{
    const std::map<std::string, std::string>::const_iterator found = attributes.find(name);
    // Only absence is refused; an attribute that is present but empty is returned as an empty
    // string.
    if (found == attributes.end()) {
        throw TWbemProtocolError::NotValid(element + " has no " + name);
    }
    return found->second;
}

} // namespace NQOVKSV20
