#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/TXmlParser.h"
#include "unionhost/host/THostDescription.h"

namespace NQOVKSV20 {

// Reads a host description file:
//
//   <HOSTDESCRIPTION VERSION="1.0">
//     <ROOT PATH="."/>                      optional, the description's folder by default
//     <PLUGINDIR PATH="../build/plugins"/>  optional
//     <UNIONNAMESPACE NAME="root/union">    optional NAME
//       <UNDERLYINGNAMESPACE PROVIDER="plugin" NAME="root/union/plugin">  NAME optional
//         <CLASSFILE PATH="..."/> <INSTANCEFILE PATH="..."/> <INSTANCEPROVIDER NAME="..."/>
//
// Names are exact, as in CIM-XML. Anything else (an unknown element or
// attribute, a missing attribute, text, a second ROOT) is refused with the
// line where it stands, so a typing error never goes unnoticed.
class THostDescriptionReader : public TXmlParser {
public:
    // Throws TKSVException kIOError when the file cannot be read, kParseError
    // with "<path> line <n>: <what>" when it is not a host description.
    static THostDescription Read(const std::string& path);
    // The same from text; relative paths are taken from baseDirectory.
    static THostDescription ReadText(const std::string& text, const std::string& path,
                                     const std::string& baseDirectory);

    void StartElement(const char* name, std::map<std::string, std::string>& attributes) override;
    void EndElement(const char* name) override;
    void characters(const char* text, unsigned int length) override;
    void FatalError(const char* message) override;

private:
    THostDescriptionReader(const std::string& path, const std::string& baseDirectory);

    void Fail(const std::string& message) const;
    void CheckAttributes(const std::string& element, const std::map<std::string, std::string>& attributes,
                         const std::vector<std::string>& required, const std::vector<std::string>& optional) const;
    void TakeOnce(const std::string& element);
    std::string Resolve(const std::string& path) const;
    THostDescription::TUnderlying& CurrentUnderlying();

    THostDescription fDescription;
    std::string fBaseDirectory;
    std::vector<std::string> fOpen;
    std::vector<std::string> fSeen;
};

} // namespace NQOVKSV20
