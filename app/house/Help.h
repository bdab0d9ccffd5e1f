#pragma once

// The help of the program and of each command, as a person would write it:
// the usage, what the command does, its arguments and options with what each
// takes (the option's own word for it, "--jobs N", and no type names), and the
// command's footer, wrapped to 80 columns.

#include <CLI/CLI.hpp>

#include <string>

namespace house_tool {

class HelpFormatter : public CLI::Formatter {
public:
    [[nodiscard]] std::string make_help(const CLI::App* app, std::string name,
                                        CLI::AppFormatMode mode) const override;
};

} // namespace house_tool
