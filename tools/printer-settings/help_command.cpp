// help [COMMAND [SUBCOMMAND]]: the tool's help, or one command's, as
// --help shows it; runs without the machine.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "help_format.h"
#include "settings_table.h"

namespace pstool {
namespace {

// The help of the command named by path (empty: the tool's own).
std::string HelpOf(const CLI::App& root, const std::vector<std::string>& path) {
  const CLI::App* at = &root;
  std::string shown = root.get_name();
  for (const std::string& name : path) {
    const CLI::App* next = nullptr;
    for (const CLI::App* sub : at->get_subcommands([](const CLI::App*) { return true; })) {
      if (sub->get_name() == name && !sub->get_group().empty()) next = sub;
    }
    if (next == nullptr) {
      const auto close = Closest(name, VisibleCommandNames(*at));
      throw Failure(kExitUsage, "help: " + std::string(at == &root ? "" : shown + " has ") +
                                    "no command '" + name + "'" +
                                    (close.empty() ? "" : "; did you mean " + close.front() + "?") +
                                    " (see printer-settings help)");
    }
    at = next;
    shown += " " + name;
  }
  // The formatter directly: App::help() would show the help command's own.
  return at->get_formatter()->make_help(at, shown, CLI::AppFormatMode::Normal);
}

}  // namespace

void SetUpHelp(CLI::App& command, CommandLine& line) {
  auto path = std::make_shared<std::vector<std::string>>();
  command.add_option("COMMAND", *path, "the command, and its subcommand, to explain")
      ->type_name("");
  const CLI::App* root = command.get_parent();
  command.callback([&line, path, root] {
    line.run = [path, root] {
      std::cout << HelpOf(*root, *path);
      return static_cast<int>(kExitOk);
    };
  });
}

}  // namespace pstool
