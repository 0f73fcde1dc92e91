// reset: the printer's own default DEVMODE stored as the user's, where the
// platform keeps the printer's defaults apart from the user's settings.
#include <iostream>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "messages.h"
#include "printer_settings.h"

namespace pstool {
namespace {

// Each result of ResetToPrinterDefaults gets its own exit status. Both cases in which the settings
// end up at the defaults return kExitOk and differ only in "changed"; the rest write plain text to
// standard error, with --json too, so a script has to look at the status and not expect an object.
int Reset(const GlobalOptions& options) {
  Session session(options);
  switch (session.printer().ResetToPrinterDefaults()) {
    case RESET_DONE:
      if (options.json)
        PrintJson("reset", {{"printer", session.name()}, {"changed", true}});
      else
        std::cout << "the DEVMODE settings of " << session.name()
                  << " are the printer's defaults again\n";
      return kExitOk;
    case RESET_ALREADY_DEFAULT:
      if (options.json)
        PrintJson("reset", {{"printer", session.name()}, {"changed", false}});
      else
        std::cout << "nothing changed: the DEVMODE settings of " << session.name()
                  << " already are the printer's defaults\n";
      return kExitOk;
    case RESET_NOT_OFFERED:
      std::cerr << "printer-settings: nothing changed: this machine keeps no default settings of "
                << session.name() << " apart from the user's\n";
      return kExitNotStored;
    // The Session constructor has already opened the printer, so this is a printer that failed
    // afterwards. It ends with the same status as one that could not be opened at the start.
    case RESET_PRINTER_GONE:
      std::cerr << "printer-settings: nothing changed: " << session.name()
                << " cannot be opened or its settings read\n";
      return kExitNoPrinter;
    // Leaves the switch for the message below it. A result with no case of its own would end there
    // too, and so count as not stored rather than as success.
    case RESET_STORE_FAILED:
      break;
  }
  std::cerr << "printer-settings: nothing changed: the printer did not store its default settings "
               "as the user's\n";
  return kExitNotStored;
}

}  // namespace

void SetUpReset(CLI::App& command, CommandLine& line) {
  command.description(
      "put the printer's DEVMODE settings (everything but the page header, footer,\n"
      "spreadsheet flag and papers, which live in the registry) back to the printer's\n"
      "own defaults: its global DEVMODE stored as the user's, in one commit.\n"
      "On Windows that is what the printer's administrator set. Wine keeps the\n"
      "printer's and the user's settings in one place: there they already are the\n"
      "defaults, and reset says so and changes nothing. The stand-in machine's\n"
      "printers take their driver's defaults. Status 4: nothing was stored");
  command.add_flag("--json", line.options.json, "report as JSON");
  // Parsing only stores the work in line.run; the printer is opened when that is called. line is
  // held by reference and must outlive the command.
  command.callback([&line] { line.run = [&line] { return Reset(line.options); }; });
}

}  // namespace pstool
