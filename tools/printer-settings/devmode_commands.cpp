// decode and encode: the settings of DEVMODE bytes handed in (a job's
// DEVMODE, a saved one, a registry export), read and changed with no
// machine and no printer.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

#include <CLI/CLI.hpp>

#include "apply_and_report.h"
#include "commands.h"
#include "control_characters.h"
#include "devmode_document.h"
#include "host.h"
#include "messages.h"
#include "printer_settings.h"
#include "values.h"

namespace pstool {
namespace {

using json = nlohmann::ordered_json;

constexpr const char* kNotHeld = "not held";

struct DevModeOptions {
  // A dash stands for standard input. value stays unset without --value, and ParseDevModeInput
  // refuses it for anything but a registry export.
  std::string file = "-";
  std::optional<std::string> value;
};

// The rows of a group that a DEVMODE holds.
std::vector<const Setting*> InGroup(const std::vector<const Setting*>& settings, const Group& g) {
  // Keeps the order of settings; a group without a match gives an empty list, which Decode leaves
  // out.
  std::vector<const Setting*> in;
  for (const Setting* s : settings)
    if (s->group == std::string_view(g.id)) in.push_back(s);
  return in;
}

// Takes a snapshot of the bytes and prints it as JSON or as aligned text. Both forms walk Groups()
// and ask heldHere, so they agree on what is held.
int Decode(const GlobalOptions& options, const DevModeOptions& given) {
  host::WithoutMachine();
  const DevModeInput input = ReadDevMode(given.file, given.value);
  const auto snapshot =
      CPrinterSettingsSnapshot::FromDevMode(input.bytes.data(), input.bytes.size());
  if (!snapshot.IsValid()) throw Failure(kExitInternal, "no memory for a copy of the DEVMODE");
  const bool held = snapshot.HasPrivateRecord();
  const std::vector<Paper> papers = PapersWithoutPrinter();
  const std::vector<const Setting*> settings = DevModeSettings();
  // Settings outside the private record are held in any DEVMODE, the others only when that record
  // is there. Their getter is not called without it, so no default can pass for a stored value.
  const auto heldHere = [&](const Setting& s) { return held || !GroupOf(s).inRecord; };

  if (options.json) {
    json groups = json::object();
    for (const Group& g : Groups()) {
      const auto rows = InGroup(settings, g);
      if (rows.empty()) continue;
      json values = json::object();
      // A setting that is not held gets a default-constructed json, which is null, so its name
      // still appears.
      for (const Setting* s : rows)
        values[s->name] =
            heldHere(*s) ? ToJson(*s, s->view(snapshot), options.showSecrets, papers) : json();
      groups[g.id] = values;
    }
    PrintJson("decode", {{"devmode",
                          {{"source", DevModeSource(given.file, input)},
                           {"bytes", input.bytes.size()},
                           {"private-record", held}}},
                         {"settings", groups}});
    return kExitOk;
  }
  // The longest name over all groups, so that the values line up through the whole listing.
  std::size_t width = 0;
  for (const Setting* s : settings) width = std::max(width, std::string_view(s->name).size());
  // The source can include file and registry names, which may hold control characters.
  std::cout << "DEVMODE: " << Escaped(DevModeSource(given.file, input)) << " ("
            << input.bytes.size() << " bytes; "
            << (held ? "the driver's private record held" : "no private record") << ")\n";
  for (const Group& g : Groups()) {
    const auto rows = InGroup(settings, g);
    if (rows.empty()) continue;
    std::cout << "\n" << g.title << "\n";
    for (const Setting* s : rows) {
      const std::string value = heldHere(*s)
                                    ? Display(*s, s->view(snapshot), options.showSecrets, papers)
                                    : std::string(kNotHeld);
      // The count cannot go below 2, as width is the maximum over these same settings: with a
      // width of 20, a name of 5 characters gets 17 blanks.
      std::cout << "  " << s->name << std::string(width + 2 - std::string_view(s->name).size(), ' ')
                << value << "\n";
    }
  }
  return kExitOk;
}

// A paper of DEVMODE bytes: a built-in paper or the custom-size paper by
// name or id, any other id by its number (the bytes have no catalogue).
Value ParseDevModeValue(const Setting& s, const std::string& text,
                        const std::vector<Paper>& papers) {
  if (s.kind != Kind::Paper) return ParseValue(s, text, papers);
  long long id = 0;
  const char* end = text.data() + text.size();
  // Only text that is a number to its last character counts as an id: 300 does, while 300 (Label)
  // leaves at before end and goes on to the name rules.
  const auto [at, error] = std::from_chars(text.data(), end, id);
  if (error == std::errc() && at == end) {
    if (id < 1 || id > 32767)
      throw Failure(kExitUsage, std::string(s.name) + ": a paper id is a number from 1 to 32767");
    // Not looked up in papers, so an id within the range is taken even when papers does not list
    // it.
    return Value{id, {}};
  }
  // Folds ASCII letters only, so the result does not depend on the locale.
  const std::string lowered = [&] {
    std::string l = text;
    for (char& c : l) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return l;
  }();
  // What passes on to ParseValue is the name of a listed paper, a paper as it is shown, such as
  // 300 (Label), or one of the two custom-size words.
  if (FindPaper(papers, text) == nullptr && !ReadShownPaper(text) && lowered != "custom-size" &&
      lowered != "custom") {
    throw Failure(kExitUsage, std::string(s.name) + ": no paper is named " + Quoted(text) +
                                  "; DEVMODE bytes have no printer, so only the built-in papers "
                                  "and custom-size go by name (a custom paper goes by its id)");
  }
  return ParseValue(s, text, papers);
}

// Each byte takes three characters: two digits and a separator, which is a line feed after every
// sixteenth byte and after the last. 17 bytes give two lines and 51 characters; no bytes give
// empty text.
std::string HexLines(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 3 + bytes.size() / 16 + 1);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The high half comes first: 0xdc gives d, then c.
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
    text += (i % 16 == 15 || i + 1 == bytes.size()) ? '\n' : ' ';
  }
  return text;
}

struct EncodeOptions {
  DevModeOptions input;
  std::vector<std::string> assignments;
  std::string output;
  bool hex = false;
};

// Works in stages so that a refusal comes before any output: split the assignments, read the
// bytes, parse the values, check them against each other, apply them in memory, then write.
// Mistakes that show in the command line alone are reported before the input is read.
int Encode(const EncodeOptions& given) {
  host::WithoutMachine();
  // setting points into the settings table and is compared by address in later stages; value is
  // filled in once the bytes have been read.
  struct Given {
    const Setting* setting;
    std::string text;
    Value value;
  };
  std::vector<Given> list;
  for (const std::string& a : given.assignments) {
    // The first equals sign divides, so a value may contain more of them: name=a=b gives a=b. An
    // empty value is passed on, an empty name is refused.
    const auto equals = a.find('=');
    if (equals == std::string::npos || equals == 0)
      throw Failure(kExitUsage, Quoted(a) + " is no NAME=VALUE");
    const Setting& s = SettingOrFail(a.substr(0, equals));
    // A setting the tool has no row for is kept in the DEVMODE, but the
    // tool sets it by name on a printer only.
    if (s.view == nullptr) {
      throw Failure(kExitUsage, std::string(s.name) +
                                    (s.inRegistry ? " is kept in the registry, not in a DEVMODE"
                                                  : " is set on a printer only, not in DEVMODE "
                                                    "bytes") +
                                    "; set it on a printer with `printer-settings set`");
    }
    if (s.edit == nullptr) throw Failure(kExitUsage, std::string(s.name) + " is read only");
    // A second assignment to the same setting is refused rather than letting the last one win.
    for (const Given& g : list)
      if (g.setting == &s) throw Failure(kExitUsage, std::string(s.name) + " is given twice");
    std::string text = a.substr(equals + 1);
    // A secret's "-" reads its value from standard input, which cannot also
    // carry the bytes.
    if (text == "-" && s.secret && given.input.file == "-") {
      throw Failure(kExitUsage, std::string(s.name) +
                                    "=- reads the value from standard input, which carries the "
                                    "DEVMODE bytes here; give the bytes as a FILE");
    }
    list.push_back({&s, std::move(text), {}});
  }
  // Hex text can go to a terminal, so only raw output is tested. Doing it here avoids reading
  // input or asking for a secret in vain.
  if (!given.hex) RefuseBinaryToTerminal(given.output, "encode");
  const DevModeInput input = ReadDevMode(given.input.file, given.input.value);
  auto edit = CPrinterSettingsEdit::OverDevMode(input.bytes.data(), input.bytes.size());
  if (!edit.IsValid()) throw Failure(kExitInternal, "no memory for a copy of the DEVMODE");
  const std::vector<Paper> papers = PapersWithoutPrinter();

  for (Given& g : list) {
    // Comes before the secret is read, so nobody is prompted for a value that cannot be stored.
    if (GroupOf(*g.setting).inRecord && !edit.HasPrivateRecord()) {
      throw Failure(kExitNotHeld, std::string(g.setting->name) +
                                      ": not held: the DEVMODE holds no private record of the "
                                      "driver, which keeps this setting; nothing written");
    }
    // The dash means standard input only for a secret; for another setting it is an ordinary
    // value.
    if (g.text == "-" && g.setting->secret) {
      auto line = host::ReadSecretLine(std::string(g.setting->name) + ": ");
      if (!line)
        throw Failure(kExitUsage, std::string(g.setting->name) + ": nothing on standard input");
      g.text = *line;
    }
    // The whole list is parsed before the first check runs, so inEffect hands out final values
    // whatever the order of the arguments.
    g.value = ParseDevModeValue(*g.setting, g.text, papers);
  }
  // Each value must suit the others: those given, else what the bytes hold.
  const InEffect inEffect = [&](std::string_view name) {
    // A given value hides the one in the bytes. A name with no row or no getter yields an empty
    // Value.
    for (const Given& g : list)
      if (g.setting->name == name) return g.value;
    const Setting* s = FindSetting(name);
    return s != nullptr && s->view != nullptr ? s->view(edit) : Value{};
  };
  for (const Given& g : list) {
    if (g.setting->check == nullptr) continue;
    if (const auto why = g.setting->check(g.value, inEffect))
      throw Failure(kExitUsage, std::string(g.setting->name) + ": " + *why);
  }
  // In table order, as set applies them: a setting others depend on first.
  for (const Setting& s : Settings()) {
    const auto g =
        std::find_if(list.begin(), list.end(), [&](const Given& x) { return x.setting == &s; });
    if (g == list.end()) continue;
    // This changes the copy in memory only, so a failure further down the table leaves the output
    // untouched.
    s.edit(edit, g->value);
    // Read back so that a value which was not stored as Expected says is reported instead of
    // written.
    const Value got = s.view(edit);
    // Both Display calls pass false where Decode passes showSecrets, which keeps a secret out of
    // the message.
    if (!Same(s, Expected(s, g->value), got)) {
      throw Failure(kExitNotStored, std::string(s.name) + ": " +
                                        Display(s, g->value, false, papers) +
                                        " did not take (the DEVMODE holds " +
                                        Display(s, got, false, papers) + "); nothing written");
    }
  }
  const auto* bytes = static_cast<const std::uint8_t*>(edit.DevMode());
  const std::vector<std::uint8_t> changed(bytes, bytes + edit.DevModeSize());
  const std::string out =
      given.hex ? HexLines(changed) : std::string(changed.begin(), changed.end());
  // Hex text gets the same owner-only access as raw bytes, since it holds the same secrets.
  WriteBytes(given.output, out, true);
  // The report goes to standard error, and only when a file was named, so it cannot mix with the
  // bytes.
  if (!given.output.empty() && given.output != "-") {
    std::cerr << "encoded " << list.size() << (list.size() == 1 ? " setting" : " settings")
              << " into " << given.output << " (" << changed.size() << " bytes"
              << (given.hex ? ", as hex text" : "") << ")\n";
  }
  return kExitOk;
}

// Shared by both commands. The option keeps a reference to input.value, so input has to outlive
// the parsing.
void AddInputOptions(CLI::App& command, DevModeOptions& input) {
  command
      .add_option("--value", input.value,
                  "the value of a registry export to read, by NAME or KEY\\NAME (needed when "
                  "it holds several)")
      ->type_name("NAME");
}

}  // namespace

void SetUpDecode(CLI::App& command, CommandLine& line) {
  command.description(
      "print every setting of DEVMODE bytes as show groups them: a job's DEVMODE\n"
      "as a renderer gets it, one saved with `export --devmode`, or a registry\n"
      "export (.reg) of the per-user DEVMODEs. FILE holds raw bytes, hex text or\n"
      "the .reg export. No printer and no machine are needed: the settings kept\n"
      "in the registry are not in a DEVMODE, and papers show by id (with a name\n"
      "for the built-in papers only). Without the driver's private record its\n"
      "settings show as \"not held\" (null in JSON).");
  command.footer(
      "\nExamples:\n"
      "  printer-settings decode job.devmode\n"
      "  printer-settings decode --value \"My Printer\" customer.reg\n"
      "  printer-settings --show-secrets decode --json saved.hex");
  // Parsing happens after this function returns; the copy held by the callback keeps the options
  // alive until then.
  auto given = std::make_shared<DevModeOptions>();
  command.add_option("FILE", given->file,
                     "the bytes: raw, hex text or a .reg export; - or none: "
                     "standard input");
  AddInputOptions(command, *given);
  command.add_flag("--json", line.options.json, "print the settings as JSON, grouped");
  // Parsing only stores the work in line.run, and Decode starts when that is called. line is
  // captured by reference and must outlive both.
  command.callback(
      [&line, given] { line.run = [&line, given] { return Decode(line.options, *given); }; });
}

void SetUpEncode(CLI::App& command, CommandLine& line) {
  command.description(
      "apply NAME=VALUE settings to DEVMODE bytes (raw, hex text or a .reg export)\n"
      "and write the changed bytes, raw or as hex text, to a file or standard\n"
      "output (never raw to a terminal). Only settings of the DEVMODE; papers go\n"
      "by id (any id), the built-in papers and custom-size by name too. No printer\n"
      "and no machine are needed, and no driver checks the result: apply it to a\n"
      "printer with `import --devmode` to have the driver merge it. A value that\n"
      "is refused, or a setting of the private record in bytes without it (status\n"
      "7), writes nothing. A secret's NAME=- reads its value from standard input\n"
      "(without echo on a terminal), so the bytes then come from a FILE.");
  command.footer(
      "\nExamples:\n"
      "  printer-settings encode saved.devmode image-format=pdf pdf-version=7 -o job.devmode\n"
      "  printer-settings encode --hex - jpeg-quality=90 < in.hex > out.hex");
  auto given = std::make_shared<EncodeOptions>();
  // Positional arguments fill in the order they are added, so FILE has to come before NAME=VALUE
  // here.
  command
      .add_option("FILE", given->input.file,
                  "the bytes to change: raw, hex text or a .reg export; - for standard input")
      ->required();
  // Not required: without assignments Encode still reads and writes the bytes, for example to turn
  // raw bytes into hex text.
  command.add_option("NAME=VALUE", given->assignments, "the settings to change");
  AddInputOptions(command, given->input);
  command.add_option("-o,--output", given->output, "where to write (default: standard output)")
      ->type_name("FILE");
  command.add_flag("--hex", given->hex, "write hex text, 16 bytes a line, instead of raw bytes");
  command.callback([&line, given] { line.run = [&line, given] { return Encode(*given); }; });
}

}  // namespace pstool
