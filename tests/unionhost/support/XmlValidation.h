#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace NQOVKSV20 {
namespace test {

// Checks CIM-XML documents against DMTF's DTD with xmllint, where the DTD
// beside the source tree and xmllint are both present.
class XmlValidation {
public:
    static std::string DtdPath() { return UNION_SHARED_DIR "/DSP0203_2.4.0.dtd"; }

    static bool IsAvailable()
    {
        return std::filesystem::exists(DtdPath()) && std::system("xmllint --version >/dev/null 2>&1") == 0;
    }

    // "" when the document is valid, else xmllint's complaint.
    static std::string Validate(const std::string& document)
    {
        const std::string base = (std::filesystem::temp_directory_path() / "unionhost-xml-").string() +
                                 std::to_string(::getpid()) + "-" + std::to_string(++Counter());
        {
            std::ofstream file(base + ".xml", std::ios::binary);
            file << document;
        }
        const std::string command =
            "xmllint --noout --dtdvalid '" + DtdPath() + "' '" + base + ".xml' 2>'" + base + ".err'";
        const int status = std::system(command.c_str());
        std::ifstream errors(base + ".err");
        const std::string complaint((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
        std::filesystem::remove(base + ".xml");
        std::filesystem::remove(base + ".err");
        return status == 0 ? std::string() : "xmllint: " + complaint;
    }

private:
    static unsigned int& Counter()
    {
        static unsigned int counter = 0;
        return counter;
    }
};

} // namespace test
} // namespace NQOVKSV20
