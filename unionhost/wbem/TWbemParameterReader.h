#pragma once

#include <string>
#include <vector>

#include "unionhost/format/TClassFlags.h"
#include "unionhost/wbem/TWbemRequest.h"

namespace NQOVKSV20 {

// The IPARAMVALUEs of one request, checked against the names an operation
// takes. Every fault is TKSVException kInvalidParameter naming the
// parameter: an unknown or repeated name, a missing required one, a value of
// the wrong kind. Names compare without case, as CIM names do.
class TWbemParameterReader {
public:
    TWbemParameterReader(const TWbemRequest& request, const std::vector<std::string>& accepted);

    // The parameters of Associators and AssociatorNames, References and
    // ReferenceNames (names only: without the flags).
    static const std::vector<std::string>& AssociatorParameters(bool namesOnly);
    static const std::vector<std::string>& ReferenceParameters(bool namesOnly);

    bool Has(const std::string& name) const;
    // CLASSNAME; empty when absent or NULL and not required.
    std::string GetClassName(const std::string& name, bool required) const;
    // A VALUE of "true" or "false" (any case); the default when absent or NULL.
    bool GetBoolean(const std::string& name, bool defaultValue) const;
    // A VALUE; empty when absent or NULL and not required.
    std::string GetString(const std::string& name, bool required) const;
    const TCIMReference& GetInstanceName(const std::string& name) const;
    // CLASSNAME or INSTANCENAME; required.
    const TWbemParamValue& GetObjectName(const std::string& name) const;
    // A VALUE.ARRAY: true and its values; false when absent or NULL.
    bool GetStringArray(const std::string& name, std::vector<std::string>& values) const;
    // A VALUE of a decimal number up to most: true and the number; false
    // when absent or NULL.
    bool GetNumber(const std::string& name, unsigned long long most, unsigned long long& number) const;
    // LocalOnly, IncludeQualifiers, IncludeClassOrigin and PropertyList
    // where the request gives them, the defaults where it does not.
    TClassFlags GetClassFlags(const TClassFlags& defaults) const;

private:
    const TWbemParamValue* Find(const std::string& name) const;
    const TWbemParamValue& Require(const std::string& name) const;
    [[noreturn]] void Fail(const std::string& name, const std::string& what) const;

    const TWbemRequest& fRequest;
};

} // namespace NQOVKSV20
