/*
 * Lays out a command's help from its CLI11 definition. CLI11 calls the make_ overrides while it
 * writes an app's help; they rest on two static functions, for the usage line and for wrapping,
 * which the interpreter also calls directly. Descriptions get the width that the name column
 * leaves: 100 - 24 = 76 characters.
 */
#include "unionhost/cli/TCommandHelpFormatter.h"

#include <sstream>

namespace NQOVKSV20 {

namespace {

const std::size_t kNameColumn = 24;
const std::size_t kLineWidth = 100;

bool IsHelpFlag(const CLI::App& command, const CLI::Option* option)
{
    return option == command.get_help_ptr() || option == command.get_help_all_ptr();
}

std::string OptionUsage(const CLI::Option* option)
{
    std::string part = option->get_name(false, false);
    if (!option->get_type_name().empty()) {
        part += " " + option->get_type_name();
    }
    return option->get_required() ? part : "[" + part + "]";
}

std::string PositionalUsage(const CLI::Option* option)
{
    std::string part = option->get_name(true, false);
    // A positional that takes more than one value is shown with dots after its name.
    if (option->get_items_expected_max() > 1) {
        part += "...";
    }
    return option->get_required() ? part : "[" + part + "]";
}

} // namespace

TCommandHelpFormatter::TCommandHelpFormatter(const std::string& usage) : fUsage(usage)
{
    column_width(kNameColumn);
    label("Positionals", "Arguments");
}

std::string TCommandHelpFormatter::Usage(const CLI::App& command)
{
    std::string usage = command.get_name();
    // Two passes over the same options put the positionals first, whatever the order of
    // definition.
    for (const CLI::Option* option : command.get_options()) {
        if (option->get_positional()) {
            usage += " " + PositionalUsage(option);
        }
    }
    for (const CLI::Option* option : command.get_options()) {
        if (option->nonpositional() && !IsHelpFlag(command, option)) {
            usage += " " + OptionUsage(option);
        }
    }
    return usage;
}

std::string TCommandHelpFormatter::Wrap(const std::string& text, std::size_t width, std::size_t indent)
{
    std::istringstream words(text);
    std::string wrapped;
    std::size_t column = indent;
    for (std::string word; words >> word;) {
        // With width 10 and indent 0, "alpha beta" fits exactly (5 + 1 + 4 = 10), and "gamma"
        // after it starts a new line. A word longer than the width is not split. Line breaks in
        // the text count as blanks, so paragraphs run together.
        if (!wrapped.empty() && column + 1 + word.size() > width) {
            wrapped += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (!wrapped.empty()) {
            wrapped += ' ';
            ++column;
        }
        wrapped += word;
        column += word.size();
    }
    return wrapped;
}

std::string TCommandHelpFormatter::make_description(const CLI::App* app) const
{
    return Wrap(app->get_description(), kLineWidth, 0) + "\n";
}

std::string TCommandHelpFormatter::make_usage(const CLI::App* app, std::string) const
{
    return "usage: " + (fUsage.empty() ? Usage(*app) : fUsage) + "\n";
}

std::string TCommandHelpFormatter::make_option(const CLI::Option* option, bool isPositional) const
{
    std::string name = "  " + make_option_name(option, isPositional) + make_option_opts(option);
    const std::string description = Wrap(make_option_desc(option), kLineWidth - kNameColumn, 0);
    // A name of 23 characters still leaves one blank before the description; from 24 on the
    // description starts on the next line, in the same column.
    if (name.size() >= kNameColumn) {
        name += "\n" + std::string(kNameColumn, ' ');
    } else {
        name.resize(kNameColumn, ' ');
    }
    std::string text;
    std::istringstream lines(description);
    for (std::string line; std::getline(lines, line);) {
        text += (text.empty() ? name : std::string(kNameColumn, ' ')) + line + "\n";
    }
    // Without a description the loop adds nothing, so the name is written here or the option would
    // be missing from the help.
    return text.empty() ? name + "\n" : text;
}

std::string TCommandHelpFormatter::make_option_opts(const CLI::Option* option) const
{
    if (!option->get_positional()) {
        return CLI::Formatter::make_option_opts(option);
    }
    return option->get_default_str().empty() ? std::string() : "=" + option->get_default_str();
}

} // namespace NQOVKSV20
