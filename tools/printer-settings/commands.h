// The tool's commands, registered from one table: each has a name, a
// one-line summary and a function that sets it up on the command line (its
// options, subcommands and what it runs).
#pragma once

#include <functional>
#include <span>
#include <string>

#include "exit_status.h"
#include "session.h"

namespace CLI {
class App;
}

namespace pstool {

// What parsing the command line leaves for main.
struct CommandLine {
  GlobalOptions options;
  // The command to run, set by the callback of the command given.
  std::function<int()> run;
  // The status when standard output cannot be written.
  ExitStatus outputLost = kExitInternal;
};

struct Command {
  const char* name;
  const char* summary;
  // Adds the command's options and subcommands to command, and a callback
  // that sets line.run.
  void (*setUp)(CLI::App& command, CommandLine& line);
  // Left out of help and usage: for the shell completion and the build.
  bool hidden = false;
  // Whether the machine is opened before the command runs; those that only
  // print what the tool knows need it not, and work when it cannot be had.
  bool needsMachine = true;
};

// In the order --help lists them.
std::span<const Command> Commands();

// The set-up functions of the table, each beside the command it runs.
void SetUpPrinters(CLI::App& command, CommandLine& line);  // machine_commands.cpp
void SetUpMachine(CLI::App& command, CommandLine& line);
void SetUpShow(CLI::App& command, CommandLine& line);  // setting_commands.cpp
void SetUpGet(CLI::App& command, CommandLine& line);
void SetUpSet(CLI::App& command, CommandLine& line);
void SetUpHeader(CLI::App& command, CommandLine& line);
void SetUpFooter(CLI::App& command, CommandLine& line);
void SetUpPapers(CLI::App& command, CommandLine& line);  // paper_commands.cpp
// For a papers add or papers size command line that failed because a size
// starting with '-' ("-inf") was read as an option: what is wrong with the
// size; empty otherwise.
std::string SizeTakenForAnOption(const CLI::App& app);
void SetUpExport(CLI::App& command, CommandLine& line);  // profile_export.cpp
void SetUpImport(CLI::App& command, CommandLine& line);  // profile_import.cpp
void SetUpReset(CLI::App& command, CommandLine& line);   // reset_command.cpp
void SetUpDecode(CLI::App& command, CommandLine& line);  // devmode_commands.cpp
void SetUpEncode(CLI::App& command, CommandLine& line);
void SetUpVersion(CLI::App& command, CommandLine& line);     // version_command.cpp
void SetUpHelp(CLI::App& command, CommandLine& line);        // help_command.cpp
void SetUpComplete(CLI::App& command, CommandLine& line);    // completion.cpp
void SetUpManualPage(CLI::App& command, CommandLine& line);  // manual_page.cpp

}  // namespace pstool
