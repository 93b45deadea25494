#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace NQOVKSV20 {

// The options of a command that takes none.
struct TNoOptions {};

// The options many commands share, defined once so that they read and
// complete alike everywhere.
class TCommonOptions {
public:
    // Defines nothing, for a command of TNoOptions.
    static void AddNothing(CLI::App& command, TNoOptions& options);
    // The class a command is about: a required positional CLASS.
    static void AddClass(CLI::App& command, std::string& name, const std::string& description = "the class");
    // --nsp PROVIDER: the lookup with the context entry nspID=PROVIDER.
    static void AddProvider(CLI::App& command, std::string& provider);
    // --xml: the answer as a DSP0201 CIM-XML document.
    static void AddXml(CLI::App& command, bool& xml);
    // Every long name of the command's options: "--nsp", "--help".
    static std::vector<std::string> LongNames(const CLI::App& command);
    // "unknown option --nps; did you mean --nsp?" for a word such as
    // "--nps" or "--nps=value".
    static std::string UnknownOption(const CLI::App& command, const std::string& word);
    // A class name option for a filter, such as --assoc-class C.
    static void AddClassFilter(CLI::App& command, const std::string& name, std::string& value,
                               const std::string& description);
};

} // namespace NQOVKSV20
