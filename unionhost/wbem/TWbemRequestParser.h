#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/TCIMReference.h"
#include "host/TKSVException.h"
#include "host/TXmlParser.h"
#include "unionhost/wbem/TWbemRequest.h"

namespace NQOVKSV20 {

// Reads the body of a CIM operation request: CIM, MESSAGE, SIMPLEREQ, one
// IMETHODCALL with its LOCALNAMESPACEPATH and IPARAMVALUEs (VALUE,
// VALUE.ARRAY, CLASSNAME, INSTANCENAME with string, boolean, numeric and
// reference keys). Objects that no served operation reads (CLASS, INSTANCE...)
// are noted by name and skipped, as is the content of a METHODCALL.
//
// Throws TWbemProtocolError: request-not-well-formed for XML errors,
// request-not-valid for a structure that is no such request, and the
// unsupported-... errors for other versions and MULTIREQ.
class TWbemRequestParser : public TXmlParser {
public:
    static TWbemRequest Read(const std::string& body);

    void StartElement(const char* name, std::map<std::string, std::string>& attributes) override;
    void EndElement(const char* name) override;
    void characters(const char* text, unsigned int length) override;
    void FatalError(const char* message) override;

private:
    // An INSTANCENAME being read; a key of reference type nests another.
    struct TPathFrame {
        TCIMReference fPath;
        std::string fKeyName;
        bool fHaveKeyValue = false;
        TCIMReference fReference;
        bool fHaveReference = false;
    };

    TWbemRequestParser() = default;

    void Check() const;
    void StartCim(std::map<std::string, std::string>& attributes);
    void StartMessage(std::map<std::string, std::string>& attributes);
    void StartCall(const std::string& element, std::map<std::string, std::string>& attributes);
    void StartParameter(std::map<std::string, std::string>& attributes);
    void StartParameterContent(const std::string& element, std::map<std::string, std::string>& attributes);
    void StartPathElement(const std::string& element, const std::string& parent,
                          std::map<std::string, std::string>& attributes);
    void EndKeyValue();
    void EndInstanceName();
    void EndValueReference();
    void RefuseDeepReference();
    void NoteKeyError(const std::string& key, const TKSVException& error);
    void Skip();
    TWbemParamValue& CurrentParameter();
    std::string Parent() const;
    std::string Required(const std::map<std::string, std::string>& attributes, const std::string& element,
                         const std::string& name) const;

    TWbemRequest fRequest;
    std::vector<std::string> fOpen;
    unsigned int fSkipDepth = 0;
    bool fSawRequest = false;
    bool fSawCall = false;
    bool fSawNamespace = false;
    std::string fText;
    std::string fValueType;
    std::string fType;
    std::vector<TPathFrame> fPaths;
};

} // namespace NQOVKSV20
