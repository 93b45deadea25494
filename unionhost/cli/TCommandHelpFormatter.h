#pragma once

#include <string>

#include <CLI/CLI.hpp>

namespace NQOVKSV20 {

// How a command's help and usage read: the usage line names every option
// ("class CLASS [--nsp PROVIDER] [--brief] [--xml]"), the descriptions are
// wrapped beside the option names, and a positional shows its name alone.
class TCommandHelpFormatter : public CLI::Formatter {
public:
    // usage: the usage line to show instead of the one made from the options.
    explicit TCommandHelpFormatter(const std::string& usage = std::string());

    // The command's name, its positionals, then its options in order of
    // definition, optional ones in brackets.
    static std::string Usage(const CLI::App& command);
    // The text wrapped at width, each line after the first indented; the
    // first starts at column indent too (its caller wrote the indent).
    static std::string Wrap(const std::string& text, std::size_t width, std::size_t indent);

    std::string make_description(const CLI::App* app) const override;
    std::string make_usage(const CLI::App* app, std::string name) const override;
    std::string make_option(const CLI::Option* option, bool isPositional) const override;
    std::string make_option_opts(const CLI::Option* option) const override;

private:
    std::string fUsage;
};

} // namespace NQOVKSV20
