/*
 * Turns the raw parameters of one request into the typed arguments an operation asks for. The
 * constructor goes over them once and refuses unknown names, repeats and values the parser marked
 * as faulty, so a getter can take the first match as the only one. The getters look a parameter up
 * through Find or Require, check its kind, and end in Fail when it does not fit. An optional
 * parameter given as NULL counts as absent; a required one is refused in both cases. The request
 * is held by reference and must outlive the reader and the references it hands out.
 */
#include "unionhost/wbem/TWbemParameterReader.h"

#include <algorithm>

#include "host/TKSVException.h"
#include "host/memory/TNoCase.h"

namespace NQOVKSV20 {

TWbemParameterReader::TWbemParameterReader(const TWbemRequest& request, const std::vector<std::string>& accepted)
    : fRequest(request)
{
    for (std::vector<TWbemRequest::TParameter>::const_iterator it = request.fParameters.begin();
         it != request.fParameters.end(); ++it) {
        const std::string& name = it->first;
        if (std::none_of(accepted.begin(), accepted.end(),
                         [&name](const std::string& known) { return TNoCase::Equal(known, name); })) {
            Fail(name, request.fMethod + " takes no such parameter");
        }
        // Searches only the parameters before this one, so a parameter is not taken for its own
        // repeat: with Role and then role, the second one is refused.
        if (std::any_of(request.fParameters.begin(), it, [&name](const TWbemRequest::TParameter& earlier) {
                return TNoCase::Equal(earlier.first, name);
            })) {
            Fail(name, "given more than once");
        }
        // The parser records a bad key value here and reads on. The getters do not look at fError,
        // so this check is what stops the operation.
        if (!it->second.fError.empty()) {
            Fail(name, it->second.fError);
        }
    }
}

const std::vector<std::string>& TWbemParameterReader::AssociatorParameters(bool namesOnly)
{
    // Built once, on the first call; the returned reference stays valid for the rest of the run.
    static const std::vector<std::string> names = {"ObjectName", "AssocClass", "ResultClass", "Role", "ResultRole"};
    static const std::vector<std::string> objects = {
        "ObjectName", "AssocClass",        "ResultClass",        "Role",
        "ResultRole", "IncludeQualifiers", "IncludeClassOrigin", "PropertyList"};
    return namesOnly ? names : objects;
}

const std::vector<std::string>& TWbemParameterReader::ReferenceParameters(bool namesOnly)
{
    static const std::vector<std::string> names = {"ObjectName", "ResultClass", "Role"};
    static const std::vector<std::string> objects = {"ObjectName",        "ResultClass",        "Role",
                                                     "IncludeQualifiers", "IncludeClassOrigin", "PropertyList"};
    return namesOnly ? names : objects;
}

bool TWbemParameterReader::Has(const std::string& name) const
{
    // True for a parameter given as NULL too, although the getters treat that one as absent.
    return Find(name) != nullptr;
}

std::string TWbemParameterReader::GetClassName(const std::string& name, bool required) const
{
    const TWbemParamValue* value = required ? &Require(name) : Find(name);
    // Matters for optional parameters only, since Require has already refused an absent or NULL
    // one.
    if (value == nullptr || value->fKind == TWbemParamValue::kNull) {
        return std::string();
    }
    if (value->fKind != TWbemParamValue::kClassName) {
        Fail(name, "expected a CLASSNAME");
    }
    return value->fText;
}

bool TWbemParameterReader::GetBoolean(const std::string& name, bool defaultValue) const
{
    const TWbemParamValue* value = Find(name);
    if (value == nullptr || value->fKind == TWbemParamValue::kNull) {
        return defaultValue;
    }
    if (value->fKind == TWbemParamValue::kValue && TNoCase::Equal(value->fText, "true")) {
        return true;
    }
    if (value->fKind == TWbemParamValue::kValue && TNoCase::Equal(value->fText, "false")) {
        return false;
    }
    // Reached for a wrong kind and for any other text; blanks are not trimmed, so " true" ends
    // here. Fail does not return, hence no return value.
    Fail(name, "expected a VALUE of true or false");
}

std::string TWbemParameterReader::GetString(const std::string& name, bool required) const
{
    const TWbemParamValue* value = required ? &Require(name) : Find(name);
    if (value == nullptr || value->fKind == TWbemParamValue::kNull) {
        return std::string();
    }
    if (value->fKind != TWbemParamValue::kValue) {
        Fail(name, "expected a VALUE");
    }
    return value->fText;
}

const TCIMReference& TWbemParameterReader::GetInstanceName(const std::string& name) const
{
    const TWbemParamValue& value = Require(name);
    if (value.fKind != TWbemParamValue::kInstanceName) {
        Fail(name, "expected an INSTANCENAME");
    }
    return value.fInstanceName;
}

const TWbemParamValue& TWbemParameterReader::GetObjectName(const std::string& name) const
{
    const TWbemParamValue& value = Require(name);
    if (value.fKind != TWbemParamValue::kClassName && value.fKind != TWbemParamValue::kInstanceName) {
        Fail(name, "expected a CLASSNAME or an INSTANCENAME");
    }
    // Handed back whole, because the caller needs fKind to tell a class (name in fText) from an
    // instance (path in fInstanceName).
    return value;
}

bool TWbemParameterReader::GetStringArray(const std::string& name, std::vector<std::string>& values) const
{
    const TWbemParamValue* value = Find(name);
    if (value == nullptr || value->fKind == TWbemParamValue::kNull) {
        return false;
    }
    if (value->fKind != TWbemParamValue::kValueArray) {
        Fail(name, "expected a VALUE.ARRAY");
    }
    // Replaces what the caller had in values. An empty VALUE.ARRAY gives true and an empty list;
    // the false return above leaves values untouched.
    values = value->fArray;
    return true;
}

bool TWbemParameterReader::GetNumber(const std::string& name, unsigned long long most, unsigned long long& number) const
{
    const TWbemParamValue* value = Find(name);
    if (value == nullptr || value->fKind == TWbemParamValue::kNull) {
        return false;
    }
    const std::string& text = value->fText;
    // Nineteen digits at most, because 9999999999999999999 still fits 64 bits and so std::stoull
    // cannot overflow. Signs and blanks are no digits, so "-1" and "+1" fail; "007" gives 7.
    const bool digits = value->fKind == TWbemParamValue::kValue && !text.empty() && text.size() <= 19 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    // The order matters: std::stoull runs only on text already known to be digits, as it would
    // throw its own exceptions on other text.
    if (!digits || std::stoull(text) > most) {
        Fail(name, "expected a VALUE of a number from 0 to " + std::to_string(most));
    }
    number = std::stoull(text);
    return true;
}

TClassFlags TWbemParameterReader::GetClassFlags(const TClassFlags& defaults) const
{
    TClassFlags flags = defaults;
    flags.fLocalOnly = GetBoolean("LocalOnly", defaults.fLocalOnly);
    flags.fIncludeQualifiers = GetBoolean("IncludeQualifiers", defaults.fIncludeQualifiers);
    flags.fIncludeClassOrigin = GetBoolean("IncludeClassOrigin", defaults.fIncludeClassOrigin);
    // Tells an empty list from none: an empty VALUE.ARRAY sets fHasPropertyList to true, an absent
    // or NULL one to false.
    flags.fHasPropertyList = GetStringArray("PropertyList", flags.fPropertyList);
    return flags;
}

const TWbemParamValue* TWbemParameterReader::Find(const std::string& name) const
{
    for (const TWbemRequest::TParameter& parameter : fRequest.fParameters) {
        if (TNoCase::Equal(parameter.first, name)) {
            return &parameter.second;
        }
    }
    return nullptr;
}

const TWbemParamValue& TWbemParameterReader::Require(const std::string& name) const
{
    const TWbemParamValue* value = Find(name);
    if (value == nullptr || value->fKind == TWbemParamValue::kNull) {
        Fail(name, "is required");
    }
    return *value;
}

void TWbemParameterReader::Fail(const std::string& name, const std::string& what) const
{
    // Gives texts such as "parameter Role: given more than once". The constructor passes the name
    // as the request spelled it, the getters as the operation does.
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter), "parameter " + name + ": " + what);
}

} // namespace NQOVKSV20
