/*
 * Builds CIM-XML request bodies as strings and reads response bodies back for checking. The
 * parameter helpers give IPARAMVALUE fragments, which a test joins and passes to Call; that adds
 * the namespace path and the message envelope. ResponseReader parses the whole answer when it is
 * constructed and keeps a flat list of elements, which its query methods search. The builders do
 * no XML escaping, so a test can also send broken markup on purpose, and has to escape special
 * characters itself when it wants valid text.
 */
#pragma once

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "host/TXmlParser.h"

namespace NQOVKSV20 {
namespace test {

// The request bodies the tests send, built the way a client writes them.
inline std::string NamespacePath(const std::string& path)
{
    std::string elements;
    std::string::size_type start = 0;
    // Splits at the slashes: root/union gives root with end at 4, then union from position 5,
    // where no slash is left and the loop breaks. As the bound is <= and not <, an empty path
    // still gives one NAMESPACE with an empty name, and so does the part after a trailing slash.
    while (start <= path.size()) {
        const std::string::size_type end = path.find('/', start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        elements += "<NAMESPACE NAME=\"" + part + "\"/>";
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return "<LOCALNAMESPACEPATH>" + elements + "</LOCALNAMESPACEPATH>";
}

// The message ID is the same in all requests, so a test can look for 4711 in the answer.
inline std::string Envelope(const std::string& call)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
           "<MESSAGE ID=\"4711\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ>" +
           call + "</SIMPLEREQ></MESSAGE></CIM>\n";
}

// The parameters follow the namespace path directly and may be several fragments joined together,
// or empty for a call without any.
inline std::string Call(const std::string& method, const std::string& parameters,
                        const std::string& namespacePath = "root/union")
{
    return Envelope("<IMETHODCALL NAME=\"" + method + "\">" + NamespacePath(namespacePath) + parameters +
                    "</IMETHODCALL>");
}

inline std::string ClassNameParam(const std::string& name, const std::string& className)
{
    return "<IPARAMVALUE NAME=\"" + name + "\"><CLASSNAME NAME=\"" + className + "\"/></IPARAMVALUE>";
}

inline std::string ValueParam(const std::string& name, const std::string& value)
{
    return "<IPARAMVALUE NAME=\"" + name + "\"><VALUE>" + value + "</VALUE></IPARAMVALUE>";
}

// An empty vector gives a VALUE.ARRAY without elements, which is not the same as leaving the
// parameter out.
inline std::string ArrayParam(const std::string& name, const std::vector<std::string>& values)
{
    std::string elements;
    for (const std::string& value : values) {
        elements += "<VALUE>" + value + "</VALUE>";
    }
    return "<IPARAMVALUE NAME=\"" + name + "\"><VALUE.ARRAY>" + elements + "</VALUE.ARRAY></IPARAMVALUE>";
}

inline std::string StringKey(const std::string& name, const std::string& value)
{
    return "<KEYBINDING NAME=\"" + name + "\"><KEYVALUE VALUETYPE=\"string\">" + value + "</KEYVALUE></KEYBINDING>";
}

// The keys are ready-made KEYBINDING fragments, as StringKey gives them; join several for a class
// with more than one key.
inline std::string InstanceName(const std::string& className, const std::string& keys)
{
    return "<INSTANCENAME CLASSNAME=\"" + className + "\">" + keys + "</INSTANCENAME>";
}

inline std::string InstanceNameParam(const std::string& name, const std::string& instanceName)
{
    return "<IPARAMVALUE NAME=\"" + name + "\">" + instanceName + "</IPARAMVALUE>";
}

// A test name from a case's description: "no CIMMethod" gives no_CIMMethod.
inline std::string CaseName(const char* what)
{
    std::string name;
    for (const char* c = what; *c != '\0'; ++c) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold. GoogleTest takes only letters, digits and underscores in such names.
        // Descriptions that differ in punctuation alone give the same name, so keep them distinct
        // within a suite.
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
}

// Reads a response body back: the attributes of every element of a name, in
// document order, and the error it carries.
class ResponseReader : public TXmlParser {
public:
    explicit ResponseReader(const std::string& body) : fWellFormed(false)
    {
        // Parse gets a writable, null-terminated buffer, so the body is copied and the terminator
        // added. The buffer may go when the constructor ends, because StartElement stores copies.
        std::vector<char> text(body.begin(), body.end());
        text.push_back('\0');
        fWellFormed = Parse(text.data());
    }

    // Neither nesting nor text content is recorded, just the name and attributes, so queries
    // cannot tell where in the document an element stood.
    void StartElement(const char* name, std::map<std::string, std::string>& attributes) override
    {
        fElements.emplace_back(name, attributes);
    }

    bool IsWellFormed() const { return fWellFormed; }

    std::vector<std::string> Attributes(const std::string& element, const std::string& attribute) const
    {
        std::vector<std::string> values;
        for (const TElement& seen : fElements) {
            const std::map<std::string, std::string>::const_iterator found = seen.second.find(attribute);
            // Elements without the attribute are skipped, so the result can be shorter than
            // Count(element) and its positions need not match those of the elements. An attribute
            // that is present but empty does count.
            if (seen.first == element && found != seen.second.end()) {
                values.push_back(found->second);
            }
        }
        return values;
    }

    unsigned int Count(const std::string& element) const
    {
        unsigned int count = 0;
        for (const TElement& seen : fElements) {
            count += seen.first == element ? 1 : 0;
        }
        return count;
    }

    // 0 when the response carries no ERROR.
    int ErrorCode() const
    {
        const std::vector<std::string> codes = Attributes("ERROR", "CODE");
        // The first ERROR decides. A body that could not be parsed may give 0 too, so check
        // IsWellFormed() as well where that matters. A CODE that is not a number makes stoi throw.
        return codes.empty() ? 0 : std::stoi(codes.front());
    }

    // Empty both when there is no ERROR and when the ERROR has no DESCRIPTION; ErrorCode() tells
    // the two apart.
    std::string ErrorDescription() const
    {
        const std::vector<std::string> descriptions = Attributes("ERROR", "DESCRIPTION");
        return descriptions.empty() ? std::string() : descriptions.front();
    }

private:
    typedef std::pair<std::string, std::map<std::string, std::string>> TElement;

    bool fWellFormed;
    std::vector<TElement> fElements;
};

} // namespace test
} // namespace NQOVKSV20
