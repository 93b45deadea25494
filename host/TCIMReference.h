#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "host/TCIMValue.h"

namespace NQOVKSV20 {

// An object path: a class name and its key bindings, in the WBEM URI untyped
// form Class.Key1="text",Key2=42 (a keyless singleton is Class=@). A key that
// is a reference stands in braces, Assoc.Ref={Class.Key="text"}: unlike a
// quoted path, whose quotes and backslashes are escaped again at every level
// it is embedded in, it is written once, so the text grows with the path,
// not with two to the power of its depth.
class TCIMReference {
public:
    typedef std::pair<std::string, TCIMValue> TKeyBinding;

    // How deep references may nest in one path (Class.Ref={Class.Ref={...}}):
    // deeper is malformed, for whoever reads a path from outside.
    static constexpr std::size_t kMaxNesting = 32;

    TCIMReference() {}
    explicit TCIMReference(const std::string& className) : fClassName(className) {}

    // Throws TKSVException kInvalidParameter with the position of the fault,
    // among them references nested deeper than kMaxNesting. A quoted path is
    // read as the string it is written as.
    static TCIMReference Parse(const std::string& text);

    const std::string& GetClassName() const { return fClassName; }
    void SetClassName(const std::string& name) { fClassName = name; }

    // Replaces a binding of the same name (names compare without case).
    void AddKeyBinding(const std::string& name, const TCIMValue& value);
    const std::vector<TKeyBinding>& GetKeyBindings() const { return fKeyBindings; }
    // Null pointer when the path has no binding of that name.
    const TCIMValue* GetKeyValue(const std::string& name) const;

    // Canonical text: bindings sorted by lower-cased name, strings quoted and
    // escaped, references in braces.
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
