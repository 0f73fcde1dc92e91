#include "help_text.h"

#include <algorithm>
#include <sstream>

#include "commands.h"
#include "settings_table.h"
#include "tool_version.h"
#include "values.h"

namespace pstool {

std::string SettingsHelp() {
  std::ostringstream out;
  out << "Settings (printer-settings show lists them with their values):\n";
  for (const Group& g : Groups()) {
    out << "\n" << g.title << ":\n";
    for (const Setting& s : Settings()) {
      if (s.group != std::string_view(g.id)) continue;
      out << "  " << s.name << "\n      " << s.help << "\n      "
          << (s.set == nullptr ? std::string("read only") : Accepted(s, nullptr)) << "\n";
    }
  }
  return out.str();
}

std::string VersionLine() { return std::string("printer-settings ") + kToolVersion; }

std::string ShortUsage() {
  std::ostringstream out;
  out << "usage: printer-settings [--printer NAME] [--machine FILE] [--show-secrets]\n"
      << "                        COMMAND [ARGS]\n\nCommands:\n";
  std::size_t width = 0;
  for (const Command& c : Commands()) {
    if (!c.hidden) width = std::max(width, std::string_view(c.name).size());
  }
  for (const Command& c : Commands()) {
    if (c.hidden) continue;
    out << "  " << c.name << std::string(width + 2 - std::string_view(c.name).size(), ' ')
        << c.summary << "\n";
  }
  out << "\n`printer-settings --help` explains every command and option,\n"
      << "`printer-settings COMMAND --help` one command.\n";
  return out.str();
}

}  // namespace pstool
