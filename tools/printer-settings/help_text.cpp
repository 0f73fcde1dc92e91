#include "help_text.h"

#include <sstream>

#include "settings_table.h"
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

}  // namespace pstool
