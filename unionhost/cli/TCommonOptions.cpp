/*
 * Binds the shared command-line options to a CLI11 command and reads a command's long option names
 * back. The Add methods store references to the caller's variables in the command, so those
 * variables must outlive its parsing. UnknownOption builds its suggestion from LongNames, which
 * the Tab completion uses too.
 */
#include "unionhost/cli/TCommonOptions.h"

#include "unionhost/cli/TSpelling.h"

namespace NQOVKSV20 {

void TCommonOptions::AddNothing(CLI::App&, TNoOptions&) {}

void TCommonOptions::AddClass(CLI::App& command, std::string& name, const std::string& description)
{
    command.add_option("CLASS", name, description)->required()->type_name("CLASS");
}

void TCommonOptions::AddProvider(CLI::App& command, std::string& provider)
{
    command
        .add_option("--nsp", provider,
                    "looks the class up with the context entry nspID=PROVIDER: the first attached namespace of that "
                    "provider answers instead of the repository")
        ->type_name("PROVIDER");
}

void TCommonOptions::AddXml(CLI::App& command, bool& xml)
{
    command.add_flag("--xml", xml, "writes the answer as a DSP0201 CIM-XML document");
}

std::vector<std::string> TCommonOptions::LongNames(const CLI::App& command)
{
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        if (option->nonpositional()) {
            // CLI11 keeps long names without their dashes, so they are put back to match what a
            // user types.
            for (const std::string& name : option->get_lnames()) {
                names.push_back("--" + name);
            }
        }
    }
    return names;
}

std::string TCommonOptions::UnknownOption(const CLI::App& command, const std::string& word)
{
    // "--nps=value" is cut to "--nps"; without '=', find gives npos and substr keeps the whole
    // word.
    const std::string name = word.substr(0, word.find('='));
    const std::string nearest = TSpelling::Nearest(name, LongNames(command));
    // An empty nearest name means nothing to suggest, and the message ends after the name.
    return "unknown option " + name + (nearest.empty() ? "" : "; did you mean " + nearest + "?");
}

void TCommonOptions::AddClassFilter(CLI::App& command, const std::string& name, std::string& value,
                                    const std::string& description)
{
    command.add_option(name, value, description)->type_name("CLASS");
}

} // namespace NQOVKSV20
