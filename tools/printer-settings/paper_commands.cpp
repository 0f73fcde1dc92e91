// papers: the printer's paper catalogue, listed, added to, deleted from,
// chosen from, and the custom-size paper's size.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>

#include <CLI/CLI.hpp>

#include "apply_and_report.h"
#include "commands.h"
#include "control_characters.h"
#include "custom_papers.h"
#include "host.h"
#include "messages.h"
#include "papers.h"
#include "printer_settings.h"
#include "values.h"

namespace pstool {
namespace {

using json = nlohmann::ordered_json;

// As given: a size is read as the command's units say.
struct PaperSize {
  // Kept as text, because --units may follow WIDTH and HEIGHT on the command line; the numbers are
  // read once parsing is done.
  std::string width;
  std::string height;
  std::string units = "cm";
};

// One object for each paper, in catalogue order. Sizes change from tenths of a millimetre to
// centimetres, so a height of 2970 is listed as 29.7. When the selected id is in no entry, each
// "selected" is false.
json PapersJson(const std::vector<Paper>& papers, long long selected) {
  json list = json::array();
  for (const Paper& p : papers) {
    list.push_back({{"id", p.id},
                    {"name", p.name},
                    {"width-cm", Centimetres(p.width)},
                    {"height-cm", Centimetres(p.height)},
                    {"kind", p.origin == Paper::Origin::BuiltIn  ? "built-in"
                             : p.origin == Paper::Origin::Custom ? "custom"
                                                                 : "custom-size"},
                    {"selected", p.id == selected}});
  }
  return list;
}

// Lists the catalogue as JSON or as a table, marking the entry whose id the printer's page size
// holds. It changes no setting.
int PapersList(const GlobalOptions& options) {
  Session session(options);
  const long long selected = session.printer().GetPageSize();
  const auto& papers = session.papers();
  if (options.json) {
    PrintJson("papers", {{"printer", session.name()}, {"papers", PapersJson(papers, selected)}});
    return kExitOk;
  }
  std::printf("  %5s  %-22s %s\n", "ID", "SIZE", "NAME");
  for (const Paper& p : papers) {
    std::printf("%s %5lld  %-22s %s\n", p.id == selected ? "*" : " ", p.id,
                SizeText(p.width, p.height).c_str(), Escaped(p.name).c_str());
  }
  // The page size may hold an id with no entry, as after `papers delete` on the selected paper. No
  // row has a star then, so this line gives the id instead.
  if (FindPaper(papers, selected) == nullptr) {
    std::printf("(page-size %lld is not in the catalogue)\n", selected);
  }
  return kExitOk;
}

// Adds a paper, or gives an existing custom paper of that name a new size. The name and both
// dimensions are read before the session is made, so an argument they refuse ends the command
// before the printer is opened.
int PapersAdd(const GlobalOptions& options, const std::string& name, const PaperSize& size) {
  CheckPaperName(name);
  const PaperDimension w = ReadPaperDimension(size.width, size.units, "width");
  const PaperDimension h = ReadPaperDimension(size.height, size.units, "height");
  Session session(options);
  // Asked before AddPaper, since afterwards the name would be found in either case and "added"
  // could not be told from "updated".
  const bool existed = FindCustomPaper(session.papers(), name) != nullptr;
  Outcome o = AddPaper(session, name, w, h);
  if (!o.ok) {
    host::CheckStore();
    Warn("paper " + Quoted(name) + " not stored: " + o.reason);
    return kExitNotStored;
  }
  // The size reported is that of the catalogue entry with the stored id, not the one typed. If
  // there is no such entry, JSON shows 0.0 for both sides and the text shows "?".
  const Paper* p = FindPaper(session.papers(), o.stored.number);
  if (options.json) {
    PrintJson("paper", {{"printer", session.name()},
                        {"done", existed ? "updated" : "added"},
                        {"name", name},
                        {"id", o.stored.number},
                        {"width-cm", p != nullptr ? Centimetres(p->width) : 0.0},
                        {"height-cm", p != nullptr ? Centimetres(p->height) : 0.0}});
    return kExitOk;
  }
  std::cout << (existed ? "updated " : "added ") << Quoted(name) << " as paper " << o.stored.number
            << ": " << (p != nullptr ? SizeText(p->width, p->height) : std::string("?")) << "\n";
  return kExitOk;
}

// Deletes a custom paper by name and judges success by reading the catalogue again. Deleting the
// selected paper is allowed: it ends with a warning and kExitOk.
int PapersDelete(const GlobalOptions& options, const std::string& name) {
  Session session(options);
  // Comes first to give its own message: FindCustomPaper returns null for a built-in name as well,
  // which would be reported as an unknown paper.
  if (IsBuiltInPaperName(name)) {
    throw Failure(kExitUsage, Quoted(name) + " is a built-in paper and cannot be deleted");
  }
  const Paper* found = FindCustomPaper(session.papers(), name);
  if (found == nullptr) {
    // Holds custom papers alone, so that neither the suggestions nor the list name a paper this
    // command would refuse.
    std::vector<std::string> names;
    for (const Paper& s : session.papers()) {
      if (s.origin == Paper::Origin::Custom) names.push_back(s.name);
    }
    const auto close = Closest(name, names);
    throw Failure(kExitUsage,
                  "no custom paper is named " + Quoted(name) +
                      (close.empty() ? (names.empty() ? std::string("; the printer has none")
                                                      : "; custom papers: " + Joined(names))
                                     : "; did you mean " + Joined(close) + "?"));
  }
  // A copy, because found points into the session's list of papers, which ForgetPapers drops
  // below, and the name is still needed for the messages.
  const Paper p = *found;
  // Taken from the catalogue's spelling, not the argument's: names match in any ASCII case, so
  // "LABEL" on the command line may have found "Label".
  const std::string library = *host::ToLibrary(p.name);
  const long long id = p.id;
  // Read while the paper still exists; the warning that uses it waits until the deletion is
  // confirmed.
  const bool selected = session.printer().GetPageSize() == id;
  session.printer().DeleteCustomPaper(library.c_str());
  // The list held by the session still has the paper. Without this call the check below would find
  // it there and report a deletion that worked as failed.
  session.ForgetPapers();
  if (FindPaper(session.papers(), p.name) != nullptr) {
    host::CheckStore();
    Warn("paper " + Quoted(p.name) + " not deleted: it is still in the catalogue");
    return kExitNotStored;
  }
  if (options.json) {
    PrintJson("paper",
              {{"printer", session.name()}, {"done", "deleted"}, {"name", p.name}, {"id", id}});
  } else {
    std::cout << "deleted " << Quoted(p.name) << "\n";
  }
  // The DEVMODE still selects the id, which names no paper now.
  if (selected) {
    Warn("paper " + Quoted(p.name) + " (" + std::to_string(id) +
         ") was the selected page size; page-size " + std::to_string(id) +
         " is now no paper of the catalogue: choose another with `papers select`");
  }
  return kExitOk;
}

// The same as setting page-size: the text is parsed against this printer's catalogue, so that a
// paper's name can stand for its id, and goes through Apply and Report like other settings.
int PapersSelect(const GlobalOptions& options, const std::string& paper) {
  Session session(options);
  const Setting& s = *FindSetting("page-size");
  return Report(
      session, Apply(session, {{&s, ParseValue(s, paper, session.papers())}}, ApplyMode::kCommand));
}

// Selects the custom-size paper and gives it its size. Both dimensions are read before the session
// is made, as in PapersAdd.
int PapersSize(const GlobalOptions& options, const PaperSize& size) {
  const long long width = ReadPaperDimension(size.width, size.units, "width").expected;
  const long long height = ReadPaperDimension(size.height, size.units, "height").expected;
  Session session(options);
  // The catalogue has this entry once the printer has a custom-paper key, which adding a custom
  // paper brings about. Until then the command stops here, before a setting is changed.
  if (FindCustomSize(session.papers()) == nullptr) {
    throw Failure(
        kExitUsage,
        "the printer has no custom-size paper until a custom paper is added (papers add)");
  }
  // The page size goes with its width and height in one Apply, so that Report tells of the three
  // together.
  std::vector<Assignment> list = {{FindSetting("page-size"), Value{kCustomSizeId, {}}},
                                  {FindSetting("page-width"), Value{width, {}}},
                                  {FindSetting("page-height"), Value{height, {}}}};
  return Report(session, Apply(session, list, ApplyMode::kCommand));
}

// One object serves add, delete, select and size. They can share it because at most one subcommand
// is accepted in a run; for select, name may also hold an id.
struct PapersArguments {
  std::string name;
  PaperSize size;
};

}  // namespace

// Defines the command and its subcommands. Their callbacks just store the work in line.run, so the
// printer is not touched while the command line is still being parsed.
void SetUpPapers(CLI::App& command, CommandLine& line) {
  command.require_subcommand(0, 1);
  command.add_flag("--json", line.options.json, "list as JSON");
  // Without a subcommand: list.
  command.callback([&line] {
    // CLI11 calls a subcommand's callback before its parent's, so a run that is already set
    // belongs to the subcommand. Without the test, `papers add` would end up listing.
    if (!line.run) line.run = [&line] { return PapersList(line.options); };
  });
  auto* list = command.add_subcommand(
      "list", "the papers with ids and sizes in cm; * marks the selected one");
  // Writes the same field as the flag on papers itself, so `papers --json list` and `papers list
  // --json` do the same.
  list->add_flag("--json", line.options.json, "as JSON");
  list->callback([&line] { line.run = [&line] { return PapersList(line.options); }; });

  // Shared with the callbacks, because the options write into it during parsing and the stored run
  // reads it after this function has returned.
  auto given = std::make_shared<PapersArguments>();
  const std::string unitsHelp = "cm (default), mm, in, or tenths (of a millimetre)";
  auto* add = command.add_subcommand("add", "add a custom paper, or change the size of one");
  add->add_option("NAME", given->name, kPaperNameAccepted)->required();
  add->add_option("WIDTH", given->size.width, "width")->required();
  add->add_option("HEIGHT", given->size.height, "height")->required();
  add->add_option("-u,--units", given->size.units, unitsHelp)->type_name("UNIT");
  add->add_flag("--json", line.options.json, "report as JSON");
  add->callback([&line, given] {
    line.run = [&line, given] { return PapersAdd(line.options, given->name, given->size); };
  });

  auto* remove = command.add_subcommand("delete", "delete a custom paper");
  remove->add_option("NAME", given->name, "the custom paper")->required();
  remove->add_flag("--json", line.options.json, "report as JSON");
  remove->callback([&line, given] {
    line.run = [&line, given] { return PapersDelete(line.options, given->name); };
  });

  auto* select = command.add_subcommand("select", "choose the page size by paper id or name");
  select->add_option("PAPER", given->name, "id or name from `papers list`")->required();
  select->add_flag("--json", line.options.json, "report as JSON");
  select->callback([&line, given] {
    line.run = [&line, given] { return PapersSelect(line.options, given->name); };
  });

  auto* size = command.add_subcommand(
      "size", "select the custom-size paper (id 256) and set its width and height");
  size->add_option("WIDTH", given->size.width, "width")->required();
  size->add_option("HEIGHT", given->size.height, "height")->required();
  size->add_option("-u,--units", given->size.units, unitsHelp)->type_name("UNIT");
  size->add_flag("--json", line.options.json, "report as JSON");
  size->callback([&line, given] {
    line.run = [&line, given] { return PapersSize(line.options, given->size); };
  });
}

// Finds the reason for a size such as "-5" that the parser took for an option because of its
// leading '-'. Returns the message to show, or an empty string when papers was not used or no
// leftover argument is a refused size.
std::string SizeTakenForAnOption(const CLI::App& app) {
  // Without a filter, CLI11 returns the subcommands that were parsed, not all that are defined.
  const auto subcommands = app.get_subcommands();
  const bool papers = std::any_of(subcommands.begin(), subcommands.end(),
                                  [](const CLI::App* c) { return c->get_name() == "papers"; });
  if (!papers) return {};
  // What no command took is left over where parsing ended (the tool itself).
  for (const std::string& left : app.remaining(true)) {
    // The number must take up the whole argument: "-5" is looked at further, while "-x" and "-5q"
    // are passed over as real unknown options.
    double number = 0;
    const auto [end, error] = std::from_chars(left.data(), left.data() + left.size(), number);
    if (error != std::errc() || end != left.data() + left.size()) continue;
    // Called for its refusal alone; the dimension it returns is not used, and a number it accepts
    // leads on to the next argument.
    try {
      ReadPaperDimension(left, "cm", "size");
    } catch (const Failure& f) {
      return std::string(f.what()) + " (read as an option, since it starts with '-')";
    }
  }
  return {};
}

}  // namespace pstool
