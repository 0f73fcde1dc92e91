/*
 * Composes help texts as strings and leaves printing to the callers. Examples come from a fixed
 * table keyed by command path, while the settings list and the short usage are generated from the
 * Groups, Settings and Commands tables on each call. Renaming a command therefore means changing
 * its example key here as well, or its examples drop out of the help without an error.
 */
#include "help_text.h"

#include <algorithm>
#include <sstream>

#include "commands.h"
#include "settings_table.h"
#include "tool_version.h"
#include "values.h"

namespace pstool {
namespace {

// Each command's examples, shown in its own help; the tool's own are
// kExamples.
struct CommandExamples {
  // The words after the tool's name, joined by single spaces as CommandPath joins them.
  const char* path;
  // Newlines separate the examples and none follows the last: ExamplesOf adds the final one, and a
  // trailing newline here would leave a line of two spaces.
  const char* lines;
};

constexpr CommandExamples kCommandExamples[] = {
    {"printers", "printer-settings printers\nprinter-settings printers --json"},
    {"show", "printer-settings show\nprinter-settings --printer 'Fax Out' show --json"},
    {"get",
     "printer-settings get image-format\nprinter-settings get jpeg-quality ftp-port\n"
     "printer-settings get --json image-format compression"},
    {"set",
     "printer-settings set image-format=tiff color-depth=mono compression=ccitt-g4\n"
     "printer-settings set ftp-password=-          (reads it from standard input)\n"
     "printer-settings set page-size=custom-size page-width=2100 page-height=2970"},
    {"papers",
     "printer-settings papers\nprinter-settings papers add Label 10 15 --units cm\n"
     "printer-settings papers select Label"},
    {"papers list", "printer-settings papers list\nprinter-settings papers list --json"},
    {"papers add",
     "printer-settings papers add Label 10 15\n"
     "printer-settings papers add Ticket 80 200 --units mm"},
    {"papers delete", "printer-settings papers delete Label"},
    {"papers select", "printer-settings papers select Label\nprinter-settings papers select 9"},
    {"papers size",
     "printer-settings papers size 21 29.7\nprinter-settings papers size 8.5 11 -u in"},
    {"header",
     "printer-settings header\nprinter-settings header --text Draft --font-size 14\n"
     "printer-settings header --json"},
    {"footer", "printer-settings footer\nprinter-settings footer --bottom-margin 9"},
    {"export",
     "printer-settings export profile.json\n"
     "printer-settings export --include-secrets profile.json"},
    {"import",
     "printer-settings import profile.json\nprinter-settings import --check profile.json\n"
     "printer-settings --printer Other import - < profile.json"},
    {"reset", "printer-settings reset"},
    {"machine",
     "printer-settings machine\nprinter-settings machine add-printer 'Fax Out'\n"
     "printer-settings machine default-printer 'Fax Out'"},
    {"machine add-printer",
     "printer-settings machine add-printer 'Fax Out'\n"
     "printer-settings machine add-printer NoRec --no-private-record"},
    {"machine remove-printer", "printer-settings machine remove-printer 'Fax Out'"},
    {"machine default-printer", "printer-settings machine default-printer 'Fax Out'"},
    {"machine views", "printer-settings machine views 2"},
    {"machine log", "printer-settings machine log\nprinter-settings machine log --clear"},
    {"version", "printer-settings version"},
    {"help", "printer-settings help\nprinter-settings help papers add"},
};

}  // namespace

// Matches the whole path, so "papers" does not bring in the examples of "papers add". A path
// without an entry, such as the tool's own empty one, gives an empty string, and make_footer then
// shows no heading.
std::string ExamplesOf(const std::string& path) {
  for (const CommandExamples& e : kCommandExamples) {
    if (path != e.path) continue;
    std::string out = "Examples:\n  ";
    // Indents every line after the first by two spaces, the first having its indent from the
    // heading: "a\nb" comes out as "  a\n  b".
    for (const char* c = e.lines; *c != '\0'; ++c)
      out += *c == '\n' ? std::string("\n  ") : std::string(1, *c);
    return out + "\n";
  }
  return {};
}

std::string SettingsHelp() {
  std::ostringstream out;
  out << "Settings (printer-settings show lists them with their values):\n";
  for (const Group& g : Groups()) {
    out << "\n" << g.title << ":\n";
    for (const Setting& s : Settings()) {
      // The string_view makes this compare text, not pointers. A setting whose group matches no id
      // in Groups() is not listed at all.
      if (s.group != std::string_view(g.id)) continue;
      out << "  " << s.name << "\n      " << s.help << "\n      "
          << (s.writable ? Accepted(s, nullptr) : std::string("read only")) << "\n";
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
  // Hidden commands are left out of the width, so a long hidden name cannot widen the column.
  for (const Command& c : Commands()) {
    if (!c.hidden) width = std::max(width, std::string_view(c.name).size());
  }
  for (const Command& c : Commands()) {
    // Must skip the same commands as the width pass: a name longer than width + 2 would wrap the
    // unsigned subtraction below and ask for an enormous string.
    if (c.hidden) continue;
    // Pads names to one column with a gap of at least two: if the widest has 8 letters, "set" gets
    // 8 + 2 - 3 = 7 spaces.
    out << "  " << c.name << std::string(width + 2 - std::string_view(c.name).size(), ' ')
        << c.summary << "\n";
  }
  out << "\n`printer-settings --help` explains the tool and its options,\n"
      << "`printer-settings help COMMAND` (or COMMAND --help) one command.\n";
  return out.str();
}

}  // namespace pstool
