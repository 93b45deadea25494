#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/TCIMValue.h"

namespace NQOVKSV20 {

// An object path: a class name and its key bindings, in the WBEM URI untyped
// form Class.Key1="text",Key2=42 (a keyless singleton is Class=@).
class TCIMReference {
public:
    typedef std::pair<std::string, TCIMValue> TKeyBinding;

    TCIMReference() {}
    explicit TCIMReference(const std::string& className) : fClassName(className) {}

    // Throws TKSVException kInvalidParameter with the position of the fault.
    static TCIMReference Parse(const std::string& text);

    const std::string& GetClassName() const { return fClassName; }
    void SetClassName(const std::string& name) { fClassName = name; }

    // Replaces a binding of the same name (names compare without case).
    void AddKeyBinding(const std::string& name, const TCIMValue& value);
    const std::vector<TKeyBinding>& GetKeyBindings() const { return fKeyBindings; }
    // Null pointer when the path has no binding of that name.
    const TCIMValue* GetKeyValue(const std::string& name) const;

    // Canonical text: bindings sorted by lower-cased name, strings quoted and escaped.
    std::string ToString() const;

    // Class names and key names compare without case, values exactly.
    bool operator==(const TCIMReference& other) const;
    bool operator!=(const TCIMReference& other) const { return !(*this == other); }
    // Consistent with ==: names folded, values as written.
    bool operator<(const TCIMReference& other) const;

private:
    std::string fClassName;
    std::vector<TKeyBinding> fKeyBindings;
};

} // namespace NQOVKSV20
