// What the tool says when the command line cannot be parsed: CLI11's
// errors in the tool's own words, naming the help of the command at hand.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

namespace pstool {

// The command the parser reached: the deepest one given.
const CLI::App& CommandAtHand(const CLI::App& root);

// One line for standard error (without the tool's name): what is wrong (the
// command's own account when one is given), and
// "(see printer-settings COMMAND --help)".
std::string UsageMessage(const CLI::App& root, const CLI::ParseError& error,
                         const std::string& account = {});

}  // namespace pstool
