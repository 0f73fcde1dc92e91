// import: a profile is read and checked whole before the printer is
// touched, then applied: custom papers, the custom size, every setting,
// each read back.
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

#include <CLI/CLI.hpp>

#include "apply_and_report.h"
#include "commands.h"
#include "custom_papers.h"
#include "devmode_document.h"
#include "file_io.h"
#include "host.h"
#include "json_input.h"
#include "messages.h"
#include "papers.h"
#include "printer_settings.h"
#include "profile.h"
#include "values.h"

namespace pstool {
namespace {

// A profile as read: objects sorted by key. What the tool prints keeps its
// own order.
using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

struct NewPaper {
  std::string name;
  PaperDimension width, height;
};

// A profile read and checked in its form, before any printer is opened.
struct Profile {
  json settings;  // an object
  std::vector<NewPaper> papers;
  std::optional<std::pair<long long, long long>> customSize;  // tenths of a millimetre
};

// The profile's settings as values of the table.
struct ProfileSettings {
  std::vector<Assignment> now;
  // A page size may name a paper of the profile: it is read once the
  // profile's papers are there.
  std::vector<std::pair<const Setting*, json>> papersLater;
};

Profile ReadProfile(const std::string& file) {
  const json profile = ParseJsonInput(ReadInput(file), file, "a JSON profile");
  // Which it is: no profile, one of a version this tool does not read, or a
  // profile with a part missing.
  if (!profile.is_object() || !profile.contains(kProfileKey)) {
    throw Failure(kExitUsage, file + ": not a printer-settings profile (no \"" +
                                  std::string(kProfileKey) + "\" key)");
  }
  const json& version = profile.at(kProfileKey);
  if (version != kProfileVersion) {
    throw Failure(kExitUsage, file + ": a profile of version " + Shortened(version.dump()) +
                                  ", which this tool does not read (it reads version " +
                                  std::to_string(kProfileVersion) + ")");
  }
  if (!profile.contains("settings")) {
    throw Failure(kExitUsage, file + ": the profile has no \"settings\"");
  }
  if (!profile.at("settings").is_object()) {
    throw Failure(kExitUsage, file + ": the profile's \"settings\" is not an object");
  }
  Profile checked;
  checked.settings = profile.at("settings");
  auto tenths = [&](const json& j, const char* what) {
    if (!j.is_number_integer())
      throw Failure(kExitUsage, file + ": " + what + " is not a whole number");
    return ToPaperDimension(j.get<double>(), j.dump(), "tenths", what);
  };
  if (profile.contains("custom-papers")) {
    const json& list = profile.at("custom-papers");
    if (!list.is_array()) throw Failure(kExitUsage, file + ": custom-papers is not a list");
    for (const json& p : list) {
      if (!p.is_object() || !p.contains("name") || !p.at("name").is_string() ||
          !p.contains("width-tenths-mm") || !p.contains("height-tenths-mm")) {
        throw Failure(kExitUsage,
                      file + ": a custom paper needs name, width-tenths-mm and height-tenths-mm");
      }
      const std::string name = p.at("name").get<std::string>();
      CheckPaperName(name);
      checked.papers.push_back({name, tenths(p.at("width-tenths-mm"), "width-tenths-mm"),
                                tenths(p.at("height-tenths-mm"), "height-tenths-mm")});
    }
  }
  if (profile.contains("custom-size")) {
    const json& c = profile.at("custom-size");
    if (!c.is_object() || !c.contains("width-tenths-mm") || !c.contains("height-tenths-mm")) {
      throw Failure(kExitUsage, file + ": custom-size needs width-tenths-mm and height-tenths-mm");
    }
    checked.customSize.emplace(tenths(c.at("width-tenths-mm"), "width-tenths-mm").expected,
                               tenths(c.at("height-tenths-mm"), "height-tenths-mm").expected);
  }
  return checked;
}

// Every value is read before anything changes, in the table's order (as
// export writes them and import --check lists them).
ProfileSettings ReadSettings(Session& session, const json& settings) {
  for (const auto& [name, value] : settings.items()) SettingOrFail(name);
  ProfileSettings read;
  for (const Setting& s : Settings()) {
    const auto found = settings.find(s.name);
    if (found == settings.end()) continue;
    const json& value = *found;
    if (!s.writable) throw Failure(kExitUsage, std::string(s.name) + " is read only");
    if (s.kind == Kind::Paper) {
      // Only its form is checked now.
      if (!value.is_string() && !value.is_number_integer()) ParseJson(s, value, session.papers());
      read.papersLater.emplace_back(&s, value);
      continue;
    }
    read.now.push_back({&s, ParseJson(s, value, session.papers())});
  }
  return read;
}

// import --devmode: every setting the DEVMODE bytes hold, as a profile of
// settings alone. Those of the private record are left out when the bytes
// hold none, and the page's width and height unless its paper is the
// custom-size one (another paper's size is the catalogue's). Each value is
// checked as a profile's is.
ProfileSettings DevModeProfile(Session& session, const std::string& file,
                               const DevModeInput& input) {
  const auto bytes = CPrinterSettingsSnapshot::FromDevMode(input.bytes.data(), input.bytes.size());
  if (!bytes.IsValid()) throw Failure(kExitInternal, "no memory for a copy of the DEVMODE");
  const bool held = bytes.HasPrivateRecord();
  const bool customSize = bytes.GetPageSize() == kCustomSizeId;
  const std::vector<Paper> noPrinter = PapersWithoutPrinter();
  ProfileSettings read;
  for (const Setting* s : DevModeSettings()) {
    const std::string_view name(s->name);
    if (!s->writable || (!held && GroupOf(*s).inRecord)) continue;
    if (!customSize && (name == "page-width" || name == "page-height")) continue;
    const Value v = s->view(bytes);
    if (s->kind == Kind::Paper) {
      read.papersLater.emplace_back(s, json(v.number));
      continue;
    }
    try {
      read.now.push_back({s, ParseJson(*s, ToJson(*s, v, true, noPrinter), session.papers())});
    } catch (const Failure& f) {
      throw Failure(kExitUsage, (file == "-" ? std::string("standard input") : file) +
                                    ": the DEVMODE's " + f.what());
    }
  }
  return read;
}

// The custom size as a profile gives it, tenths of a millimetre.
std::pair<long long, long long> CustomSizeOf(const std::vector<Paper>& papers) {
  const Paper* size = FindCustomSize(papers);
  if (size == nullptr) return {kMissingDimension, kMissingDimension};
  return {size->width, size->height};
}

// The custom papers first, then the custom size: a page size may name them.
// Returns how many changed; adds what did not take to failures.
int ApplyPapers(Session& session, const Profile& profile, std::vector<std::string>& failures) {
  int changed = 0;
  const std::vector<Paper> before = session.papers();
  for (const NewPaper& p : profile.papers) {
    const Paper* had = FindCustomPaper(before, p.name);
    if (had != nullptr && had->width == p.width.expected && had->height == p.height.expected)
      continue;
    const Outcome o = AddPaper(session, p.name, p.width, p.height);
    if (o.ok)
      ++changed;
    else
      failures.push_back("custom paper " + Quoted(p.name) + ": not stored: " + o.reason);
  }
  if (!profile.customSize) return changed;
  const auto [width, height] = *profile.customSize;
  if (CustomSizeOf(session.papers()) == std::pair(width, height)) return changed;
  // Only the custom-size paper takes a size; the profile's page size is
  // chosen again afterwards.
  CPrinterSettings& p = session.printer();
  if (p.SetPageSize(static_cast<int>(kCustomSizeId)) == kCustomSizeId) {
    p.SetPageWidth(static_cast<int>(width));
    p.SetPageHeight(static_cast<int>(height));
  }
  session.ForgetPapers();
  const auto [keptWidth, keptHeight] = CustomSizeOf(session.papers());
  if (keptWidth == width && keptHeight == height) {
    ++changed;
  } else {
    failures.push_back("custom-size: not stored: the printer keeps " + std::to_string(keptWidth) +
                       " x " + std::to_string(keptHeight) + " tenths of a millimetre");
  }
  return changed;
}

// A setting, paper or size the profile changes, with both values.
struct Change {
  std::string name;
  std::string was, now;  // as shown to people
  ordered_json wasJson, nowJson;
};

std::string Tenths(long long width, long long height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

ordered_json TenthsJson(long long width, long long height) {
  return {{"width", width}, {"height", height}};
}

// The custom papers and the custom size the profile would change.
std::vector<Change> PaperChanges(Session& session, const Profile& profile) {
  std::vector<Change> changes;
  const std::vector<Paper>& stored = session.papers();
  for (const NewPaper& p : profile.papers) {
    const Paper* had = FindCustomPaper(stored, p.name);
    const long long w = p.width.expected, h = p.height.expected;
    if (had != nullptr && had->width == w && had->height == h) continue;
    Change c{"custom paper " + Quoted(p.name), "absent", Tenths(w, h), nullptr, TenthsJson(w, h)};
    if (had != nullptr) {
      c.was = Tenths(had->width, had->height);
      c.wasJson = TenthsJson(had->width, had->height);
    }
    changes.push_back(std::move(c));
  }
  if (profile.customSize) {
    const auto [w, h] = *profile.customSize;
    const auto [hadW, hadH] = CustomSizeOf(stored);
    if (hadW != w || hadH != h) {
      changes.push_back({"custom-size", Tenths(hadW, hadH), Tenths(w, h), TenthsJson(hadW, hadH),
                         TenthsJson(w, h)});
    }
  }
  return changes;
}

Change SettingChange(Session& session, const Setting& s, const Value& was, const Value& now) {
  const bool secrets = session.options().showSecrets;
  return {s.name, Display(s, was, secrets, session.papers()),
          Display(s, now, secrets, session.papers()), ToJson(s, was, secrets, session.papers()),
          ToJson(s, now, secrets, session.papers())};
}

ordered_json ChangesJson(const std::vector<Change>& changes) {
  ordered_json out = ordered_json::object();
  for (const Change& c : changes) out[c.name] = {{"old", c.wasJson}, {"new", c.nowJson}};
  return out;
}

// import --check: what the profile would change, read from the printer and
// compared; nothing is stored.
int Check(Session& session, const Profile& profile, const ProfileSettings& settings) {
  std::vector<Change> changes = PaperChanges(session, profile);
  std::vector<std::string> unknown;
  for (const Assignment& a : settings.now) {
    const Value was = session.Get(*a.setting);
    const Value now = Expected(*a.setting, a.value);
    if (!Same(*a.setting, was, now))
      changes.push_back(SettingChange(session, *a.setting, was, now));
  }
  for (const auto& [s, value] : settings.papersLater) {
    const Value was = session.Get(*s);
    try {
      const Value now = Expected(*s, ParseJson(*s, value, session.papers()));
      if (!Same(*s, was, now)) changes.push_back(SettingChange(session, *s, was, now));
    } catch (const Failure&) {
      // A paper the profile adds: it is not there yet, so it is a change.
      const bool secrets = session.options().showSecrets;
      changes.push_back({s->name, Display(*s, was, secrets, session.papers()),
                         value.is_string() ? value.get<std::string>() : value.dump(),
                         ToJson(*s, was, secrets, session.papers()), value});
    }
  }
  if (session.options().json) {
    PrintJson("import", {{"printer", session.name()},
                         {"check", true},
                         {"changed", !changes.empty()},
                         {"changes", ChangesJson(changes)}});
    return kExitOk;
  }
  for (const Change& c : changes) std::cout << c.name << ": " << c.was << " -> " << c.now << "\n";
  std::cout << "checked against " << Quoted(session.name()) << ": " << changes.size()
            << " would change, nothing stored\n";
  return kExitOk;
}

struct ImportArguments {
  std::string file;
  bool check = false;
  bool devMode = false;
  std::optional<std::string> value;  // of a registry export, with --devmode
};

int Import(const GlobalOptions& options, const ImportArguments& given) {
  const std::string& file = given.file;
  const bool check = given.check;
  if (given.value && !given.devMode)
    throw Failure(kExitUsage, "--value picks a value of a registry export: it goes with --devmode");
  // The input is read and checked whole before the printer is opened.
  Profile profile;
  std::optional<DevModeInput> devMode;
  if (given.devMode)
    devMode = ReadDevMode(file, given.value);
  else
    profile = ReadProfile(file);
  Session session(options);
  ProfileSettings settings =
      devMode ? DevModeProfile(session, file, *devMode) : ReadSettings(session, profile.settings);
  if (check) return Check(session, profile, settings);
  std::vector<Change> changes = PaperChanges(session, profile);

  std::vector<std::string> failures;
  int changed = ApplyPapers(session, profile, failures);
  session.ForgetPapers();
  for (const auto& [s, value] : settings.papersLater) {
    try {
      settings.now.push_back({s, ParseJson(*s, value, session.papers())});
    } catch (const Failure& f) {
      failures.push_back(std::string(f.what()) + " (did not take)");
    }
  }
  const auto outcomes = Apply(session, settings.now, ApplyMode::kImport);
  WarnChangedSince(session, outcomes);
  const bool asJson = options.json;
  for (const auto& o : outcomes) {
    // A value stored otherwise than the profile has it (clamped, or another
    // changed beside it) is shown as set shows it.
    if (o.ok && !o.notes.empty() && !asJson) PrintStored(session, o);
    if (o.ok && !o.unchanged)
      changes.push_back(SettingChange(session, *o.setting, o.before, o.stored));
    if (!o.ok) {
      failures.push_back(std::string(o.setting->name) + ": " +
                         Display(*o.setting, o.requested, false, session.papers()) +
                         " did not take: " + o.reason);
    } else if (!o.unchanged) {
      ++changed;
    }
  }
  if (asJson) {
    // A paper or size that did not take is no change.
    std::erase_if(changes, [&](const Change& c) {
      return std::any_of(failures.begin(), failures.end(),
                         [&](const std::string& f) { return f.rfind(c.name + ":", 0) == 0; });
    });
    PrintJson("import", {{"printer", session.name()},
                         {"check", false},
                         {"changed", changed > 0},
                         {"changes", ChangesJson(changes)},
                         {"did-not-take", failures}});
  } else {
    std::cout << "imported into " << Quoted(session.name()) << ": " << changed << " changed, "
              << failures.size() << " did not take\n";
  }
  if (failures.empty()) return kExitOk;
  host::CheckStore();
  for (const auto& f : failures) Warn(f);
  return kExitNotStored;
}

}  // namespace

void SetUpImport(CLI::App& command, CommandLine& line) {
  command.description(
      "apply a profile: custom papers first (a page size may name one), then the\n"
      "DEVMODE settings in one commit, then the header, footer and force-excel-page\n"
      "values, each its own commit; each is read back and those that did not take\n"
      "are listed (the whole profile is checked first). Values already in place\n"
      "are left alone: a profile that changes nothing stores nothing. A failure\n"
      "leaves the papers added before it, and stores none of the DEVMODE settings\n"
      "when the commit fails, nor the registry values after them. With --devmode,\n"
      "FILE holds DEVMODE bytes, and every setting they hold goes to the printer in\n"
      "one edit, merged by its driver as any edit (papers by id from the printer's\n"
      "catalogue; the private record's settings only when the bytes hold it)");
  auto given = std::make_shared<ImportArguments>();
  command
      .add_option("FILE", given->file,
                  "the profile file (a regular file of at most 4 MiB), - for standard input")
      ->required();
  command.add_flag("--devmode", given->devMode,
                   "FILE holds DEVMODE bytes (raw, hex text or a .reg export), as export\n"
                   "--devmode writes them: every setting they hold is applied in one edit");
  command
      .add_option("--value", given->value,
                  "with --devmode, the value of a registry export to read (NAME or KEY\\NAME)")
      ->type_name("NAME");
  command.add_flag("--check", given->check,
                   "store nothing: list each setting, paper and size that would change, with\n"
                   "its old and new value, and exit 0");
  command.add_flag("--json", line.options.json,
                   "report as JSON: whether anything changed, and each change's old and new value");
  command.callback(
      [&line, given] { line.run = [&line, given] { return Import(line.options, *given); }; });
}

}  // namespace pstool
