// The commands over the settings table: show, get, set, and header and
// footer over the page-text rows.
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

#include <CLI/CLI.hpp>

#include "apply_and_report.h"
#include "commands.h"
#include "control_characters.h"
#include "help_text.h"
#include "host.h"
#include "messages.h"
#include "values.h"

namespace pstool {
namespace {

using json = nlohmann::ordered_json;

// Both forms walk the groups in their order and, within each, the settings in the table's order. A
// setting whose group matches no entry of Groups() would appear in neither.
int Show(const GlobalOptions& options) {
  Session session(options);
  // One read serves the whole listing, so a change made by another program halfway through cannot
  // mix old and new DEVMODE values.
  session.ReadOnce();
  if (options.json) {
    json groups = json::object();
    for (const Group& g : Groups()) {
      json settings = json::object();
      for (const Setting& s : Settings()) {
        if (s.group != std::string_view(g.id)) continue;
        // Holds is asked before Get, because Get would return the fallback of a missing record as
        // if it were the printer's value.
        settings[s.name] = session.Holds(s)
                               ? ToJson(s, session.Get(s), options.showSecrets, session.papers())
                               : json(nullptr);
      }
      groups[g.id] = settings;
    }
    PrintJson("show", {{"printer", session.name()}, {"settings", groups}});
    return kExitOk;
  }
  std::size_t width = 0;
  // The width is taken over all settings and not group by group, so the values line up down the
  // whole listing. If the longest name had 16 characters, page-width with its 10 would be followed
  // by 16 + 2 - 10 = 8 spaces. The subtraction is unsigned and cannot wrap, since no name is
  // longer than the width.
  for (const Setting& s : Settings()) width = std::max(width, std::string_view(s.name).size());
  std::cout << "Printer: " << Escaped(session.name()) << "\n";
  for (const Group& g : Groups()) {
    std::cout << "\n" << g.title << "\n";
    for (const Setting& s : Settings()) {
      if (s.group != std::string_view(g.id)) continue;
      const std::string value =
          session.Holds(s) ? Display(s, session.Get(s), options.showSecrets, session.papers())
                           : kNotHeld;
      std::cout << "  " << s.name << std::string(width + 2 - std::string_view(s.name).size(), ' ')
                << value << "\n";
    }
  }
  return kExitOk;
}

// Names are looked up before the session is opened, so a misspelt one fails without touching a
// printer. What can be shown is printed first; settings not held are reported last and decide the
// exit status.
int Get(const GlobalOptions& options, const std::vector<std::string>& names) {
  std::vector<const Setting*> wanted;
  for (const auto& n : names) wanted.push_back(&SettingOrFail(n));
  Session session(options);
  // Several values come from one read, so that they were stored together.
  if (wanted.size() > 1) session.ReadOnce();
  // A setting the printer does not hold has no value to show: JSON gives
  // it null, text leaves it out, and a message names it.
  std::vector<std::string> notHeld;
  // With a single name there is no snapshot, so this Holds, the one below and the Get each read
  // the printer for themselves.
  for (const Setting* s : wanted) {
    if (!session.Holds(*s)) notHeld.emplace_back(s->name);
  }
  if (options.json) {
    json out = json::object();
    for (const Setting* s : wanted) {
      out[s->name] = session.Holds(*s)
                         ? ToJson(*s, session.Get(*s), options.showSecrets, session.papers())
                         : json(nullptr);
    }
    PrintJson("get", out);
  } else {
    // One value for a script is written as it is; a terminal or a list of
    // lines gets control characters escaped.
    const Shown shown =
        wanted.size() == 1 && !host::StandardOutputIsTerminal() ? Shown::Raw : Shown::Escaped;
    for (const Setting* s : wanted) {
      if (!session.Holds(*s)) continue;
      const std::string value =
          Display(*s, session.Get(*s), options.showSecrets, session.papers(), shown);
      // The form follows the number of names asked for, not of values found: two names of which
      // one is not held still print NAME=value, so a script can rely on the shape.
      if (wanted.size() == 1)
        std::cout << value << "\n";
      else
        std::cout << s->name << "=" << value << "\n";
    }
  }
  // Reached after the output is written: the values that are held have been printed even when the
  // status is kExitNotHeld.
  if (notHeld.empty()) return kExitOk;
  Warn(Joined(notHeld) + ": the printer " + Quoted(session.name()) + " does not hold " +
       (notHeld.size() == 1 ? "this setting" : "these settings") +
       " (its DEVMODE has no private record)");
  return kExitNotHeld;
}

// Works in two passes. The first checks names, duplicates and the use of standard input without a
// printer; the second opens the printer and parses each value, since paper names need its
// catalogue. A failure in either throws before Apply, so nothing has been set by then.
int Set(const GlobalOptions& options, const std::vector<std::string>& assignments) {
  struct Given {
    const Setting* setting;
    std::string text;
    bool fromInput;
  };
  std::vector<Given> given;
  int fromInput = 0;
  for (const auto& a : assignments) {
    // Only the first equals sign splits, so a value may contain more of them: header-text=a=b
    // gives the name header-text and the value a=b. An empty value passes here and is left to
    // ParseValue; an empty name is refused.
    const auto equals = a.find('=');
    if (equals == std::string::npos || equals == 0) {
      throw Failure(kExitUsage, Quoted(a) + " is no NAME=VALUE");
    }
    const Setting& s = SettingOrFail(a.substr(0, equals));
    if (!s.writable) throw Failure(kExitUsage, std::string(s.name) + " is read only");
    for (const auto& g : given) {
      // Duplicates are found by the address of the table's row, which works as long as
      // SettingOrFail returns the same row for the same name.
      if (g.setting == &s) throw Failure(kExitUsage, std::string(s.name) + " is given twice");
    }
    const std::string value = a.substr(equals + 1);
    // The mark is set from the command line's text alone, so a line read later that is itself a
    // single hyphen is taken as the value and not as another request to read.
    given.push_back({&s, value, value == "-"});
    if (value == "-") ++fromInput;
  }
  if (fromInput > 1) throw Failure(kExitUsage, "only one value can be read from standard input");

  Session session(options);
  std::vector<Assignment> list;
  for (auto& g : given) {
    if (g.fromInput) {
      // Read only after the session has opened, so a missing printer is reported before anyone is
      // prompted for a value.
      auto line = host::ReadSecretLine(std::string(g.setting->name) + ": ");
      if (!line)
        throw Failure(kExitUsage, std::string(g.setting->name) + ": nothing on standard input");
      g.text = *line;
    }
    list.push_back({g.setting, ParseValue(*g.setting, g.text, session.papers())});
  }
  return Report(session, Apply(session, list, ApplyMode::kCommand));
}

// Shows the header or footer, or sets the fields given ("text", ...).
int PageText(const GlobalOptions& options, const std::string& which,
             const std::vector<std::pair<std::string, std::string>>& fields) {
  // An empty field list means show, anything else means change. The setting names are built from
  // the prefix, so "header" and "font-size" become header-font-size.
  Session session(options);
  const std::string prefix = which + "-";
  if (fields.empty()) {
    session.ReadOnce();
    json out = json::object();
    for (const Setting& s : Settings()) {
      const std::string_view name(s.name);
      // The hyphen is part of the prefix. A name shorter than the prefix is simply unequal, as
      // substr stops at the end of the name. For the header the first 7 characters are cut off
      // again below, so header-left-margin is listed as left-margin.
      if (name.substr(0, prefix.size()) != prefix) continue;
      // The true given to ToJson and Display takes the place of options.showSecrets, so the fields
      // are shown in full whatever that option says.
      const Value v = session.Get(s);
      // JSON names each field by its setting's name, as get and export do.
      if (options.json)
        out[s.name] = ToJson(s, v, true, session.papers());
      else
        std::cout << name.substr(prefix.size()) << ": " << Display(s, v, true, session.papers())
                  << "\n";
    }
    if (options.json) PrintJson(which.c_str(), out);
    return kExitOk;
  }
  // All fields are parsed before the one Apply, so a bad font size also keeps a good text from
  // being stored.
  std::vector<Assignment> list;
  for (const auto& [field, text] : fields) {
    const Setting& s = SettingOrFail(prefix + field);
    list.push_back({&s, ParseValue(s, text, session.papers())});
  }
  return Report(session, Apply(session, list, ApplyMode::kCommand));
}

// An unset optional is an option that was not given; its field stays out of the list and keeps its
// stored value. edgeMargin serves the top margin of the header and the bottom margin of the
// footer.
struct PageTextOptions {
  std::optional<std::string> text, font, fontSize, leftMargin, edgeMargin;
};

// header and footer: the same fields but for the margin at the page's edge.
void SetUpPageText(CLI::App& command, CommandLine& line, const char* which, const char* edge) {
  command.description(std::string("show the page ") + which +
                      ", or change the fields given (the others stay)");
  // CLI11 writes into these fields while parsing, after this function has returned. The shared
  // pointer held by the callback keeps them alive until then.
  auto given = std::make_shared<PageTextOptions>();
  command.add_option("--text", given->text, "the text")->type_name("TEXT");
  command.add_option("--font", given->font, "the font name")->type_name("NAME");
  command.add_option("--font-size", given->fontSize, "the font size")->type_name("N");
  command.add_option("--left-margin", given->leftMargin, "the left margin")->type_name("N");
  command
      .add_option(std::string("--") + edge + "-margin", given->edgeMargin,
                  std::string("the ") + edge + " margin")
      ->type_name("N");
  command.add_flag("--json", line.options.json, "show as JSON");
  // which and edge are kept as bare pointers until run is called, so callers must pass strings
  // that last that long; both callers pass literals.
  command.callback([&line, given, which, edge] {
    line.run = [&line, given, which, edge] {
      // The field names must match the setting names after the prefix, or SettingOrFail rejects
      // them: the edge "top" gives top-margin, looked up as header-top-margin.
      std::vector<std::pair<std::string, std::string>> fields;
      if (given->text) fields.emplace_back("text", *given->text);
      if (given->font) fields.emplace_back("font", *given->font);
      if (given->fontSize) fields.emplace_back("font-size", *given->fontSize);
      if (given->leftMargin) fields.emplace_back("left-margin", *given->leftMargin);
      if (given->edgeMargin) fields.emplace_back(std::string(edge) + "-margin", *given->edgeMargin);
      return PageText(line.options, which, fields);
    };
  });
}

}  // namespace

void SetUpShow(CLI::App& command, CommandLine& line) {
  command.add_flag("--json", line.options.json, "as JSON, grouped the same way");
  command.footer(SettingsHelp());
  // The options are read when run is called and not here, so it sees them as they stand after
  // parsing.
  command.callback([&line] { line.run = [&line] { return Show(line.options); }; });
}

void SetUpGet(CLI::App& command, CommandLine& line) {
  // The option is bound to the vector itself, so the vector has to outlive this function; the
  // copies of the pointer in both lambdas see to that.
  auto names = std::make_shared<std::vector<std::string>>();
  command.add_option("NAME", *names, "setting names")->required();
  command.add_flag("--json", line.options.json, "as a JSON object");
  command.footer(SettingsHelp());
  command.callback(
      [&line, names] { line.run = [&line, names] { return Get(line.options, *names); }; });
}

void SetUpSet(CLI::App& command, CommandLine& line) {
  command.description(
      "change settings; each is read back and what was stored is shown, with a note\n"
      "when the printer clamped it or the colour/compression rule changed another.\n"
      "NAME=- reads the value from standard input (without echo on a terminal).\n"
      "Values are checked before any is set; they are applied in the order of the\n"
      "table below (color-depth before compression, page-size before page-width).\n"
      "The DEVMODE values are one commit: all are stored or none (when the printer\n"
      "cannot take one, or its driver refuses them). The header, footer and\n"
      "force-excel-page values live in the registry: they are one second commit,\n"
      "made after the DEVMODE values were stored, and not made when they were not.\n"
      "A set is stored partly only when that second commit fails: its DEVMODE\n"
      "values stay stored, and the registry's are named as not stored (on Windows,\n"
      "whose registry writes them one by one, those written before the failure\n"
      "are shown as stored). A value stored and then changed by another writer\n"
      "before it was read back is stored: a notice says what it reads now");
  auto assignments = std::make_shared<std::vector<std::string>>();
  command.add_option("NAME=VALUE", *assignments, "settings and their values")->required();
  command.add_flag("--json", line.options.json, "report as JSON");
  command.footer(SettingsHelp());
  // Splitting and checking NAME=VALUE is left to Set, so a malformed assignment ends as a Failure
  // with kExitUsage and not as a parse error of CLI11.
  command.callback([&line, assignments] {
    line.run = [&line, assignments] { return Set(line.options, *assignments); };
  });
}

// The edge word names both the option and the setting: --top-margin here, --bottom-margin for the
// footer.
void SetUpHeader(CLI::App& command, CommandLine& line) {
  SetUpPageText(command, line, "header", "top");
}

void SetUpFooter(CLI::App& command, CommandLine& line) {
  SetUpPageText(command, line, "footer", "bottom");
}

}  // namespace pstool
