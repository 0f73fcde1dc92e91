// The commands over the machine rather than one printer: printers, and
// machine, which manages the stand-in machine.
#include <iostream>
#include <memory>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "control_characters.h"
#include "host.h"
#include "messages.h"

namespace pstool {
namespace {

using json = nlohmann::ordered_json;

// Lists the printers and marks the one that host::DefaultPrinter names. If that name is empty or
// not in the list, no printer is marked.
int Printers(const GlobalOptions& options) {
  const auto printers = host::Printers();
  const std::string fallback = host::DefaultPrinter();
  if (options.json) {
    json list = json::array();
    // The default here is a flag for this printer; the one beside the list below is the default
    // printer's name. The ordered JSON type keeps the keys as written.
    for (const auto& p : printers) list.push_back({{"name", p}, {"default", p == fallback}});
    PrintJson("printers", {{"printers", list}, {"default", fallback}});
    return kExitOk;
  }
  for (const auto& p : printers) std::cout << (p == fallback ? "* " : "  ") << Escaped(p) << "\n";
  return kExitOk;
}

// Shows the default as the machine stores it. When none is set, no printer gets a star here,
// although the printers command may mark the first one, which host::DefaultPrinter falls back to.
int MachineInfo(const GlobalOptions& options) {
  const host::MachineInfo info = host::Info();
  if (options.json) {
    PrintJson("machine", {{"path", info.path},
                          {"printers", info.printers},
                          {"default", info.defaultPrinter},
                          {"registry-views", info.singleView ? 1 : 2}});
    return kExitOk;
  }
  std::cout << "machine: " << Escaped(info.path) << "\n"
            << "registry views: " << (info.singleView ? 1 : 2) << "\n"
            << "printers:\n";
  for (const auto& p : info.printers) {
    std::cout << (p == info.defaultPrinter ? "  * " : "    ") << Escaped(p) << "\n";
  }
  return kExitOk;
}

// The host throws when the printer cannot be added, so the confirmation is printed only after
// success. The remove and default commands below work the same way.
int MachineAddPrinter(const std::string& name, const host::DriverQuirks& quirks) {
  host::AddPrinter(name, quirks);
  std::cout << "added printer " << Quoted(name) << "\n";
  return kExitOk;
}

int MachineRemovePrinter(const std::string& name) {
  host::RemovePrinter(name);
  std::cout << "removed printer " << Quoted(name) << "\n";
  return kExitOk;
}

int MachineSetDefault(const std::string& name) {
  host::SetDefaultPrinter(name);
  std::cout << "default printer: " << Escaped(name) << "\n";
  return kExitOk;
}

int MachineViews(int views) {
  // Checked before the host is called, which takes a bool and could not tell 3 from 2.
  if (views != 1 && views != 2) throw Failure(kExitUsage, "views: accepted: 1 or 2");
  host::SetSingleView(views == 1);
  std::cout << "registry views: " << views << "\n";
  return kExitOk;
}

// Clearing comes first and prints nothing, even with --json; otherwise the log is listed in the
// order the host gives.
int MachineLog(const GlobalOptions& options, bool clear) {
  if (clear) {
    host::ClearBroadcasts();
    return kExitOk;
  }
  const auto log = host::Broadcasts();
  if (options.json) {
    json list = json::array();
    for (const auto& b : log) list.push_back({{"message", b.message}, {"text", b.text}});
    PrintJson("log", {{"messages", list}});
    return kExitOk;
  }
  for (const auto& b : log) {
    // Other messages are shown by their decimal number: 0x1A appears as "message 26".
    std::cout << (b.message == 0x1B ? std::string("WM_DEVMODECHANGE")
                                    : "message " + std::to_string(b.message))
              << " " << Escaped(b.text) << "\n";
  }
  return kExitOk;
}

// Where the parser puts the values of the machine subcommands. Three of them share printer, which
// works because at most one subcommand is accepted per call.
struct MachineArguments {
  std::string printer;
  host::DriverQuirks quirks;
  int views = 0;
  bool clearLog = false;
};

}  // namespace

void SetUpPrinters(CLI::App& command, CommandLine& line) {
  command.add_flag("--json", line.options.json, "as JSON");
  // Parsing just records what to run. main calls line.run after the parse, once the machine is
  // open if the command needs it. The lambdas hold line by reference, so it must outlive both the
  // parse and the run.
  command.callback([&line] { line.run = [&line] { return Printers(line.options); }; });
}

void SetUpMachine(CLI::App& command, CommandLine& line) {
  command.description(
      "manage the stand-in machine (Linux): its printers and registry views\n"
      "(default: show it)");
  // None or one: the bare command is allowed and shows the machine.
  command.require_subcommand(0, 1);
  command.add_flag("--json", line.options.json, "as JSON");
  // Without a subcommand: show it.
  command.callback([&line] {
    // A subcommand's callback runs before its parent's, so a run already set is the subcommand's
    // choice and must not be replaced.
    if (!line.run) line.run = [&line] { return MachineInfo(line.options); };
  });
  // Shared because the parser writes into it after this function has returned. Each callback, and
  // each run it sets, holds a copy of the pointer that keeps it alive.
  auto given = std::make_shared<MachineArguments>();
  auto* add = command.add_subcommand("add-printer", "add a virtual printer");
  add->add_option("NAME", given->printer, "its name")->required();
  add->add_flag("--no-private-record", given->quirks.noPrivateRecord,
                "its driver keeps no private settings record (those settings cannot be stored)");
  add->add_flag("--refuse-merge", given->quirks.refuseMerge,
                "its driver refuses every changed DEVMODE (no DEVMODE setting is stored)");
  add->callback([&line, given] {
    // The arguments are read when the command runs, not when this is set up, so they hold the
    // parsed values.
    line.run = [given] { return MachineAddPrinter(given->printer, given->quirks); };
  });
  auto* remove = command.add_subcommand("remove-printer", "remove a printer");
  remove->add_option("NAME", given->printer, "its name")->required();
  remove->callback(
      [&line, given] { line.run = [given] { return MachineRemovePrinter(given->printer); }; });
  auto* setDefault = command.add_subcommand("default-printer", "make a printer the default");
  setDefault->add_option("NAME", given->printer, "its name")->required();
  setDefault->callback(
      [&line, given] { line.run = [given] { return MachineSetDefault(given->printer); }; });
  auto* views = command.add_subcommand(
      "views", "give the local machine's Software branch 1 registry view or 2 (32- and 64-bit)");
  // The parser makes sure that a number is given; MachineViews checks its range.
  views->add_option("N", given->views, "1 or 2")->required();
  views->callback([&line, given] { line.run = [given] { return MachineViews(given->views); }; });
  auto* log = command.add_subcommand("log", "the broadcast messages the machine has seen");
  log->add_flag("--clear", given->clearLog, "forget them");
  // Sets the same option as --json on machine itself, so the flag works before or after the word
  // log.
  log->add_flag("--json", line.options.json, "as JSON");
  log->callback([&line, given] {
    line.run = [&line, given] { return MachineLog(line.options, given->clearLog); };
  });
}

}  // namespace pstool
