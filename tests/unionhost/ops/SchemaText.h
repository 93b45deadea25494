/*
 * Builds small CIM-XML texts from strings and offers path and file helpers to the schema tests.
 * The declaration helpers each return one line, which callers join and pass to CimDocument for the
 * frame around them.
 */
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "tests/namespace/TemporaryDirectory.h"

namespace NQOVKSV20 {
namespace test {

// Small CIM-XML documents for the schema list tests (each declaration is one
// line; the first stands on line 3), and files read back.
inline std::string CimDocument(const std::string& declarations)
{
    // The frame takes up two lines, so declaration n stands on line n + 2, which matters to tests
    // that expect line numbers.
    return "<?xml version=\"1.0\"?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.4\"><DECLARATION><DECLGROUP>\n" +
           declarations + "</DECLGROUP></DECLARATION></CIM>\n";
}

inline std::string ClassDecl(const std::string& name, const std::string& superClass = std::string())
{
    // An empty name leaves the attribute out, so the class is a root class.
    const std::string super = superClass.empty() ? std::string() : " SUPERCLASS=\"" + superClass + "\"";
    return "<VALUE.OBJECT><CLASS NAME=\"" + name + "\"" + super +
           "><PROPERTY NAME=\"Name\" TYPE=\"string\"/></CLASS></VALUE.OBJECT>\n";
}

inline std::string InstanceDecl(const std::string& className)
{
    return "<VALUE.OBJECT><INSTANCE CLASSNAME=\"" + className +
           "\"><PROPERTY NAME=\"Name\" TYPE=\"string\"><VALUE>x</VALUE></PROPERTY></INSTANCE></VALUE.OBJECT>\n";
}

inline std::string QualifierDecl(const std::string& name)
{
    return "<QUALIFIER.DECLARATION NAME=\"" + name +
           "\" TYPE=\"string\"><SCOPE CLASS=\"true\"/></QUALIFIER.DECLARATION>\n";
}

inline std::string PathIn(const TTemporaryDirectory& directory, const std::string& name)
{
    return directory.Path() + "/" + name;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// without an error.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

} // namespace test
} // namespace NQOVKSV20
