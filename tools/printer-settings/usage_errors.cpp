/*
 * Turns a CLI11 parse error into one line that names the command concerned and its help.
 * UsageMessage first follows the parsed subcommands down to the deepest one, then has WhatIsWrong
 * word the problem for that command, unless the caller passes an account of its own. The wording
 * depends on both the exception's type and the text CLI11 put in it, so the patterns here must
 * match the library's messages. A message that matches none of them is passed on as CLI11 wrote
 * it.
 */
#include "usage_errors.h"

#include <algorithm>
#include <regex>
#include <vector>

#include "help_format.h"
#include "settings_table.h"

namespace pstool {
namespace {

// Gives what follows the first occurrence of the marker, or an empty string when the marker is
// absent.
std::string After(const std::string& text, const std::string& marker) {
  const auto at = text.find(marker);
  return at == std::string::npos ? std::string() : text.substr(at + marker.size());
}

// What is wrong, in the tool's words.
std::string WhatIsWrong(const CLI::App& root, const CLI::App& at, const CLI::ParseError& error) {
  const std::string text = error.what();
  std::smatch m;
  // A mistyped command is left over rather than taken for a command.
  if (&at == &root) {
    const auto rest = root.remaining();
    // Leftover words are looked at before the error's type: with a mistyped command, the missing
    // command is only a consequence, and the typo is the more useful thing to report.
    if (rest.empty() && dynamic_cast<const CLI::RequiredError*>(&error) != nullptr)
      return "a command is needed";
    if (!rest.empty() && !rest.front().empty() && rest.front().front() == '-')
      return "unknown option " + rest.front();
    if (!rest.empty()) {
      const auto close = Closest(rest.front(), VisibleCommandNames(root));
      return "unknown command '" + rest.front() + "'" +
             (close.empty() ? std::string() : "; did you mean " + close.front() + "?");
    }
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    const std::string extra = After(text, "expected: ");
    // With extras "--foo bar", first is "--foo"; without a space, find gives npos and substr keeps
    // the whole text.
    const std::string first = extra.substr(0, extra.find(' '));
    if (!first.empty() && first.front() == '-') return "unknown option " + first;
    // A command with visible subcommands treats the stray word as a mistyped one; a command
    // without them reports a surplus argument.
    if (!VisibleCommandNames(at).empty()) {
      const auto close = Closest(first, VisibleCommandNames(at));
      return "unknown command '" + first + "'" +
             (close.empty() ? std::string() : "; did you mean " + close.front() + "?");
    }
    return "unexpected argument '" + extra + "'";
  }
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    if (std::regex_match(text, m, std::regex("(.+) is required"))) return m[1].str() + " is needed";
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    // For example, "--copies: 1 required INT missing" becomes "--copies needs a value".
    if (std::regex_match(text, m, std::regex("(\\S+): \\d+ required \\S+ missing")))
      return m[1].str() + " needs a value";
    return "wrong number of values: " + text;
  }
  if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr) {
    if (std::regex_match(text, m, std::regex("Could not convert: (\\S+) = (.*)")))
      return m[1].str() + ": '" + m[2].str() + "' is not a number";
    if (std::regex_match(text, m, std::regex("(\\S+): too many inputs for a flag")))
      return m[1].str() + " takes no value";
    if (std::regex_match(text, m, std::regex("(\\S+): Should be true/false or a number")))
      return m[1].str() + " takes no value";
  }
  return text;
}

}  // namespace

// The result refers to root or to an app within it, so it must not outlive root.
const CLI::App& CommandAtHand(const CLI::App& root) {
  const CLI::App* at = &root;
  for (auto given = at->get_subcommands(); !given.empty(); given = at->get_subcommands()) {
    at = given.front();
  }
  return *at;
}

std::string UsageMessage(const CLI::App& root, const CLI::ParseError& error,
                         const std::string& account) {
  const CLI::App& at = CommandAtHand(root);
  const std::string path = CommandPath(at);
  std::string message = account.empty() ? WhatIsWrong(root, at, error) : account;
  if (!path.empty()) message = path + ": " + message;
  // Error texts and accounts may span lines; the caller is promised a single one.
  std::replace(message.begin(), message.end(), '\n', ' ');
  return message + " (see printer-settings " + (path.empty() ? "" : path + " ") + "--help)";
}

}  // namespace pstool
