// How the tool lays out its help: CLI11's layout in the tool's words
// (COMMAND, Commands, Arguments), one line per command in a list, arguments
// by their name alone, and each command's examples above its own footer.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace pstool {

class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter();
  std::string make_subcommand(const CLI::App* sub) const override;
  std::string make_option_opts(const CLI::Option* option) const override;
  std::string make_footer(const CLI::App* app) const override;
};

// The command's words after the tool's name: "" for the tool, "papers add".
std::string CommandPath(const CLI::App& command);

// The names of the commands directly under command that help and usage show.
std::vector<std::string> VisibleCommandNames(const CLI::App& command);

// The line a list of commands gives the command: its summary in the command
// table, or the first line of its description.
std::string SummaryOf(const CLI::App& command);

}  // namespace pstool
