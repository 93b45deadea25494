#pragma once

#include <map>
#include <set>
#include <string>

#include <boost/shared_ptr.hpp>

#include "host/memory/TNoCase.h"

namespace NQOVKSV20 {

class ICIMClass;
class ICIMNamedElement;
class TCIMValue;

// The parts of a class definition that drift is judged on, as text, so two
// definitions from different namespaces compare member by member. Property,
// method, key and qualifier names compare without case, as CIM names do.
struct TDriftClassShape {
    // A qualifier's value text, and its flavor where it is not the default
    // ("DisableOverride, Restricted"; "" for the default).
    struct TQualifierText {
        std::string fValue;
        std::string fFlavor;
    };
    typedef std::map<std::string, TQualifierText, TNoCase> TTextMap;

    struct TFeature {
        std::string fName;
        std::string fType;        // "string", "uint16[]", "EX_System REF"; a method's signature
        TTextMap fQualifiers;     // by name
        bool fHasDefault = false; // a property's default value, where it has one
        std::string fDefault;
        TTextMap fParameterQualifiers; // a method's, as "(Parameter).Qualifier"
    };
    typedef std::map<std::string, TFeature, TNoCase> TFeatureMap;

    std::string fSuperClass; // empty for a root class
    TFeatureMap fProperties; // inherited ones included: the union class answers with them
    TFeatureMap fMethods;
    std::set<std::string, TNoCase> fKeys;
    TTextMap fQualifiers; // the class's own

    static TDriftClassShape Take(const boost::shared_ptr<ICIMClass>& cimClass);
    // Scalars as written, arrays as {a, b}, null as "null".
    static std::string ValueText(const TCIMValue& value);

private:
    static TTextMap TakeQualifiers(const ICIMNamedElement& element);
};

} // namespace NQOVKSV20
