/*
 * Carries out the tool's commands: each one checks its arguments, opens a Session on a printer if
 * it needs one, reads or changes settings and papers, and returns an exit status. Changes of
 * settings go through Apply, which sets values in table order and reads them back into Outcomes;
 * Report or Import turns these into output and a status. The Session caches the paper catalogue
 * that names and sizes are resolved with, so it has to be dropped with ForgetPapers once papers
 * change. Usage, file and store errors leave as a thrown Failure that carries the status.
 */
#include "commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "exit_status.h"
#include "host.h"
#include "printer_settings.h"
#include "values.h"

namespace pstool {
namespace {

using json = nlohmann::ordered_json;

// Marks a JSON object as a profile. Export writes the version under this key, and Import refuses a
// file where the key is absent or its value differs from kProfileVersion, so raising the version
// shuts out profiles written before.
constexpr const char* kProfileKey = "printer-settings-profile";
constexpr int kProfileVersion = 1;

// With the replace handler, bytes that are not valid UTF-8 come out as the replacement character;
// the default handler would throw in the middle of a command. The ordered json type keeps members
// in the order they were added.
void PrintJson(const json& j) {
  std::cout << j.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
}

// Goes to standard error, so that standard output holds the results alone and can be piped.
void Warn(const std::string& line) { std::cerr << "printer-settings: " << line << "\n"; }

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "" : ", ") + i;
  return out;
}

// Returns the table's own entry and no copy: Set compares addresses to find a name given twice,
// and Position subtracts them.
const Setting& SettingOrFail(const std::string& name) {
  if (const Setting* s = FindSetting(name)) return *s;
  const auto close = Closest(name, SettingNames());
  throw Failure(kExitUsage,
                "unknown setting " + Quoted(name) +
                    (close.empty() ? std::string("; `printer-settings set --help` lists them")
                                   : "; did you mean " + Joined(close) + "?"));
}

// ---- Applying values --------------------------------------------------------

struct Assignment {
  // Has to point into the table behind Settings(), since Position computes an index from it.
  const Setting* setting;
  Value value;
};

// Apply and AddPaper fill this by position, so the order of the members matters. AddPaper leaves
// setting null, so its outcomes must not be handed to Report, which dereferences it.
struct Outcome {
  const Setting* setting;
  Value requested;
  // The value read back after setting, or in an import the one found in place when nothing was
  // set. AddPaper puts the paper's id into its number.
  Value stored;
  bool ok = true;
  bool unchanged = false;  // import: it already had the value
  std::vector<std::string> notes;
  std::string reason;  // why it was not stored
};

// The index of a setting in the table, by pointer subtraction: the fourth entry gives 3. It is
// defined only for pointers into that table, not for a copy of a Setting.
std::size_t Position(const Setting* s) { return static_cast<std::size_t>(s - Settings().data()); }

// Table order: settings that others depend on come first.
void Order(std::vector<Assignment>& list) {
  // A stable sort, so assignments with the same position keep the order in which they were given.
  std::stable_sort(list.begin(), list.end(), [](const Assignment& a, const Assignment& b) {
    return Position(a.setting) < Position(b.setting);
  });
}

// Finds the value this run is about to give a setting. Null means the list leaves that setting
// alone, and callers then turn to the printer's own value. The pointer leads into list and is good
// only while list is unchanged.
const Assignment* Pending(const std::vector<Assignment>& list, std::string_view name) {
  for (const auto& a : list) {
    if (name == a.setting->name) return &a;
  }
  return nullptr;
}

// Every check before anything is set: a value that does not suit the others
// is a usage error and nothing changes.
void CheckAll(Session& session, const std::vector<Assignment>& list) {
  // A check sees the new value of a setting that is in the list and the printer's current value of
  // one that is not. Two values that suit each other only together can therefore be set in one
  // command. FindSetting is dereferenced untested, so a check may ask only for names that are in
  // the table.
  InEffect inEffect = [&](std::string_view name) {
    if (const Assignment* a = Pending(list, name)) return a->value;
    return session.Get(*FindSetting(name));
  };
  for (const auto& a : list) {
    if (a.setting->check == nullptr) continue;
    // The check returns a reason or nothing. The first reason ends the command, which is harmless
    // for the printer because no setter has run yet.
    if (auto why = a.setting->check(a.value, inEffect)) {
      throw Failure(kExitUsage, std::string(a.setting->name) + ": " + *why);
    }
  }
}

// Sets each value in table order and reads it back. In import mode a value
// already in place is left alone and a failing check is reported as not
// taken instead of ending the command.
std::vector<Outcome> Apply(Session& session, std::vector<Assignment> list, bool import) {
  // The list is a copy, so sorting does not touch the caller's. The outcomes come out in table
  // order too, whatever the order on the command line.
  Order(list);
  // An import skips this pass and checks each value in the loop below, so that one unsuitable
  // value does not keep the others from being set.
  if (!import) CheckAll(session, list);
  std::vector<Outcome> outcomes;
  for (const auto& a : list) {
    const Setting& s = *a.setting;
    Outcome o{&s, a.value, {}, true, false, {}, {}};
    if (import) {
      o.stored = session.Get(s);
      // Compared with Expected and not with the raw value, so a requested number beyond the clamp
      // range counts as in place when the printer already holds its clamped form.
      if (Same(s, o.stored, Expected(s, a.value))) {
        o.unchanged = true;
        outcomes.push_back(std::move(o));
        continue;
      }
      if (s.check != nullptr) {
        // Unlike CheckAll, this looks only at the printer. The list is sorted, so the settings
        // this one depends on have already been set and read as they now are.
        InEffect now = [&](std::string_view name) { return session.Get(*FindSetting(name)); };
        if (auto why = s.check(a.value, now)) {
          o.ok = false;
          o.reason = *why;
          outcomes.push_back(std::move(o));
          continue;
        }
      }
    }
    // What setting this one may change beside it.
    std::vector<std::pair<const SideEffect*, Value>> before;
    // The old values have to be read before the setter runs, or there would be nothing to compare
    // with afterwards. An affected setting that is in the list itself is passed over, since its
    // own assignment decides its value and gets its own outcome.
    for (const SideEffect& e : SideEffects()) {
      if (s.name != std::string_view(e.trigger) || Pending(list, e.affected)) continue;
      before.emplace_back(&e, session.Get(*FindSetting(e.affected)));
    }
    // The setter is called without a null test, so read-only settings must be kept out of the
    // list, as Set and Import do. Whether the value took is judged by the read-back below.
    s.set(session.printer(), a.value);
    // A new page size makes the cached catalogue stale; dropping it here lets the Display calls
    // below see the one that goes with the new state.
    if (s.kind == Kind::Paper) session.ForgetPapers();
    o.stored = session.Get(s);
    const Value expected = Expected(s, a.value);
    o.ok = Same(s, o.stored, expected);
    if (!o.ok) {
      o.reason = "the printer kept " +
                 Display(s, o.stored, session.options().showSecrets, session.papers());
    } else if (s.kind == Kind::Integer && s.clamps && expected.number != a.value.number) {
      // The note names the range and not the result: 250 for a setting clamped to 1..100 gives
      // "clamped from 250 to 1..100", while the stored value shows the number kept.
      o.notes.push_back("clamped from " + std::to_string(a.value.number) + " to " +
                        std::to_string(s.clampMin) + ".." + std::to_string(s.clampMax));
    }
    // Compares the values remembered above with what the printer holds now, and adds a note with
    // the effect's reason only for those that differ.
    for (const auto& [effect, old] : before) {
      const Setting& affected = *FindSetting(effect->affected);
      const Value now = session.Get(affected);
      if (Same(affected, old, now)) continue;
      o.notes.push_back(std::string(affected.name) + " changed from " +
                        Display(affected, old, true, session.papers()) + " to " +
                        Display(affected, now, true, session.papers()) + ": " + effect->reason);
    }
    outcomes.push_back(std::move(o));
  }
  return outcomes;
}

// Prints what was stored; returns the exit status.
int Report(Session& session, const std::vector<Outcome>& outcomes, bool quietUnchanged) {
  // Works in two passes: stored values go to standard output first, then the ones not stored to
  // standard error, with the check of the store between them.
  bool failed = false;
  for (const auto& o : outcomes) {
    const Setting& s = *o.setting;
    if (!o.ok) {
      failed = true;
      continue;
    }
    if (o.unchanged && quietUnchanged) continue;
    std::cout << s.name << " = "
              << Display(s, o.stored, session.options().showSecrets, session.papers());
    for (const auto& n : o.notes) std::cout << " (" << n << ")";
    if (o.unchanged) std::cout << " (unchanged)";
    std::cout << "\n";
  }
  if (!failed) return kExitOk;
  try {
    // Tells a failing store from a printer that merely kept something else. If the store has
    // failed, this throws, and a single Failure names all the lost settings in place of a warning
    // for each; the status is then the store's own.
    host::CheckStore();
  } catch (const Failure& f) {
    // Each value is its own commit: those stored before the failure stay.
    std::vector<std::string> lost;
    for (const auto& o : outcomes) {
      if (!o.ok) lost.push_back(o.setting->name);
    }
    throw Failure(f.status(), Joined(lost) + " not stored: " + f.what());
  }
  // Reached when the store itself is in order. The value shown is the requested one, because the
  // reason already says what the printer kept.
  for (const auto& o : outcomes) {
    if (o.ok) continue;
    Warn(std::string(o.setting->name) + ": " +
         Display(*o.setting, o.requested, session.options().showSecrets, session.papers()) +
         " not stored: " + o.reason);
  }
  return kExitNotStored;
}

// ---- Papers -----------------------------------------------------------------

struct Tenths {
  double value = 0;        // as the library takes it with units
  int units = 2;           // 2: tenths of a millimetre; 1: inches
  long long expected = 0;  // tenths of a millimetre stored
};

// Turns a size into what the library is given and what should then be stored. 21 cm becomes value
// 2100 with units 2 and expected 2100; 8.5 in stays 8.5 with units 1, and expected is 8.5 * 254 +
// 0.5 = 2159.5, cut to 2159.
Tenths ToTenths(double size, const std::string& units, const char* what) {
  // The isfinite test is needed for NaN, which is not less than or equal to 0 and would pass the
  // second test.
  if (!std::isfinite(size) || size <= 0) {
    throw Failure(kExitUsage, std::string(what) + ": a size greater than 0 is needed");
  }
  Tenths t;
  if (units == "cm") {
    // Rounded and not cut, since decimal fractions are inexact in binary: 0.29 * 100 is slightly
    // below 29 and would otherwise become 28.
    t.value = std::round(size * 100.0);
  } else if (units == "mm") {
    t.value = std::round(size * 10.0);
  } else if (units == "tenths") {
    t.value = std::round(size);
  } else if (units == "in") {
    // The library converts inches itself, rounding to tenths of a millimetre.
    t.value = size;
    t.units = 1;
  } else {
    throw Failure(kExitUsage,
                  "units: " + Quoted(units) + " is not accepted; accepted: cm, mm, in, tenths");
  }
  // An inch is 254 tenths of a millimetre. Adding 0.5 before the cast rounds a positive number to
  // the nearest whole, which has to agree with the library's own conversion, because AddPaper
  // compares this with the stored size.
  t.expected =
      t.units == 1 ? static_cast<long long>(size * 254.0 + 0.5) : static_cast<long long>(t.value);
  // Tested after rounding, so 0.04 mm, which rounds to 0 tenths, is refused, while 3276.7 mm gives
  // exactly 32767 and passes.
  if (t.expected < 1 || t.expected > 32767) {
    throw Failure(kExitUsage, std::string(what) +
                                  ": out of range; accepted: 0.1 mm to 3276.7 mm (32767 tenths)");
  }
  return t;
}

void CheckPaperName(const std::string& name) {
  // The length is counted in UTF-16 units and not in bytes or characters: a character outside the
  // basic plane takes two, so 16 of them make 32 and are refused. A negative count is refused as
  // well.
  const long long units = Utf16Units(name);
  if (name.empty() || units < 0 || units > 31 || name.find('\\') != std::string::npos) {
    throw Failure(kExitUsage,
                  "paper name " + Quoted(name) +
                      " is not accepted; accepted: 1 to 31 characters without a backslash");
  }
  if (IsBuiltInPaperName(name)) {
    throw Failure(kExitUsage, "paper name " + Quoted(name) + " is a built-in paper's");
  }
  // Papers are chosen by id or by name: a name of digits would read as an id.
  const std::size_t sign = name[0] == '+' || name[0] == '-' ? 1 : 0;
  // A leading sign is skipped, so "42" and "-7" are refused, while "42mm" and a sign alone pass.
  // Reading name[0] above is in range because the empty name was refused first.
  if (name.size() > sign && name.find_first_not_of("0123456789", sign) == std::string::npos) {
    throw Failure(kExitUsage,
                  "paper name " + Quoted(name) +
                      " is not accepted: a name of digits alone would read as a paper id");
  }
  // AddPaper dereferences the same conversion without a test and depends on this check having run.
  if (!host::ToLibrary(name)) {
    throw Failure(kExitUsage,
                  "paper name " + Quoted(name) + " cannot be written in the printer's code page");
  }
}

const host::StoredPaper* FindStored(const host::StoredPapers& stored, const std::string& name) {
  // Names are matched with SamePaperName and not with ==. The result points into stored, so a call
  // on a temporary is good only for a null test within the same expression, as in PapersAdd.
  for (const auto& p : stored.papers) {
    if (SamePaperName(p.name, name)) return &p;
  }
  return nullptr;
}

// Adds or updates a custom paper and checks what the machine then keeps.
Outcome AddPaper(Session& session, const std::string& name, const Tenths& w, const Tenths& h) {
  Outcome o{nullptr, {}, {}, true, false, {}, {}};
  // Dereferenced untested: a name has to pass CheckPaperName before it comes here.
  const std::string library = *host::ToLibrary(name);
  const int id = session.printer().AddCustomPaper(library.c_str(), w.value, h.value, w.units);
  // Dropped whether or not the paper was accepted, so that the next papers() call reads the
  // catalogue again.
  session.ForgetPapers();
  const host::StoredPapers stored = host::ReadStoredPapers(session.name());
  const host::StoredPaper* p = FindStored(stored, name);
  // The tests go from coarse to fine. A negative id is a refusal; then the library must find the
  // name under the same id and the machine must hold an entry; only then, with p known not to be
  // null, are the sizes compared. An entry without a width or height compares unequal and counts
  // as another size.
  if (id < 0) {
    o.ok = false;
    o.reason = "the library refused it";
  } else if (session.printer().QueryCustomPaper(library.c_str()) != id || p == nullptr) {
    o.ok = false;
    o.reason = "it is not in the catalogue";
  } else if (p->width != w.expected || p->height != h.expected) {
    o.ok = false;
    o.reason = "the machine keeps another size";
  }
  // Filled in on failure too, when it may be negative, so callers look at ok first.
  o.stored.number = id;
  return o;
}

// The "selected" member is worked out per paper, so when the selected id is not in the catalogue,
// no element has it true.
json PapersJson(const std::vector<Paper>& papers, long long selected) {
  json list = json::array();
  for (const Paper& p : papers) {
    list.push_back({{"id", p.id},
                    {"name", p.name},
                    {"width-cm", p.widthCm},
                    {"height-cm", p.heightCm},
                    {"kind", p.origin == Paper::Origin::BuiltIn  ? "built-in"
                             : p.origin == Paper::Origin::Custom ? "custom"
                                                                 : "custom-size"},
                    {"selected", p.id == selected}});
  }
  return list;
}

// ---- Files ------------------------------------------------------------------

std::string ReadInput(const std::string& file) {
  std::ostringstream text;
  if (file == "-") {
    text << std::cin.rdbuf();
    return text.str();
  }
  // A directory opens as a stream that reads nothing.
  std::error_code error;
  // With an error code the test does not throw: a missing path gives false here and is reported by
  // the failed open below.
  if (std::filesystem::is_directory(file, error)) {
    throw Failure(kExitFile, file + ": cannot be read (it is a directory)");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Failure(kExitFile, file + ": cannot be read");
  // Copying an empty file inserts nothing and sets the failbit of text, not of in, so an empty
  // file comes back as an empty string.
  text << in.rdbuf();
  if (in.bad()) throw Failure(kExitFile, file + ": cannot be read");
  return text.str();
}

// Where a write to file lands: a symbolic link is followed to its target,
// so that the link stays.
std::filesystem::path Destination(const std::string& file) {
  namespace fs = std::filesystem;
  fs::path target(file);
  std::error_code error;
  // symlink_status looks at the link itself, where status would follow it, so a link whose target
  // does not exist yet is resolved too. The limit of 40 hops ends the loop when links form a
  // circle.
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(target, error)); ++hops) {
    const fs::path link = fs::read_symlink(target, error);
    if (error) throw Failure(kExitFile, file + ": cannot be written");
    // A relative link counts from the directory that holds it: a/link pointing to b.json leads to
    // a/b.json, not to b.json in the working directory.
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  if (fs::is_symlink(fs::symlink_status(target, error))) {
    throw Failure(kExitFile, file + ": cannot be written (too many symbolic links)");
  }
  return target;
}

// Writes text into a file that is there and is no regular file (a device, a
// FIFO): straight into it, since it cannot be replaced.
void WriteInPlace(const std::string& file, const std::filesystem::path& target,
                  const std::string& text) {
  // What reached the device or FIFO before an error cannot be taken back, unlike in the path with
  // a temporary file.
  std::ofstream out(target, std::ios::binary);
  if (out) {
    out << text;
    // The stream buffers, so a failed write may show only when the buffer is written out. Hence
    // the tests after flush and again after close.
    out.flush();
  }
  if (!out) throw Failure(kExitFile, file + ": cannot be written");
  out.close();
  if (!out) throw Failure(kExitFile, file + ": cannot be written");
}

// Writes the whole file or nothing: a regular file, or a missing one, is
// replaced by a temporary file beside it, renamed. Other files are written
// in place, and no entry is ever made in /dev.
void WriteOutput(const std::string& file, const std::string& text, bool ownerOnly) {
  namespace fs = std::filesystem;
  const fs::path target = Destination(file);
  std::error_code error;
  // Asked of the resolved target, so a missing file and a regular one both go on to the temporary
  // file below.
  const fs::file_status status = fs::status(target, error);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    if (fs::is_directory(status))
      throw Failure(kExitFile, file + ": cannot be written (it is a directory)");
    WriteInPlace(file, target, text);
    return;
  }
  // Made absolute and canonical first, so that a relative name used from within /dev, or a path
  // that goes there through a linked directory, is recognised as well.
  const fs::path directory = fs::weakly_canonical(fs::absolute(target, error).parent_path(), error);
  // The slash in the prefix matters: /dev/shm is caught, /devices is not.
  if (directory == "/dev" || directory.string().rfind("/dev/", 0) == 0) {
    throw Failure(kExitFile, file + ": cannot be written (no new file is made in /dev)");
  }
  // Placed in the target's own directory so that the rename stays within one file system. The
  // random suffix keeps two runs that write the same file from sharing a temporary.
  fs::path temporary = target;
  temporary += ".tmp-" + std::to_string(std::random_device{}());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw Failure(kExitFile, file + ": cannot be written");
    // The permissions are narrowed while the file is still empty, before any secret is written
    // into it. The rename carries this mode over, whatever mode the replaced file had.
    if (ownerOnly) {
      fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write,
                      fs::perm_options::replace, error);
    }
    out << text;
    out.flush();
    // Covers a failed write and a failed change of permissions alike. The stream is closed before
    // the removal, since some platforms do not delete an open file.
    if (!out || error) {
      out.close();
      fs::remove(temporary, error);
      throw Failure(kExitFile, file + ": cannot be written");
    }
  }
  // Up to this point the old file is untouched, so each failure above leaves it as it was.
  fs::rename(temporary, target, error);
  if (error) {
    fs::remove(temporary, error);
    throw Failure(kExitFile, file + ": cannot be written");
  }
}

}  // namespace

// ---- Session ------------------------------------------------------------------

Session::Session(const GlobalOptions& options) : options_(options) {
  name_ = options.printer.empty() ? host::DefaultPrinter() : options.printer;
  if (name_.empty()) {
    throw Failure(kExitNoPrinter, "the machine has no default printer; name one with --printer");
  }
  // Empty when the name has no form in the printer's code page. The short-circuit on !library
  // below then keeps library-> from being reached, and the name is reported like one that does not
  // open.
  const auto library = host::ToLibrary(name_);
  printer_ = std::make_unique<CPrinterSettings>(library ? library->c_str() : "");
  if (!library || printer_->SetPrinterName(library->c_str()) != 0) {
    const auto printers = host::Printers();
    const auto close = Closest(name_, printers);
    std::string message = "printer " + Quoted(name_) + " cannot be opened";
    // A printer that is listed but does not open keeps the message "cannot be opened". One that is
    // not listed is "not found", with close names, or else the whole list, as a hint.
    if (std::find(printers.begin(), printers.end(), name_) == printers.end()) {
      message = "printer " + Quoted(name_) + " not found";
      if (!close.empty())
        message += "; did you mean " + Joined(close) + "?";
      else if (!printers.empty())
        message += "; printers: " + Joined(printers);
    }
    // Comes before the throw so that a failing store is reported as such and not as a wrong
    // printer name.
    host::CheckStore();
    throw Failure(kExitNoPrinter, message);
  }
}

Session::~Session() = default;

// Built on the first call and reused until ForgetPapers. The reference is to the member itself, so
// do not hold it across ForgetPapers and a later call, which assigns a new catalogue to it.
const std::vector<Paper>& Session::papers() {
  if (!papersRead_) {
    papers_ = BuildCatalogue(*printer_, name_);
    papersRead_ = true;
  }
  return papers_;
}

// Asks the printer each time and caches nothing, which the read-back in Apply depends on.
Value Session::Get(const Setting& s) { return s.get(*printer_); }

// ---- Commands -----------------------------------------------------------------

int Printers(const GlobalOptions& options) {
  // Opens no Session, so the list can be shown on a machine that has no default printer; no line
  // is then marked.
  const auto printers = host::Printers();
  const std::string fallback = host::DefaultPrinter();
  if (options.json) {
    PrintJson({{"printers", printers}, {"default", fallback}});
    return kExitOk;
  }
  for (const auto& p : printers) std::cout << (p == fallback ? "* " : "  ") << p << "\n";
  return kExitOk;
}

int Show(const GlobalOptions& options) {
  Session session(options);
  if (options.json) {
    json groups = json::object();
    // Each group walks the whole table, so the groups set the outer order and the table the order
    // within each one. A setting whose group id matches no group would not appear.
    for (const Group& g : Groups()) {
      json settings = json::object();
      for (const Setting& s : Settings()) {
        if (s.group != std::string_view(g.id)) continue;
        settings[s.name] = ToJson(s, session.Get(s), options.showSecrets, session.papers());
      }
      groups[g.id] = settings;
    }
    PrintJson({{"printer", session.name()}, {"settings", groups}});
    return kExitOk;
  }
  std::size_t width = 0;
  // Measured over the whole table, so that the values line up across groups. With a longest name
  // of 14, a name of 9 is followed by 14 + 2 - 9 = 7 spaces.
  for (const Setting& s : Settings()) width = std::max(width, std::string_view(s.name).size());
  std::cout << "Printer: " << session.name() << "\n";
  for (const Group& g : Groups()) {
    std::cout << "\n" << g.title << "\n";
    for (const Setting& s : Settings()) {
      if (s.group != std::string_view(g.id)) continue;
      const std::string value = Display(s, session.Get(s), options.showSecrets, session.papers());
      std::cout << "  " << s.name << std::string(width + 2 - std::string_view(s.name).size(), ' ')
                << value << "\n";
    }
  }
  return kExitOk;
}

int Get(const GlobalOptions& options, const std::vector<std::string>& names) {
  std::vector<const Setting*> wanted;
  // All names are resolved before the Session is opened, so a misspelt one is reported without
  // touching a printer.
  for (const auto& n : names) wanted.push_back(&SettingOrFail(n));
  Session session(options);
  if (options.json) {
    json out = json::object();
    for (const Setting* s : wanted) {
      out[s->name] = ToJson(*s, session.Get(*s), options.showSecrets, session.papers());
    }
    PrintJson(out);
    return kExitOk;
  }
  for (const Setting* s : wanted) {
    const std::string value = Display(*s, session.Get(*s), options.showSecrets, session.papers());
    // A single value is printed bare, so a script can use it as it stands; JSON output keeps the
    // name even for one.
    if (wanted.size() == 1)
      std::cout << value << "\n";
    else
      std::cout << s->name << "=" << value << "\n";
  }
  return kExitOk;
}

int Set(const GlobalOptions& options, const std::vector<std::string>& assignments) {
  // A NAME=VALUE argument after the first pass. The text stays unparsed until a Session is open,
  // because ParseValue is given the printer's papers.
  struct Given {
    const Setting* setting;
    std::string text;
    bool fromInput;
  };
  std::vector<Given> given;
  int fromInput = 0;
  for (const auto& a : assignments) {
    const auto equals = a.find('=');
    // Split at the first equals sign: "a=b=c" sets a to "b=c", and "a=" gives an empty text. An
    // argument that starts with the sign has no name and is refused.
    if (equals == std::string::npos || equals == 0) {
      throw Failure(kExitUsage, Quoted(a) + " is no NAME=VALUE");
    }
    const Setting& s = SettingOrFail(a.substr(0, equals));
    if (s.set == nullptr) throw Failure(kExitUsage, std::string(s.name) + " is read only");
    for (const auto& g : given) {
      // Both pointers lead into the settings table, so equal addresses mean the same setting.
      if (g.setting == &s) throw Failure(kExitUsage, std::string(s.name) + " is given twice");
    }
    const std::string value = a.substr(equals + 1);
    given.push_back({&s, value, value == "-"});
    if (value == "-") ++fromInput;
  }
  // Decided before the printer is opened or a prompt appears, since several "-" values would
  // compete for the same input.
  if (fromInput > 1) throw Failure(kExitUsage, "only one value can be read from standard input");

  Session session(options);
  std::vector<Assignment> list;
  for (auto& g : given) {
    if (g.fromInput) {
      // Asked for only once the Session is open, so a wrong printer name is reported before anyone
      // types a secret.
      auto line = host::ReadSecretLine(std::string(g.setting->name) + ": ");
      if (!line)
        throw Failure(kExitUsage, std::string(g.setting->name) + ": nothing on standard input");
      g.text = *line;
    }
    // Every text is parsed before Apply starts, so one that cannot be read leaves the printer
    // unchanged.
    list.push_back({g.setting, ParseValue(*g.setting, g.text, session.papers())});
  }
  return Report(session, Apply(session, list, false), false);
}

int PapersList(const GlobalOptions& options) {
  Session session(options);
  const long long selected = session.printer().GetPageSize();
  const auto& papers = session.papers();
  if (options.json) {
    PrintJson({{"printer", session.name()}, {"papers", PapersJson(papers, selected)}});
    return kExitOk;
  }
  std::printf("  %5s  %-22s %s\n", "ID", "SIZE", "NAME");
  for (const Paper& p : papers) {
    std::printf("%s %5lld  %-22s %s\n", p.id == selected ? "*" : " ", p.id,
                SizeText(p.widthCm, p.heightCm).c_str(), p.name.c_str());
  }
  // The selected id may belong to no paper in the catalogue, and then no row above has a star;
  // this line says why.
  if (FindPaper(papers, selected) == nullptr) {
    std::printf("(page-size %lld is not in the catalogue)\n", selected);
  }
  return kExitOk;
}

int PapersAdd(const GlobalOptions& options, const std::string& name, const PaperSize& size) {
  // The name and both sizes are checked before the Session is opened, and AddPaper needs the name
  // to have passed.
  CheckPaperName(name);
  const Tenths w = ToTenths(size.width, size.units, "width");
  const Tenths h = ToTenths(size.height, size.units, "height");
  Session session(options);
  // Has to be read before AddPaper, after which the name would be found in either case; it decides
  // between "updated" and "added".
  const bool existed = FindStored(host::ReadStoredPapers(session.name()), name) != nullptr;
  Outcome o = AddPaper(session, name, w, h);
  if (!o.ok) {
    // Throws if the store itself has failed, so the warning below is left for a paper that was
    // refused or kept otherwise.
    host::CheckStore();
    Warn("paper " + Quoted(name) + " not stored: " + o.reason);
    return kExitNotStored;
  }
  const Paper* p = FindPaper(session.papers(), o.stored.number);
  std::cout << (existed ? "updated " : "added ") << Quoted(name) << " as paper " << o.stored.number
            << ": " << (p != nullptr ? SizeText(p->widthCm, p->heightCm) : std::string("?"))
            << "\n";
  return kExitOk;
}

int PapersDelete(const GlobalOptions& options, const std::string& name) {
  Session session(options);
  if (IsBuiltInPaperName(name)) {
    throw Failure(kExitUsage, Quoted(name) + " is a built-in paper and cannot be deleted");
  }
  const auto stored = host::ReadStoredPapers(session.name());
  const host::StoredPaper* p = FindStored(stored, name);
  if (p == nullptr) {
    std::vector<std::string> names;
    for (const auto& s : stored.papers) names.push_back(s.name);
    // The hint is the close names if there are some, else all custom papers, else that the printer
    // has none.
    const auto close = Closest(name, names);
    throw Failure(kExitUsage,
                  "no custom paper is named " + Quoted(name) +
                      (close.empty() ? (names.empty() ? std::string("; the printer has none")
                                                      : "; custom papers: " + Joined(names))
                                     : "; did you mean " + Joined(close) + "?"));
  }
  // Takes the stored spelling and not the typed one, since SamePaperName decides what matches.
  const std::string library = *host::ToLibrary(p->name);
  session.printer().DeleteCustomPaper(library.c_str());
  // Success is judged by looking the name up twice, in the library and in the stored papers; being
  // found in either counts as not deleted.
  if (session.printer().QueryCustomPaper(library.c_str()) >= 0 ||
      FindStored(host::ReadStoredPapers(session.name()), name) != nullptr) {
    host::CheckStore();
    Warn("paper " + Quoted(p->name) + " not deleted: it is still in the catalogue");
    return kExitNotStored;
  }
  std::cout << "deleted " << Quoted(p->name) << "\n";
  return kExitOk;
}

int PapersSelect(const GlobalOptions& options, const std::string& paper) {
  Session session(options);
  const Setting& s = *FindSetting("page-size");
  // Selecting a paper is an ordinary assignment to page-size, so it gets the same check, read-back
  // and notes as the set command.
  return Report(session, Apply(session, {{&s, ParseValue(s, paper, session.papers())}}, false),
                false);
}

int PapersSize(const GlobalOptions& options, const PaperSize& size) {
  // Only the tenths are used here, because the page-width and page-height settings are given whole
  // tenths: 10 cm becomes 1000.
  const long long width = ToTenths(size.width, size.units, "width").expected;
  const long long height = ToTenths(size.height, size.units, "height").expected;
  Session session(options);
  if (FindPaper(session.papers(), kCustomSizeId) == nullptr) {
    throw Failure(
        kExitUsage,
        "the printer has no custom-size paper until a custom paper is added (papers add)");
  }
  // All three go in one list, so a check on the width or height sees the custom-size paper as
  // pending even though the printer still has another one selected.
  std::vector<Assignment> list = {{FindSetting("page-size"), Value{kCustomSizeId, {}}},
                                  {FindSetting("page-width"), Value{width, {}}},
                                  {FindSetting("page-height"), Value{height, {}}}};
  return Report(session, Apply(session, list, false), false);
}

int PageText(const GlobalOptions& options, const std::string& which,
             const std::vector<std::pair<std::string, std::string>>& fields) {
  Session session(options);
  // Picks out the settings of one text by name: with "header" the prefix is "header-", and what
  // follows it is the field name shown or given.
  const std::string prefix = which + "-";
  if (fields.empty()) {
    json out = json::object();
    for (const Setting& s : Settings()) {
      const std::string_view name(s.name);
      if (name.substr(0, prefix.size()) != prefix) continue;
      const Value v = session.Get(s);
      if (options.json)
        out[std::string(name.substr(prefix.size()))] = ToJson(s, v, true, session.papers());
      else
        std::cout << name.substr(prefix.size()) << ": " << Display(s, v, true, session.papers())
                  << "\n";
    }
    if (options.json) PrintJson(out);
    return kExitOk;
  }
  std::vector<Assignment> list;
  for (const auto& [field, text] : fields) {
    const Setting& s = SettingOrFail(prefix + field);
    list.push_back({&s, ParseValue(s, text, session.papers())});
  }
  return Report(session, Apply(session, list, false), false);
}

int Export(const GlobalOptions& options, const std::string& file, bool includeSecrets) {
  Session session(options);
  // A page size whose paper was deleted has no name, and its id may be
  // another paper's elsewhere: the page size is then left out.
  const long long pageSize = session.printer().GetPageSize();
  const bool pageKnown = FindPaper(session.papers(), pageSize) != nullptr;
  if (!pageKnown) {
    Warn("page-size " + std::to_string(pageSize) +
         " is not in the printer's catalogue (its paper was deleted); page-size, page-width and "
         "page-height are left out of the profile");
  }
  json settings = json::object();
  for (const Setting& s : Settings()) {
    // Read-only settings are left out because Import refuses a profile that holds one. Secrets
    // need the explicit choice, and the values kept are then written in clear.
    if (s.set == nullptr || (s.secret && !includeSecrets)) continue;
    const std::string_view name(s.name);
    if (!pageKnown && (name == "page-size" || name == "page-width" || name == "page-height"))
      continue;
    settings[s.name] = ToJson(s, session.Get(s), true, session.papers());
  }
  json papers = json::array();
  const host::StoredPapers stored = host::ReadStoredPapers(session.name());
  for (const auto& p : stored.papers) {
    // Import would reject the whole profile over a paper with a built-in name, so such an entry is
    // not written; neither is one that the catalogue does not list.
    if (IsBuiltInPaperName(p.name) || !FindPaper(session.papers(), p.name)) continue;
    papers.push_back({{"name", p.name},
                      {"width-tenths-mm", p.width.value_or(2200)},
                      {"height-tenths-mm", p.height.value_or(2200)}});
  }
  json profile = {{kProfileKey, kProfileVersion},
                  {"printer", session.name()},
                  {"settings", settings},
                  {"custom-papers", papers}};
  if (stored.hasKey) {
    // An absent width or height is written as 2200, the same number Import assumes for an absent
    // one when it compares, so the two have to change together.
    profile["custom-size"] = {{"width-tenths-mm", stored.customWidth.value_or(2200)},
                              {"height-tenths-mm", stored.customHeight.value_or(2200)}};
  }
  const std::string text = profile.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  if (file.empty() || file == "-") {
    std::cout << text;
  } else {
    // A profile with secrets is written for the owner alone. The notice goes to standard error and
    // only for a real file.
    WriteOutput(file, text, includeSecrets);
    std::cerr << "exported " << settings.size() << " settings of " << Quoted(session.name())
              << " to " << file << (includeSecrets ? " (with secrets)" : "") << "\n";
  }
  return kExitOk;
}

int Import(const GlobalOptions& options, const std::string& file) {
  const std::string text = ReadInput(file);
  json profile;
  try {
    profile = json::parse(text);
  } catch (const json::exception& e) {
    throw Failure(kExitUsage, file + ": not a JSON profile (" + std::string(e.what()) + ")");
  }
  // The contains tests come first on purpose: operator[] on this non-const object would add a
  // missing key instead of failing.
  if (!profile.is_object() || !profile.contains(kProfileKey) ||
      profile[kProfileKey] != kProfileVersion || !profile.contains("settings") ||
      !profile["settings"].is_object()) {
    throw Failure(kExitUsage, file + ": not a printer-settings profile of version " +
                                  std::to_string(kProfileVersion));
  }
  // The custom papers first, then the custom size: a page size may name them.
  struct NewPaper {
    std::string name;
    Tenths width, height;
  };
  std::vector<NewPaper> papers;
  // Requires a JSON integer and then applies the range of ToTenths, so 0 or 40000 ends the import
  // before a printer is opened.
  auto tenths = [&](const json& j, const char* what) {
    if (!j.is_number_integer())
      throw Failure(kExitUsage, file + ": " + what + " is not a whole number");
    return ToTenths(j.get<double>(), "tenths", what);
  };
  if (profile.contains("custom-papers")) {
    const json& list = profile["custom-papers"];
    if (!list.is_array()) throw Failure(kExitUsage, file + ": custom-papers is not a list");
    for (const json& p : list) {
      if (!p.is_object() || !p.contains("name") || !p["name"].is_string() ||
          !p.contains("width-tenths-mm") || !p.contains("height-tenths-mm")) {
        throw Failure(kExitUsage,
                      file + ": a custom paper needs name, width-tenths-mm and height-tenths-mm");
      }
      const std::string name = p["name"].get<std::string>();
      CheckPaperName(name);
      papers.push_back({name, tenths(p["width-tenths-mm"], "width-tenths-mm"),
                        tenths(p["height-tenths-mm"], "height-tenths-mm")});
    }
  }
  std::optional<std::pair<long long, long long>> customSize;
  if (profile.contains("custom-size")) {
    const json& c = profile["custom-size"];
    if (!c.is_object() || !c.contains("width-tenths-mm") || !c.contains("height-tenths-mm")) {
      throw Failure(kExitUsage, file + ": custom-size needs width-tenths-mm and height-tenths-mm");
    }
    // Only the tenths are kept, since the custom size is set through the page width and height and
    // not through AddPaper.
    customSize.emplace(tenths(c["width-tenths-mm"], "width-tenths-mm").expected,
                       tenths(c["height-tenths-mm"], "height-tenths-mm").expected);
  }

  Session session(options);
  // Every value is read before anything changes; a page size that names a
  // paper of the profile is read once that paper is there.
  std::vector<std::pair<const Setting*, json>> papersLater;
  std::vector<Assignment> list;
  for (const auto& [name, value] : profile["settings"].items()) {
    const Setting& s = SettingOrFail(name);
    if (s.set == nullptr) throw Failure(kExitUsage, name + " is read only");
    if (s.kind == Kind::Paper) {
      // Read once the profile's papers are there; only its form is checked now.
      if (!value.is_string() && !value.is_number_integer()) ParseJson(s, value, session.papers());
      // Kept aside as raw JSON, because a name can be resolved only against the catalogue as it
      // stands after the profile's papers were added.
      papersLater.emplace_back(&s, value);
      continue;
    }
    list.push_back({&s, ParseJson(s, value, session.papers())});
  }

  // From here on the printer is being changed, so a value that fails is noted and the rest still
  // goes on, where the steps above end the command.
  std::vector<std::string> failures;
  int changed = 0;
  const host::StoredPapers before = host::ReadStoredPapers(session.name());
  for (const NewPaper& p : papers) {
    // A paper already stored with the same width and height is left alone and counts neither as
    // changed nor as failed, so importing a profile twice does not store it again.
    const host::StoredPaper* had = FindStored(before, p.name);
    if (had != nullptr && had->width == p.width.expected && had->height == p.height.expected)
      continue;
    const Outcome o = AddPaper(session, p.name, p.width, p.height);
    if (o.ok)
      ++changed;
    else
      failures.push_back("custom paper " + Quoted(p.name) + ": not stored: " + o.reason);
  }
  if (customSize) {
    const host::StoredPapers now = host::ReadStoredPapers(session.name());
    if (now.customWidth.value_or(2200) != customSize->first ||
        now.customHeight.value_or(2200) != customSize->second) {
      // Only the custom-size paper takes a size; the profile's page size is
      // chosen again below.
      CPrinterSettings& p = session.printer();
      // The result is compared with the requested id, and width and height are set only if the
      // custom-size paper was really selected.
      if (p.SetPageSize(static_cast<int>(kCustomSizeId)) == kCustomSizeId) {
        p.SetPageWidth(static_cast<int>(customSize->first));
        p.SetPageHeight(static_cast<int>(customSize->second));
      }
      session.ForgetPapers();
      const host::StoredPapers after = host::ReadStoredPapers(session.name());
      // Decided by what is stored afterwards, which also covers the case where the paper could not
      // be selected.
      if (after.customWidth.value_or(2200) == customSize->first &&
          after.customHeight.value_or(2200) == customSize->second) {
        ++changed;
      } else {
        failures.push_back("custom-size: not stored: the printer keeps " +
                           std::to_string(after.customWidth.value_or(2200)) + " x " +
                           std::to_string(after.customHeight.value_or(2200)) +
                           " tenths of a millimetre");
      }
    }
  }
  // The next papers() call then builds the catalogue with the profile's papers in it, which the
  // names below are looked up in.
  session.ForgetPapers();
  for (const auto& [s, value] : papersLater) {
    try {
      // Appended at the end, but Apply sorts the list, so the page size still takes its place from
      // the table.
      list.push_back({s, ParseJson(*s, value, session.papers())});
    } catch (const Failure& f) {
      failures.push_back(std::string(f.what()) + " (did not take)");
    }
  }

  const auto outcomes = Apply(session, list, true);
  for (const auto& o : outcomes) {
    if (!o.ok) {
      failures.push_back(std::string(o.setting->name) + ": " +
                         Display(*o.setting, o.requested, false, session.papers()) +
                         " did not take: " + o.reason);
    } else if (!o.unchanged) {
      // Counts settings on top of the papers and the custom size added above, so the total covers
      // all three.
      ++changed;
    }
  }
  std::cout << "imported into " << Quoted(session.name()) << ": " << changed << " changed, "
            << failures.size() << " did not take\n";
  if (failures.empty()) return kExitOk;
  // If the store has failed, this throws in place of the single warnings; the summary line has
  // been printed by then.
  host::CheckStore();
  for (const auto& f : failures) Warn(f);
  return kExitNotStored;
}

// ---- The machine --------------------------------------------------------------

int MachineInfo(const GlobalOptions& options) {
  const host::MachineInfo info = host::Info();
  if (options.json) {
    PrintJson({{"path", info.path},
               {"printers", info.printers},
               {"default", info.defaultPrinter},
               {"registry-views", info.singleView ? 1 : 2}});
    return kExitOk;
  }
  std::cout << "machine: " << info.path << "\n"
            << "registry views: " << (info.singleView ? 1 : 2) << "\n"
            << "printers:\n";
  for (const auto& p : info.printers) {
    std::cout << (p == info.defaultPrinter ? "  * " : "    ") << p << "\n";
  }
  return kExitOk;
}

int MachineAddPrinter(const GlobalOptions&, const std::string& name, bool noPrivateRecord,
                      bool refuseMerge) {
  // The two flags go into the braces by position, and both are bool, so a swap would compile
  // without a warning.
  host::AddPrinter(name, {noPrivateRecord, refuseMerge});
  std::cout << "added printer " << Quoted(name) << "\n";
  return kExitOk;
}

int MachineRemovePrinter(const GlobalOptions&, const std::string& name) {
  host::RemovePrinter(name);
  std::cout << "removed printer " << Quoted(name) << "\n";
  return kExitOk;
}

int MachineSetDefault(const GlobalOptions&, const std::string& name) {
  host::SetDefaultPrinter(name);
  std::cout << "default printer: " << name << "\n";
  return kExitOk;
}

int MachineViews(const GlobalOptions&, int views) {
  if (views != 1 && views != 2) throw Failure(kExitUsage, "views: accepted: 1 or 2");
  host::SetSingleView(views == 1);
  std::cout << "registry views: " << views << "\n";
  return kExitOk;
}

int MachineLog(const GlobalOptions& options, bool clear) {
  // Clearing prints nothing and does not show the entries it drops.
  if (clear) {
    host::ClearBroadcasts();
    return kExitOk;
  }
  const auto log = host::Broadcasts();
  if (options.json) {
    json list = json::array();
    for (const auto& b : log) list.push_back({{"message", b.message}, {"text", b.text}});
    PrintJson(list);
    return kExitOk;
  }
  for (const auto& b : log) {
    // Message 0x1B is shown by name and others by decimal number; the JSON form above gives the
    // number in each case.
    std::cout << (b.message == 0x1B ? std::string("WM_DEVMODECHANGE")
                                    : "message " + std::to_string(b.message))
              << " " << b.text << "\n";
  }
  return kExitOk;
}

std::string SettingsHelp() {
  // Built from the table without a Session, so the help does not depend on a printer that opens. A
  // null set marks a setting as read only, the same test that Set and Import use.
  std::ostringstream out;
  out << "Settings (printer-settings show lists them with their values):\n";
  for (const Group& g : Groups()) {
    out << "\n" << g.title << ":\n";
    for (const Setting& s : Settings()) {
      if (s.group != std::string_view(g.id)) continue;
      out << "  " << s.name << "\n      " << s.help << "\n      "
          << (s.set == nullptr ? std::string("read only") : Accepted(s, nullptr)) << "\n";
    }
  }
  return out.str();
}

}  // namespace pstool
