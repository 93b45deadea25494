#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "unionhost/mof/TMofDiagnostics.h"
#include "unionhost/mof/TMofSchema.h"

namespace NQOVKSV20 {

// Gives a literal the type of the place it is written in, reporting a value
// that does not fit: a string for a number, an array for a scalar, a number
// out of its type's range. Object paths become the untyped WBEM URI form; an
// alias is looked up by the function given. Texts go to the store given,
// the schema's.
class TMofValueConverter {
public:
    // False when there is no instance of that alias.
    typedef std::function<bool(const std::string& alias, std::string& path)> TAliasLookup;

    TMofValueConverter(TMofDiagnostics& diagnostics, TMofSchema::TNames& store, TAliasLookup aliases);

    // Names the place for the messages ("the default of property X"); called only for one.
    typedef std::function<std::string()> TWhat;

    // Strings are moved out of the literal and an array's elements freed: it is not needed after.
    bool Convert(TMofSchema::TLiteral& literal, TMofSchema::EType type, bool isArray, unsigned int arraySize,
                 const TWhat& what, TMofValue& value);

private:
    bool Element(TMofSchema::TLiteral& literal, TMofSchema::EType type, const TWhat& what, std::string& text);
    bool Reference(const TMofSchema::TLiteral& literal, const TWhat& what, std::string& text);
    void Mismatch(const TMofSchema::TLiteral& literal, TMofSchema::EType type, const TWhat& what);

    TMofDiagnostics& fDiagnostics;
    TMofSchema::TNames& fStore;
    TAliasLookup fAliases;
    std::vector<std::string> fTexts;
    std::vector<std::string_view> fViews;
};

} // namespace NQOVKSV20
