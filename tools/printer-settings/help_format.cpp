/*
 * Builds help pieces from CLI11's command tree, the command table and the stored examples. CLI11
 * calls the overridden methods while it lays out a page; the footer turns its command into a path
 * and looks the examples up by it, so that path must match an example's key exactly.
 */
#include "help_format.h"

#include <sstream>
#include <string_view>

#include "commands.h"
#include "help_text.h"

namespace pstool {

HelpFormatter::HelpFormatter() {
  label("SUBCOMMAND", "COMMAND");
  label("Positionals", "Arguments");
  column_width(28);
}

std::string HelpFormatter::make_subcommand(const CLI::App* sub) const {
  std::ostringstream out;
  CLI::detail::format_help(out, sub->get_display_name(true), SummaryOf(*sub), column_width_);
  return out.str();
}

// An argument's name says what it takes; an option's placeholder does.
std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
  if (!option->get_positional()) return CLI::Formatter::make_option_opts(option);
  std::string out;
  if (option->get_expected_max() == CLI::detail::expected_max_vector_size) out += " ...";
  if (option->get_required()) out += " " + get_label("REQUIRED");
  return out;
}

std::string HelpFormatter::make_footer(const CLI::App* app) const {
  std::string footer = ExamplesOf(CommandPath(*app));
  // The examples already end in a newline, so the one added here leaves a blank line before the
  // command's own footer.
  if (!app->get_footer().empty()) footer += (footer.empty() ? "" : "\n") + app->get_footer();
  return footer.empty() ? footer : footer + "\n";
}

std::string CommandPath(const CLI::App& command) {
  std::string path;
  // Climbs towards the root, putting each name in front: "add" becomes "papers add". The root has
  // no parent, so its name is left out.
  for (const CLI::App* at = &command; at->get_parent() != nullptr; at = at->get_parent()) {
    path = at->get_name() + (path.empty() ? "" : " " + path);
  }
  return path;
}

std::vector<std::string> VisibleCommandNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::App* sub : command.get_subcommands([](const CLI::App*) { return true; })) {
    if (!sub->get_group().empty()) names.push_back(sub->get_name());
  }
  return names;
}

std::string SummaryOf(const CLI::App& command) {
  // Only commands directly under the root are looked up, so a subcommand sharing a top-level name
  // keeps its own description.
  if (command.get_parent() != nullptr && command.get_parent()->get_parent() == nullptr) {
    for (const Command& c : Commands()) {
      if (command.get_name() == c.name) return c.summary;
    }
  }
  const std::string& description = command.get_description();
  return description.substr(0, description.find('\n'));
}

}  // namespace pstool
