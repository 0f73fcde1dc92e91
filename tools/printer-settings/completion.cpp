// __complete: the candidates for the word being completed in a shell. They
// come from the command line's own definition, the settings table and the
// machine's printers, so that completion never drifts from the tool. The
// scripts in completion/ call it as
//   printer-settings __complete -- WORD... CURRENT
// with the words after the tool's name, CURRENT being the (partial) word
// completed, and read one candidate a line as "CANDIDATE<tab>DESCRIPTION".
// A candidate that ends in '=' is a setting name awaiting its value.
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "exit_status.h"
#include "help_format.h"
#include "host.h"
#include "settings_table.h"

namespace pstool {
namespace {

struct Candidate {
  std::string word;
  std::string description;
};

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

CLI::App* Subcommand(CLI::App& at, const std::string& name) {
  for (CLI::App* sub : at.get_subcommands([](CLI::App*) { return true; })) {
    if (sub->get_name() == name && !sub->get_group().empty()) return sub;
  }
  return nullptr;
}

// The option named (as "--name" or "-n") of a command or of the commands
// above it, whose options it takes too.
const CLI::Option* FindOption(const CLI::App* at, std::string_view name) {
  for (; at != nullptr; at = at->get_parent()) {
    for (const CLI::Option* o : at->get_options()) {
      for (const auto& l : o->get_lnames()) {
        if (name == "--" + l) return o;
      }
      for (const auto& s : o->get_snames()) {
        if (name == "-" + s) return o;
      }
    }
  }
  return nullptr;
}

bool TakesValue(const CLI::Option* o) { return o->nonpositional() && o->get_type_size() != 0; }

bool HasLongName(const CLI::Option* o, const char* longName) {
  for (const auto& l : o->get_lnames()) {
    if (l == longName) return true;
  }
  return false;
}

// The command path typed so far ("set", "papers add"), the options seen.
struct Typed {
  CLI::App* at = nullptr;
  std::string path;
  std::string machine;
  const CLI::Option* awaiting = nullptr;  // the option whose value is the current word
  int positionals = 0;
};

Typed Walk(CLI::App& root, const std::vector<std::string>& before) {
  Typed t;
  t.at = &root;
  for (const std::string& w : before) {
    if (t.awaiting != nullptr) {
      if (HasLongName(t.awaiting, "machine")) t.machine = w;
      t.awaiting = nullptr;
      continue;
    }
    if (w.size() > 1 && w[0] == '-') {
      const std::size_t equals = w.find('=');
      const CLI::Option* o = FindOption(t.at, w.substr(0, equals));
      if (o == nullptr || !TakesValue(o)) continue;
      if (equals == std::string::npos)
        t.awaiting = o;
      else if (HasLongName(o, "machine"))
        t.machine = w.substr(equals + 1);
      continue;
    }
    if (t.positionals == 0) {
      if (CLI::App* sub = Subcommand(*t.at, w)) {
        t.at = sub;
        t.path += (t.path.empty() ? "" : " ") + w;
        continue;
      }
    }
    ++t.positionals;
  }
  return t;
}

std::vector<Candidate> Printers(const std::string& machine) {
  std::vector<Candidate> out;
  try {
    host::Open(machine);
    for (const auto& p : host::Printers()) out.push_back({p, "printer"});
  } catch (const Failure&) {
    // No machine, no printers to offer.
  }
  return out;
}

std::vector<Candidate> Options(const CLI::App* at) {
  std::vector<Candidate> out;
  for (; at != nullptr; at = at->get_parent()) {
    for (const CLI::Option* o : at->get_options()) {
      for (const auto& l : o->get_lnames()) out.push_back({"--" + l, o->get_description()});
      for (const auto& s : o->get_snames()) out.push_back({"-" + s, o->get_description()});
    }
  }
  return out;
}

std::vector<Candidate> Subcommands(CLI::App& at) {
  std::vector<Candidate> out;
  for (CLI::App* sub : at.get_subcommands([](CLI::App*) { return true; })) {
    if (sub->get_group().empty()) continue;
    out.push_back({sub->get_name(), SummaryOf(*sub)});
  }
  return out;
}

// Setting names; for set only those that can be set, each awaiting "=".
std::vector<Candidate> SettingNames(bool forSet) {
  std::vector<Candidate> out;
  for (const Setting& s : Settings()) {
    if (forSet && !s.writable) continue;
    out.push_back({std::string(s.name) + (forSet ? "=" : ""), s.help});
  }
  return out;
}

// "NAME=" followed by each named value of the setting.
std::vector<Candidate> NamedValues(const std::string& current) {
  std::vector<Candidate> out;
  const std::string name = current.substr(0, current.find('='));
  const Setting* s = FindSetting(name);
  if (s == nullptr) return out;
  const std::string prefix = name + "=";
  if (s->kind == Kind::Flag) {
    out.push_back({prefix + "true", ""});
    out.push_back({prefix + "false", ""});
  }
  for (const Named& n : s->names) out.push_back({prefix + n.name, ""});
  return out;
}

std::vector<Candidate> Candidates(CLI::App& root, const std::vector<std::string>& words) {
  if (words.empty()) return {};
  const std::string& current = words.back();
  const Typed t = Walk(root, std::vector<std::string>(words.begin(), words.end() - 1));
  if (t.awaiting != nullptr) {
    if (HasLongName(t.awaiting, "printer")) return Printers(t.machine);
    if (HasLongName(t.awaiting, "units"))
      return {{"cm", "centimetres"},
              {"mm", "millimetres"},
              {"in", "inches"},
              {"tenths", "tenths of a millimetre"}};
    return {};  // a file, or free text
  }
  if (StartsWith(current, "-")) return Options(t.at);
  if (t.positionals == 0 && !Subcommands(*t.at).empty()) return Subcommands(*t.at);
  if (t.path == "set") {
    return current.find('=') == std::string::npos ? SettingNames(true) : NamedValues(current);
  }
  if (t.path == "get") return SettingNames(false);
  if ((t.path == "machine remove-printer" || t.path == "machine default-printer") &&
      t.positionals == 0) {
    return Printers(t.machine);
  }
  return {};
}

}  // namespace

void SetUpComplete(CLI::App& command, CommandLine& line) {
  auto words = std::make_shared<std::vector<std::string>>();
  command.add_option("WORD", *words, "the words after the tool's name, the last one completed");
  CLI::App* root = command.get_parent();
  command.callback([&line, words, root] {
    line.run = [words, root] {
      const std::string current = words->empty() ? std::string() : words->back();
      std::set<std::string> shown;  // an option of several commands (--help) once
      for (const Candidate& c : Candidates(*root, *words)) {
        if (!StartsWith(c.word, current) || !shown.insert(c.word).second) continue;
        std::cout << c.word;
        if (!c.description.empty()) std::cout << "\t" << FirstLine(c.description);
        std::cout << "\n";
      }
      return static_cast<int>(kExitOk);
    };
  });
}

}  // namespace pstool
