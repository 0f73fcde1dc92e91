// version (and --version): the tool's name and version.
#include <iostream>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "help_text.h"

namespace pstool {

void SetUpVersion(CLI::App& command, CommandLine& line) {
  command.callback([&line] {
    line.run = [] {
      std::cout << VersionLine() << "\n";
      return static_cast<int>(kExitOk);
    };
  });
}

}  // namespace pstool
