/*
 * Collects classes, their properties, methods, parameters and qualifiers from parser callbacks
 * into plain nested structs. An opening tag appends a record and points the cursors at it,
 * character data gathers in a buffer, and a closing tag stores the text or moves the cursors back
 * to the enclosing record. The cursors point into the vectors being filled, so they hold only
 * while the element they stand for is open. Errors are gathered as text beside the result.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/TXmlParser.h"

namespace NQOVKSV20 {
namespace test {

// Reads what a CIM-XML class file declares, on its own and without the
// loader, so a loaded repository can be checked against the files.
class ClassFileReader : public TXmlParser {
public:
    struct TQualifier {
        std::string fName;
        std::vector<std::string> fValues; // one text per VALUE, in order
        bool fArray = false;
    };
    struct TFeature {
        std::string fElement; // PROPERTY, PARAMETER.REFARRAY...
        std::string fName;
        std::string fType;
        std::string fReferenceClass;
        // Tells only that a value element was closed inside the feature; its text is not kept.
        bool fHasValue = false;
        std::vector<TQualifier> fQualifiers;
    };
    struct TMethod {
        std::string fName;
        std::string fType;
        std::vector<TQualifier> fQualifiers;
        std::vector<TFeature> fParameters;
    };
    struct TClass {
        std::string fName;
        std::string fSuperClass;
        std::vector<TQualifier> fQualifiers;
        std::vector<TFeature> fProperties;
        std::vector<TMethod> fMethods;
    };

    std::vector<TClass> fClasses;

    void StartElement(const char* name, std::map<std::string, std::string>& attributes) override
    {
        const std::string element(name);
        // Cleared at each opening tag, so at the end of a VALUE the buffer holds that element's
        // text and not the white space before it.
        fText.clear();
        if (element == "CLASS") {
            fClasses.push_back(TClass());
            fClasses.back().fName = attributes["NAME"];
            fClasses.back().fSuperClass = attributes["SUPERCLASS"];
            // Qualifiers that follow belong to the class until a property, method or parameter
            // opens and takes over.
            fOwner = &fClasses.back().fQualifiers;
        } else if (fClasses.empty()) {
            // Until the first CLASS there is no record to attach to, and the branches below rely
            // on back() of a filled list.
            return;
        } else if (element == "QUALIFIER") {
            fOwner->push_back(TQualifier());
            fOwner->back().fName = attributes["NAME"];
            fQualifier = &fOwner->back();
        } else if (element == "VALUE.ARRAY" && fQualifier != nullptr) {
            fQualifier->fArray = true;
        } else if (element.compare(0, 8, "PROPERTY") == 0) {
            // The first eight letters match PROPERTY, PROPERTY.ARRAY and PROPERTY.REFERENCE alike;
            // fElement keeps which one it was.
            fClasses.back().fProperties.push_back(Feature(element, attributes));
            fFeature = &fClasses.back().fProperties.back();
            fOwner = &fFeature->fQualifiers;
        } else if (element == "METHOD") {
            fClasses.back().fMethods.push_back(TMethod());
            fMethod = &fClasses.back().fMethods.back();
            fMethod->fName = attributes["NAME"];
            fMethod->fType = attributes["TYPE"];
            fOwner = &fMethod->fQualifiers;
        } else if (element.compare(0, 9, "PARAMETER") == 0) {
            fMethod->fParameters.push_back(Feature(element, attributes));
            fFeature = &fMethod->fParameters.back();
            fOwner = &fFeature->fQualifiers;
        }
    }

    void EndElement(const char* name) override
    {
        const std::string element(name);
        if (fClasses.empty()) {
            return;
        }
        if (element == "QUALIFIER") {
            // From here a VALUE counts for the property or parameter again and not for the
            // qualifier.
            fQualifier = nullptr;
        } else if (element == "VALUE" && fQualifier != nullptr) {
            fQualifier->fValues.push_back(fText);
        } else if ((element == "VALUE" || element == "VALUE.ARRAY" || element == "VALUE.REFERENCE") &&
                   fQualifier == nullptr && fFeature != nullptr) {
            fFeature->fHasValue = true;
        } else if (element.compare(0, 8, "PROPERTY") == 0) {
            fFeature = nullptr;
            fOwner = &fClasses.back().fQualifiers;
        } else if (element.compare(0, 9, "PARAMETER") == 0) {
            fFeature = nullptr;
            // A closed parameter gives the qualifiers back to its method, whereas a closed
            // property or method gives them back to the class.
            fOwner = &fMethod->fQualifiers;
        } else if (element == "METHOD") {
            fMethod = nullptr;
            fOwner = &fClasses.back().fQualifiers;
        }
    }

    // Appends because a parser may deliver the text of one element in several pieces.
    void characters(const char* text, unsigned int length) override { fText.append(text, length); }

    void FatalError(const char* message) override { fErrors.push_back(message); }

    std::vector<std::string> fErrors;

private:
    // The map's operator[] yields an empty string for an absent attribute and inserts it, which is
    // why the map is taken by non-const reference.
    static TFeature Feature(const std::string& element, std::map<std::string, std::string>& attributes)
    {
        TFeature feature;
        feature.fElement = element;
        feature.fName = attributes["NAME"];
        feature.fType = attributes["TYPE"];
        feature.fReferenceClass = attributes["REFERENCECLASS"];
        return feature;
    }

    std::string fText;
    // The list that receives the next QUALIFIER; it points into fClasses and owns nothing.
    std::vector<TQualifier>* fOwner = nullptr;
    TQualifier* fQualifier = nullptr;
    TFeature* fFeature = nullptr;
    TMethod* fMethod = nullptr;
};

} // namespace test
} // namespace NQOVKSV20
