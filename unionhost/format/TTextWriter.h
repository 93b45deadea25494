#pragma once

#include <ostream>
#include <string>

#include "host/ICIMClass.h"
#include "host/ICIMInstance.h"
#include "host/ICIMNamedElement.h"
#include "host/ICIMQualifierDecl.h"
#include "host/TCIMValue.h"

namespace NQOVKSV20 {

// Writes CIM objects as readable text, close to MOF: qualifiers in
// brackets, one property or method a line, inherited members marked with
// the class they come from.
class TTextWriter {
public:
    explicit TTextWriter(std::ostream& out) : fOut(out) {}
    // Brief: of the qualifiers, only the flags (true booleans such as Key)
    // are written; long descriptions stay out.
    void SetBrief(bool brief) { fBrief = brief; }

    void WriteClass(const ICIMClass& cimClass);
    void WriteInstance(const ICIMInstance& instance);
    void WriteQualifierDecl(const ICIMQualifierDecl& decl);

    // Strings quoted with \" and \\ escaped, arrays in braces, "null".
    static std::string FormatValue(const TCIMValue& value);
    // Only what differs from the defaults (EnableOverride, ToSubclass):
    // "DisableOverride, Restricted"; "" for the defaults.
    static std::string FormatFlavor(ICIMQualifierDecl::EFlavor flavor);
    // "[Key, Description("...")] " or "" for an element without qualifiers.
    static std::string FormatQualifiers(const ICIMNamedElement& element, bool brief = false);

private:
    void WriteProperty(const ICIMPropertyDecl& decl, const std::string& className);
    void WriteMethod(const ICIMMethodDecl& decl, const std::string& className);

    std::string Qualifiers(const ICIMNamedElement& element) const { return FormatQualifiers(element, fBrief); }

    std::ostream& fOut;
    bool fBrief = false;
};

} // namespace NQOVKSV20
