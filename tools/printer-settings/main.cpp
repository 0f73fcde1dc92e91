// printer-settings: shows and changes the settings of a virtual printer from
// the command line, over the printer-settings library.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "control_characters.h"
#include "exit_status.h"
#include "help_format.h"
#include "help_text.h"
#include "host.h"
#include "settings_table.h"
#include "usage_errors.h"

namespace {

using namespace pstool;

// The tool calls its subcommands, at every level, commands.
void GroupAsCommands(CLI::App& at) {
  for (CLI::App* sub : at.get_subcommands([](CLI::App*) { return true; })) {
    if (!sub->get_group().empty()) sub->group("Commands");
    GroupAsCommands(*sub);
  }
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
  // Set before the commands, which take the formatter and the help flag
  // from the tool.
  app.formatter(std::make_shared<HelpFormatter>());
  app.set_help_flag("-h,--help", "show this help");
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
      ->type_name("NAME")
      ->check(notEmpty);
  app.add_option("--machine", line.options.machine,
                 "the stand-in machine's file (Linux; default: $PRINTER_SETTINGS_MACHINE, else "
                 "$XDG_STATE_HOME/printer-settings/machine.db)")
      ->type_name("FILE")
      ->check(notEmpty);
  app.add_flag("--show-secrets", line.options.showSecrets,
               "show the FTP and PDF passwords unmasked");
  app.set_version_flag("--version", VersionLine(), "show the tool's version");
  for (const Command& c : Commands()) {
    CLI::App& command = *app.add_subcommand(c.name, c.summary);
    if (c.hidden) command.group("");
    c.setUp(command, line);
  }
  GroupAsCommands(app);
  // Set after the commands, which would copy it: the examples and the exit
  // statuses are the tool's own help, not each command's.
  app.footer(std::string(kExamples) + "\n" + kExitStatusHelp);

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
      // No command at all: as git does, how to call it and the commands,
      // then what is wrong.
      if (app.get_subcommands().empty() && app.remaining().empty() &&
          dynamic_cast<const CLI::RequiredError*>(&e)) {
        std::cout << ShortUsage() << std::flush;
      }
      std::cerr << "printer-settings: " << Escaped(UsageMessage(app, e, SizeTakenForAnOption(app)))
                << "\n";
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
