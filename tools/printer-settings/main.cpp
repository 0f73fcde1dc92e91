// printer-settings: shows and changes the settings of a virtual printer from
// the command line, over the printer-settings library.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "control_characters.h"
#include "exit_status.h"
#include "help_text.h"
#include "host.h"
#include "settings_table.h"

namespace {

using namespace pstool;

std::vector<std::string> CommandNames() {
  std::vector<std::string> names;
  for (const Command& c : Commands()) {
    if (!c.hidden) names.push_back(c.name);
  }
  return names;
}

// Whether the command given opens the machine before it runs, as the
// command table says.
bool NeedsMachine(const CLI::App& app) {
  for (const Command& c : Commands()) {
    if (app.got_subcommand(c.name)) return c.needsMachine;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  CLI::App app{kDescription, "printer-settings"};
  app.require_subcommand(1);
  app.fallthrough();
  // An empty name would quietly mean the default one.
  const CLI::Validator notEmpty(
      [](std::string& value) {
        return value.empty() ? std::string("an empty value is not accepted") : std::string();
      },
      "");
  app.add_option("-p,--printer", line.options.printer,
                 "the printer to work on (default: the default printer)")
      ->check(notEmpty);
  app.add_option("--machine", line.options.machine,
                 "the stand-in machine's file (Linux; default: $PRINTER_SETTINGS_MACHINE, else "
                 "$XDG_STATE_HOME/printer-settings/machine.db)")
      ->check(notEmpty);
  app.add_flag("--show-secrets", line.options.showSecrets,
               "show the FTP and PDF passwords unmasked");
  app.set_version_flag("--version", VersionLine(), "show the tool's version");
  for (const Command& c : Commands()) {
    CLI::App& command = *app.add_subcommand(c.name, c.summary);
    if (c.hidden) command.group("");
    c.setUp(command, line);
  }
  // Set after the commands, which would copy it: the examples and the exit
  // statuses are the tool's own help, not each command's.
  app.footer(std::string("\n") + kExamples + "\n" + kExitStatusHelp);

  std::vector<std::string> args;
  for (int i = argc - 1; i >= 1; --i) args.push_back(host::FromArgument(argv[i]));
  int status = [&] {
    try {
      app.parse(args);
    } catch (const CLI::CallForHelp& e) {
      return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
      return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
      return app.exit(e);
    } catch (const CLI::ParseError& e) {
      std::string message = e.what();
      // A mistyped command is left over rather than taken for a command.
      const auto rest = app.remaining();
      if (app.get_subcommands().empty() && rest.empty() &&
          dynamic_cast<const CLI::RequiredError*>(&e)) {
        // As git does: how to call it and the commands, then what is wrong.
        std::cout << ShortUsage() << std::flush;
        message = "a command is needed";
      } else if (const std::string size = SizeTakenForAnOption(app); !size.empty()) {
        message = size;
      } else if (app.get_subcommands().empty() && !rest.empty()) {
        const auto close = Closest(rest.front(), CommandNames());
        message = "unknown command '" + rest.front() + "'" +
                  (close.empty() ? std::string() : "; did you mean " + close.front() + "?");
      }
      std::replace(message.begin(), message.end(), '\n', ' ');
      std::cerr << "printer-settings: " << Escaped(message) << " (see printer-settings --help)\n";
      return static_cast<int>(kExitUsage);
    }

    try {
      if (NeedsMachine(app)) host::Open(line.options.machine);
      return line.run ? line.run() : static_cast<int>(kExitUsage);
    } catch (const Failure& f) {
      std::cerr << "printer-settings: " << Escaped(f.what()) << "\n";
      return static_cast<int>(f.status());
    } catch (const std::exception& e) {
      std::cerr << "printer-settings: internal error: " << Escaped(e.what()) << "\n";
      return static_cast<int>(kExitInternal);
    }
  }();

  // Output that did not reach standard output (a full disk, a closed pipe)
  // is a failure, not a success.
  std::cout.flush();
  const bool written = std::cout.good() && std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (!written && status == kExitOk) {
    std::cerr << "printer-settings: standard output cannot be written\n";
    status = line.outputLost;
  }
  return status;
}
