// The printer-settings tool as a user and a script meet it: each case runs
// the built tool, as a separate process, on a temporary machine file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "printer_settings_c.h"
#include "tool_fixture.h"

namespace pstool::test {
namespace {

// One value for every setting the table has, unlike the printer's default,
// as given, as shown, and as a profile holds it.
struct RowCase {
  // The name as set and get take it and as show --json keys it.
  // EveryRowRoundTripsThroughSetGetAndShow checks these names against the tool's own list, so a
  // new setting needs a row here or an entry in kReadOnly.
  const char* name;
  const char* value;
  // What set prints after "name = " and what get prints by itself. It differs from value where the
  // tool rewrites the input: yes becomes true, custom-size becomes 256 (custom size), and the two
  // passwords become asterisks.
  const char* shown;
  // The type counts as well as the value, because nlohmann's comparison treats the string "600"
  // and the number 600 as different. Enumerations and papers are therefore strings here, switches
  // are booleans and quantities are numbers.
  json inProfile;
};

// SetEveryRow applies these from top to bottom, one process each, so the order matters. page-size
// comes before page-width and page-height because a width is refused unless the custom-size paper
// is selected, and color-depth comes before compression because the depth limits which
// compressions are accepted. Widths and heights are hundredths of a centimetre, so 2500 is 25 cm.
const RowCase kRows[] = {
    {"orientation", "landscape", "landscape", "landscape"},
    {"resolution", "600", "600", "600"},
    {"page-size", "custom-size", "256 (custom size)", "custom-size"},
    {"page-width", "2500", "2500", 2500},
    {"page-height", "3000", "3000", 3000},
    {"color-depth", "256-grays", "256-grays", "256-grays"},
    {"compression", "packbits", "packbits", "packbits"},
    {"dither", "ordered", "ordered", "ordered"},
    {"dither-color-threshold", "high", "high", "high"},
    {"image-format", "pdf", "pdf", "pdf"},
    {"image-file-path", "/srv/printed", "/srv/printed", "/srv/printed"},
    {"image-file-name", "report", "report", "report"},
    {"overwrite-existing-file", "true", "true", true},
    {"save-mode", "ask", "ask", "ask"},
    {"page-mode", "one-file", "one-file", "one-file"},
    {"segmentation", "on", "on", "on"},
    {"fill-order", "lsb-first", "lsb-first", "lsb-first"},
    {"tiff-jpeg-quality", "50", "50", 50},
    {"jpeg-quality", "90", "90", 90},
    {"jpeg-progressive", "yes", "true", true},
    {"print-max-page", "12", "12", 12},
    {"text-code-mode", "3", "3", 3},
    {"auto-open", "on", "true", true},
    {"run-notify-app", "true", "true", true},
    {"notify-app-path", "/usr/bin/notify-send", "/usr/bin/notify-send", "/usr/bin/notify-send"},
    {"redirect-to-printer", "true", "true", true},
    {"redirect-printer-name", "Office Laser", "Office Laser", "Office Laser"},
    {"redirect-offset-x", "-3", "-3", -3},
    {"redirect-offset-y", "40", "40", 40},
    {"transfer-to-ftp", "1", "true", true},
    {"ftp-host-name", "ftp.example.org", "ftp.example.org", "ftp.example.org"},
    {"ftp-port", "2121", "2121", 2121},
    {"ftp-user-name", "scanner", "scanner", "scanner"},
    {"ftp-password", "s3cr3t", "********", "s3cr3t"},
    {"ftp-directory", "/incoming/faxes", "/incoming/faxes", "/incoming/faxes"},
    {"pdf-version", "7", "7", 7},
    {"pdf-image-quality", "60", "60", 60},
    {"embed-fonts", "subset", "subset", "subset"},
    {"pdf-needs-password", "true", "true", true},
    {"pdf-open-password", "opensesame", "********", "opensesame"},
    {"force-fax-resolution", "true", "true", true},
    {"simulate-printer-paper", "true", "true", true},
    {"header-text", "Quarterly report", "Quarterly report", "Quarterly report"},
    {"header-font", "Arial", "Arial", "Arial"},
    {"header-font-size", "12", "12", 12},
    {"header-left-margin", "10", "10", 10},
    {"header-top-margin", "5", "5", 5},
    {"footer-text", "Page footer", "Page footer", "Page footer"},
    {"footer-font", "Courier", "Courier", "Courier"},
    {"footer-font-size", "-1", "-1", -1},
    {"footer-left-margin", "7", "7", 7},
    {"footer-bottom-margin", "8", "8", 8},
    {"force-excel-page", "true", "true", true},
};
// These are listed by show but cannot be given to set, so they have no RowCase. They are counted
// as covered separately, and their values are checked at the end of the round trip.
const char* const kReadOnly[] = {"print-quality", "y-resolution"};

// A custom paper gives the printer its custom-size paper.
void SetEveryRow(const std::string& printer,
                 const std::function<std::string(const std::vector<std::string>&)>& ok) {
  // This has to run before the loop: a fresh printer lists no custom size, and the page-size row
  // selects exactly that paper.
  ok({"--printer", printer, "papers", "add", "Label", "10", "15"});
  for (const RowCase& c : kRows) {
    // Each row is a process of its own, so later rows work on what earlier ones stored. Just the
    // first output line is compared, for example "jpeg-progressive = true" for the input yes,
    // which leaves set free to print further lines.
    const std::string out = ok({"--printer", printer, "set", std::string(c.name) + "=" + c.value});
    EXPECT_EQ(out.substr(0, out.find('\n')), std::string(c.name) + " = " + c.shown) << c.name;
  }
}

// Reads the fresh printer first, to check the case table against it, then sets each row and reads
// the results back through separate processes. A value that lived only in the process that set it
// would therefore fail.
TEST_F(ToolTest, EveryRowRoundTripsThroughSetGetAndShow) {
  // The cases cover the table: a row without a case fails here.
  const json shown = json::parse(Ok({"show", "--json"}));
  // show --json nests the settings in groups, as in settings.output.jpeg-quality, so the names are
  // gathered across the groups before they are compared.
  std::set<std::string> names;
  for (const auto& [group, settings] : shown["settings"].items()) {
    for (const auto& [name, value] : settings.items()) names.insert(name);
  }
  std::set<std::string> covered(std::begin(kReadOnly), std::end(kReadOnly));
  for (const RowCase& c : kRows) covered.insert(c.name);
  // Equality works in both directions: it also fails for a case whose setting show no longer
  // lists.
  EXPECT_EQ(names, covered);
  // Every case changes its setting.
  for (const RowCase& c : kRows) {
    for (const auto& [group, settings] : shown["settings"].items()) {
      // Numeric rows are left out of this comparison, so a number added to kRows has to be picked
      // unlike the default by hand, as 90 is for jpeg-quality, whose default is 75.
      if (settings.contains(c.name) && !c.inProfile.is_number()) {
        EXPECT_NE(settings[c.name], c.inProfile) << c.name << " is that by default";
      }
    }
  }

  // SetEveryRow is a free function and cannot call the fixture's Ok itself. The lambda also hides
  // Ok's second argument, the standard input, which these calls do not use.
  SetEveryRow("Virtual Printer", [&](const auto& args) { return Ok(args); });

  // Read back by later processes: get, get --show-secrets, show and show --json.
  const json after = json::parse(Ok({"show", "--json", "--show-secrets"}));
  const std::string table = Ok({"show"});
  for (const RowCase& c : kRows) {
    // With one name get prints the bare value. With several it prints name=value lines, as the
    // last check of this test expects.
    EXPECT_EQ(Ok({"get", c.name}), std::string(c.shown) + "\n") << c.name;
    // --show-secrets is needed because inProfile holds the passwords in clear. The element is
    // copied out of the temporary document, and a name missing from it would come back as null and
    // fail the comparison.
    const json value = json::parse(Ok({"get", c.name, "--json", "--show-secrets"}))[c.name];
    EXPECT_EQ(value, c.inProfile) << c.name;
    // A case does not know its setting's group, so each group is searched, and the flag turns a
    // setting found in none of them into a failure.
    bool found = false;
    for (const auto& [group, settings] : after["settings"].items()) {
      // after is const, and nlohmann's const operator[] must not be given a key that is absent, so
      // contains has to come first.
      if (settings.contains(c.name)) {
        EXPECT_EQ(settings[c.name], c.inProfile) << c.name;
        found = true;
      }
    }
    EXPECT_TRUE(found) << c.name;
    // The space after the name keeps a longer name from matching: "header-font " is not found in a
    // line for header-font-size.
    EXPECT_NE(table.find(std::string(c.name) + " "), std::string::npos) << c.name;
  }
  // Both read-only settings are expected to read 600 once the resolution row has stored 600.
  EXPECT_EQ(Ok({"get", "print-quality", "y-resolution"}), "print-quality=600\ny-resolution=600\n");
}

// The schema comes from the library linked into this test, while the tool's list comes from its
// output, so the two sides are gathered independently.
TEST_F(ToolTest, EverySettingOfTheLibraryShowsInTheTool) {
  // The tool's settings are the library's: a setting the schema lists but
  // the tool does not show (or the reverse) fails here.
  std::set<std::string> schema;
  for (unsigned i = 0; i < ps_schema_count(); ++i) schema.insert(ps_schema_entry(i)->name);
  const json table = json::parse(Ok({"show", "--json"}));
  std::set<std::string> shown;
  for (const auto& [group, settings] : table["settings"].items()) {
    for (const auto& [name, value] : settings.items()) shown.insert(name);
  }
  EXPECT_EQ(shown, schema);
  // Each is asked for by name, and the help of set lists it.
  std::vector<std::string> get = {"get", "--json"};
  get.insert(get.end(), schema.begin(), schema.end());
  std::set<std::string> got;
  const json values = json::parse(Ok(get));
  // The JSON form of get carries a printer-settings-get member beside the values. It marks the
  // format and is no setting, so it is skipped before the sets are compared.
  for (const auto& [name, value] : values.items())
    if (name != "printer-settings-get") got.insert(name);
  EXPECT_EQ(got, schema);
  const std::string help = Ok({"set", "--help"});
  // The name must stand alone on a line indented by two spaces. A mention inside a sentence, or
  // header-font inside header-font-size, does not count.
  for (const std::string& name : schema)
    EXPECT_NE(help.find("\n  " + name + "\n"), std::string::npos) << name;
}

TEST_F(ToolTest, ValuesAreTakenByNameInAnyCaseOrByNumber) {
  struct Case {
    const char* assignment;
    const char* stored;
  };
  // The cases share one printer and run in order: compression=CCITT-G4 is accepted because
  // color-depth=0 has just made the depth mono. Case is ignored and an underscore may stand for a
  // hyphen, so Fax_Standard becomes fax-standard. A number that has a name is reported by it, as
  // orientation 2 is landscape, while image-format 7 has none and stays 7.
  const Case cases[] = {
      {"orientation=2", "orientation = landscape"},
      {"orientation=PORTRAIT", "orientation = portrait"},
      {"resolution=Fax_Standard", "resolution = fax-standard"},
      {"resolution=2", "resolution = 1200"},
      {"color-depth=0", "color-depth = mono"},
      {"compression=CCITT-G4", "compression = ccitt-g4"},
      {"image-format=7", "image-format = 7"},
      {"dither=-1", "dither = -1"},
      {"jpeg-progressive=off", "jpeg-progressive = false"},
      {"page-size=test page 2s", "page-size = 258 (test page 2s)"},
      {"page-size=259", "page-size = 259 (test page 3s)"},
  };
  for (const Case& c : cases) {
    const std::string out = Ok({"set", c.assignment});
    EXPECT_EQ(out.substr(0, out.find('\n')), c.stored) << c.assignment;
  }
}

TEST_F(ToolTest, ClampsAndTheColourRuleAreReported) {
  struct Case {
    std::vector<std::string> args;
    const char* out;
  };
  // Each case starts from what the one before left. The second stores true-color with jpeg, so
  // setting mono alone in the third forces the compression to ccitt-g3-1d. The fourth then starts
  // from mono and names jpeg first, which works because the depth is applied before the
  // compression. The clamps are 250 to 100 in 1..100 and -5 to 0 in 0..100.
  const Case cases[] = {
      {{"set", "jpeg-quality=250"}, "jpeg-quality = 100 (clamped from 250 to 1..100)\n"},
      {{"set", "pdf-image-quality=-5"}, "pdf-image-quality = 0 (clamped from -5 to 0..100)\n"},
      {{"set", "color-depth=true-color", "compression=jpeg"},
       "color-depth = true-color\ncompression = jpeg\n"},
      {{"set", "color-depth=mono"},
       "color-depth = mono (compression changed from jpeg to ccitt-g3-1d: the colour/compression "
       "rule replaced it)\n"},
      // Given together, the depth goes first whatever the order.
      {{"set", "compression=jpeg", "color-depth=true-color"},
       "color-depth = true-color\ncompression = jpeg\n"},
  };
  // The whole output is compared, so an additional line or a missing clamp note fails as well.
  for (const Case& c : cases) EXPECT_EQ(Ok(c.args), c.out) << Joined(c.args);
}

TEST_F(ToolTest, ExportThenImportIntoAnotherPrinterReproducesEverySetting) {
  SetEveryRow("Virtual Printer", [&](const auto& args) { return Ok(args); });
  // Given in inches, so the profile is also exported from a printer with a paper whose size was
  // converted.
  Ok({"papers", "add", "Envelope", "4.5", "9.5", "--units", "in"});
  Ok({"machine", "add-printer", "Second"});
  const fs::path file = dir_ / "profile.json";
  // Export leaves passwords out unless asked. Without this option Second would not receive them,
  // and the comparisons below would differ.
  Ok({"export", "--include-secrets", file.string()});
  const std::string out = Ok({"--printer", "Second", "import", file.string()});
  // The import summary counts the settings the target printer did not keep, and here that count
  // has to be zero.
  EXPECT_NE(out.find("0 did not take"), std::string::npos) << out;

  json from = Profile("Virtual Printer");
  json to = Profile("Second");
  EXPECT_EQ(from["printer"], "Virtual Printer");
  // The printer's name is the one expected difference, and its value was checked just above. Once
  // it is erased from both, the documents can be compared whole rather than setting by setting.
  from.erase("printer");
  to.erase("printer");
  EXPECT_EQ(to, from);
  // Equal profiles could still be equally wrong, so the imported values are compared with the case
  // table too.
  for (const RowCase& c : kRows) EXPECT_EQ(to["settings"][c.name], c.inProfile) << c.name;
  // Importing again changes nothing.
  EXPECT_NE(
      Ok({"--printer", "Second", "import", file.string()}).find(": 0 changed, 0 did not take"),
      std::string::npos);
}

// A setting keeps one JSON type whatever its value: enumerations and papers
// are strings even for a number without a name or a built-in paper, and an
// import still takes the numbers profiles held before.
TEST_F(ToolTest, ProfilesKeepOneJsonTypePerSetting) {
  // Three kinds of number: image-format 7 has no name and is held as "7", resolution 300 is held
  // as "300", and page-size 258 is held under its paper's name.
  Ok({"set", "image-format=7", "resolution=300", "page-size=258"});
  const json settings = Profile("Virtual Printer")["settings"];
  EXPECT_EQ(settings["image-format"], "7");
  EXPECT_EQ(settings["resolution"], "300");
  EXPECT_EQ(settings["page-size"], "test page 2s");
  const json shown = json::parse(Ok({"get", "image-format", "resolution", "page-size", "--json"}));
  // at() throws for a missing key, so a name that get dropped ends the test instead of passing as
  // some other type.
  for (const char* name : {"image-format", "resolution", "page-size"}) {
    EXPECT_TRUE(shown.at(name).is_string()) << name;
  }

  const fs::path old = dir_ / "old.json";
  // A profile that holds numbers where export now writes strings. The import should read
  // image-format 2 as tiff, page-size 257 as test page 1s and dither 1 as ordered, while
  // jpeg-quality stays the number 40.
  WriteFile(old,
            R"({"printer-settings-profile": 1, "settings": {"image-format": 2, "page-size": 257,)"
            R"( "dither": 1, "jpeg-quality": 40}})");
  Ok({"import", old.string()});
  const json after = Profile("Virtual Printer")["settings"];
  EXPECT_EQ(after["image-format"], "tiff");
  EXPECT_EQ(after["page-size"], "test page 1s");
  EXPECT_EQ(after["dither"], "ordered");
  EXPECT_EQ(after["jpeg-quality"], 40);
  // What export writes, import takes back unchanged.
  const fs::path file = dir_ / "again.json";
  Ok({"export", file.string()});
  EXPECT_NE(Ok({"import", file.string()}).find(": 0 changed, 0 did not take"), std::string::npos);
}

TEST_F(ToolTest, EachErrorHasItsStatusAndOneLineAndChangesNothing) {
  // With --refuse-merge the printer's driver turns changes down, which gives the kNotStored case
  // below a value that is valid and still not stored.
  Ok({"machine", "add-printer", "Stubborn", "--refuse-merge"});
  // Known values that differ from those in the failing commands. If part of a refused command were
  // stored, such as the 10 for jpeg-quality in unknown.json, the 40 set here would change and the
  // profile comparison would show it.
  Ok({"set", "jpeg-quality=40", "ftp-password=old"});
  const fs::path notJson = dir_ / "not.json";
  WriteFile(notJson, "{ this is not json");
  const fs::path unknownRow = dir_ / "unknown.json";
  WriteFile(
      unknownRow,
      R"({"printer-settings-profile": 1, "settings": {"jpeg-quality": 10, "jpeg-qualty": 5}})");
  // A valid ftp-port stands beside the bad orientation, so an import that stored values as it read
  // them would be caught by the change to the port.
  const fs::path badValue = dir_ / "bad.json";
  WriteFile(
      badValue,
      R"({"printer-settings-profile": 1, "settings": {"ftp-port": 10, "orientation": "sideways"}})");

  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  // Each command has to leave the printer as it was, so the cases do not build on one another. The
  // ccitt-g4 case relies on the default depth being true-color, and the page-width case on the
  // selected paper not being the custom size. An ftp-port of 70000 is refused, not clamped as
  // jpeg-quality is, and the long password has 20 characters against a limit of 19.
  const Case cases[] = {
      {{}, kUsage, "a command is needed"},
      {{"frobnicate"}, kUsage, "frobnicate"},
      {{"set", "jpeg-qualty=5"}, kUsage, "did you mean jpeg-quality"},
      {{"get", "ftp-prot"}, kUsage, "did you mean ftp-port"},
      {{"set", "jpeg-quality"}, kUsage, "NAME=VALUE"},
      {{"set", "jpeg-quality=high"}, kUsage, "not a whole number"},
      {{"set", "ftp-port=70000"}, kUsage, "from 0 to 65535"},
      {{"set", "redirect-offset-x=40000"}, kUsage, "from -32768 to 32767"},
      {{"set", "orientation=sideways"}, kUsage, "portrait, landscape"},
      {{"set", "overwrite-existing-file=maybe"}, kUsage, "true or false"},
      {{"set", "ftp-password=12345678901234567890"}, kUsage, "at most 19 UTF-16 units"},
      {{"set", "page-size=9"}, kUsage, "no paper has the id 9"},
      {{"set", "page-width=2000"}, kUsage, "custom-size paper"},
      {{"set", "print-quality=600"}, kUsage, "read only"},
      {{"set", "jpeg-quality=50", "color-depth=mono", "compression=jpeg"},
       kUsage,
       "needs color-depth true-color"},
      {{"set", "compression=ccitt-g4"},
       kUsage,
       "ccitt-g4 needs color-depth mono, and color-depth is true-color"},
      {{"set", "ftp-password=-", "pdf-open-password=-"}, kUsage, "standard input"},
      {{"papers", "add", "Tiny", "0", "5"}, kUsage, "width: '0' is not greater than 0"},
      {{"papers", "add", "Huge", "inf", "5"}, kUsage, "width: 'inf' is not a finite number"},
      {{"papers", "add", "Huge", "1e309", "5"}, kUsage, "width: '1e309' is out of range"},
      {{"papers", "add", "Huge", "5", "-inf"}, kUsage, "size: '-inf' is not a finite number"},
      {{"papers", "add", "Huge", "5", "nan"}, kUsage, "height: 'nan' is not a finite number"},
      {{"papers", "add", "Huge", "5", "5x"}, kUsage, "height: '5x' is not a number"},
      {{"papers", "add", "Huge", "400", "5"}, kUsage, "width: '400' (cm) is out of range"},
      {{"papers", "size", "-inf", "5"}, kUsage, "size: '-inf' is not a finite number"},
      {{"papers", "add", "test page 1s", "5", "5"}, kUsage, "built-in"},
      {{"papers", "add", "A\\B", "5", "5"}, kUsage, "backslash"},
      {{"papers", "add", "999", "5", "5"}, kUsage, "digits alone"},
      {{"papers", "add", "+12", "5", "5"}, kUsage, "digits alone"},
      {{"papers", "add", "Wide", "5", "5", "--units", "furlong"}, kUsage, "cm, mm, in, tenths"},
      {{"papers", "delete", "Nothing"}, kUsage, "no custom paper"},
      {{"papers", "select", "nothing"}, kUsage, "no paper is named"},
      {{"import", notJson.string()}, kUsage, "not a JSON profile"},
      {{"import", unknownRow.string()}, kUsage, "did you mean jpeg-quality"},
      {{"import", badValue.string()}, kUsage, "sideways"},
      {{"--printer", "", "show"}, kUsage, "--printer: an empty value"},
      {{"--machine", "", "set", "jpeg-quality=5"}, kUsage, "--machine: an empty value"},
      {{"--printer", "Nope", "show"}, kNoPrinter, "not found"},
      {{"--printer", "Virtual Printr", "set", "jpeg-quality=5"},
       kNoPrinter,
       "did you mean Virtual Printer"},
      {{"machine", "remove-printer", "Nope"}, kNoPrinter, "not found"},
      {{"--printer", "Stubborn", "set", "jpeg-quality=50"}, kNotStored, "not stored"},
      {{"import", (dir_ / "missing.json").string()}, kFile, "cannot be read"},
      {{"import", dir_.string()}, kFile, "cannot be read"},
      {{"export", (dir_ / "no" / "such" / "dir.json").string()}, kFile, "cannot be written"},
  };
  // Both snapshots are taken after the setup above and before the first failing command.
  const json before = Profile("Virtual Printer");
  const json stubborn = Profile("Stubborn");
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << Joined(c.args) << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << Joined(c.args) << "\n" << r.err;
    // Scripts and users get one line per failure, so a second message or a trailing usage text
    // fails here.
    EXPECT_EQ(Lines(r.err), 1) << Joined(c.args) << "\n" << r.err;
    // Compared after each case and not once at the end, so the failure names the command that
    // changed something.
    EXPECT_EQ(Profile("Virtual Printer"), before) << Joined(c.args);
  }
  // One comparison after the loop is enough, because a single case writes to Stubborn.
  EXPECT_EQ(Profile("Stubborn"), stubborn);
}

// A set's DEVMODE values are one commit: one the printer cannot take, or a
// driver that refuses the merge, stores none of them, nor the registry-kept
// values that come after them.
TEST_F(ToolTest, ASetStoresAllOfItsDevModeValuesOrNone) {
  // Bare has no private driver record, so it can hold orientation and header-text but not
  // ftp-host-name. Stubborn's driver refuses the merge as a whole. These are two ways for the same
  // commit to fail.
  Ok({"machine", "add-printer", "Bare", "--no-private-record"});
  Ok({"machine", "add-printer", "Stubborn", "--refuse-merge"});
  struct Case {
    const char* printer;
    const char* refused;  // the value the printer cannot take, or null
    const char* says;
  };
  const Case cases[] = {
      {"Bare", "ftp-host-name", "nothing of the DEVMODE stored"},
      {"Stubborn", nullptr,
       "the printer's driver refused the settings: nothing of the DEVMODE stored"},
  };
  for (const Case& c : cases) {
    const json before = Profile(c.printer);
    // The three values cover the three outcomes: orientation could be stored on Bare by itself,
    // ftp-host-name needs the private record, and header-text is kept in the registry and comes
    // after the DEVMODE commit. If that commit fails, none of them may remain.
    const Result r = Run({"--printer", c.printer, "set", "orientation=landscape", "ftp-host-name=h",
                          "header-text=late"});
    EXPECT_EQ(r.status, kNotStored) << c.printer << r.err;
    // set prints a line for a value it stored, so standard output has to stay empty here.
    EXPECT_EQ(r.out, "") << c.printer;
    // One line for each of the three values, including those lost only because another was
    // refused.
    EXPECT_EQ(Lines(r.err), 3) << c.printer << r.err;
    EXPECT_NE(r.err.find("orientation: landscape not stored: " + std::string(c.says)),
              std::string::npos)
        << c.printer << r.err;
    // On Bare the value that caused the failure gets its own reason, while orientation is reported
    // as lost along with it.
    if (c.refused != nullptr) {
      EXPECT_NE(r.err.find(std::string(c.refused) +
                           ": h not stored: the printer does not hold this setting"),
                std::string::npos)
          << r.err;
    }
    EXPECT_NE(r.err.find("header-text: late not stored"), std::string::npos) << r.err;
    // The messages alone do not prove that nothing was stored, so the printer's profile is
    // compared with the one taken before the command.
    EXPECT_EQ(Profile(c.printer), before) << c.printer;
  }
}

// export FILE replaces a regular file whole, and writes into a file it
// cannot replace (a device, through a link too); a link to anything else is
// refused and left as it is, with the file it leads to; nothing is made in
// /dev.
// Without the driver's record the printer holds none of its settings: they
// are shown as not held, never as their fallbacks, and get says so.
TEST_F(ToolTest, SettingsThePrinterDoesNotHoldAreShownAsNotHeld) {
  Ok({"machine", "add-printer", "Bare", "--no-private-record"});
  std::istringstream show(Ok({"--printer", "Bare", "show"}));
  int notHeld = 0;
  for (std::string line; std::getline(show, line);) {
    // Three settings known to live in the driver's record. Each must end in "not held", and a
    // fallback value shown in its place fails below. rfind with position 0 is a test for a prefix,
    // and the spaces around the name keep it exact.
    const bool recordKept = line.rfind("  jpeg-quality ", 0) == 0 ||
                            line.rfind("  image-format ", 0) == 0 ||
                            line.rfind("  color-depth ", 0) == 0;
    // "not held" has 8 characters. The length is tested first because size() - 8 would wrap around
    // on a shorter line and make compare throw.
    if (line.size() >= 8 && line.compare(line.size() - 8, 8, "not held") == 0)
      ++notHeld;
    else
      EXPECT_FALSE(recordKept) << line;
    // The orientation does not depend on the private record, so Bare still shows its value.
    if (line.rfind("  orientation ", 0) == 0) {
      EXPECT_NE(line.find("portrait"), std::string::npos);
    }
  }
  // An exact count out of the 55 settings that kRows and kReadOnly name. Adding a setting that is
  // kept in the driver's record means raising this number too.
  EXPECT_EQ(notHeld, 37);
  const json shown = json::parse(Ok({"--printer", "Bare", "show", "--json"}));
  // In JSON a setting that is not held is null. Its key stays, so a script can tell it from a name
  // the tool does not know.
  EXPECT_TRUE(shown["settings"]["output"]["jpeg-quality"].is_null());
  EXPECT_EQ(shown["settings"]["page"]["orientation"], "portrait");

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    const char* says;  // on standard error, or null for nothing
  };
  // Values the printer holds still go to standard output, while the others are gathered in one
  // line on standard error and set the status. So jpeg-quality, orientation and image-format print
  // the orientation and name the other two. The last case separates empty from not held:
  // header-text has no text, yet it is held and the status is kOk.
  const Case cases[] = {
      {{"get", "jpeg-quality"}, kNotHeld, "", "jpeg-quality: the printer 'Bare' does not hold"},
      {{"get", "jpeg-quality", "orientation", "image-format"},
       kNotHeld,
       "orientation=portrait\n",
       "jpeg-quality, image-format: the printer 'Bare' does not hold these settings"},
      {{"get", "--json", "jpeg-quality", "orientation"},
       kNotHeld,
       "{\n  \"printer-settings-get\": 1,\n  \"jpeg-quality\": null,\n  \"orientation\": "
       "\"portrait\"\n}\n",
       "jpeg-quality: the printer 'Bare'"},
      {{"get", "orientation", "header-text"}, kOk, "orientation=portrait\nheader-text=\n", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--printer", "Bare"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Run(args);
    EXPECT_EQ(r.status, c.status) << Joined(args) << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << Joined(args);
    if (c.says == nullptr) {
      EXPECT_EQ(r.err, "") << Joined(args);
    } else {
      EXPECT_NE(r.err.find(c.says), std::string::npos) << Joined(args) << "\n" << r.err;
      EXPECT_EQ(Lines(r.err), 1) << r.err;
    }
  }
  // A printer with the record holds them.
  const Result held = Run({"get", "jpeg-quality", "image-format"});
  // The same kind of request on the default printer, which shows that the status comes from the
  // missing record and not from the settings asked for.
  EXPECT_EQ(held.status, kOk) << held.err;
  EXPECT_EQ(held.err, "");
}

// Each case makes a symbolic link, exports to the link's name and checks that the link is still
// there. The later parts cover a plain file, a FIFO and leftovers.
TEST_F(ToolTest, ExportWritesTheFileNamedOnlyAndKeepsLinksDevicesAndFifos) {
  // The content is a marker: it has to survive the export through the link and is replaced later,
  // when the file itself is named.
  WriteFile(dir_ / "real.json", "old");
  fs::create_directory(dir_ / "folder");
  struct Case {
    const char* name;
    fs::path linkTo;  // the file named is a symbolic link to this
    int status;
    const char* says;  // on failure
  };
  // The name includes that of the test's own folder, which makes a clash with something already in
  // /dev unlikely.
  const fs::path nothingInDev = "/dev/ps-tool-test-" + dir_.filename().string();
  // real.json is a relative target, which resolves against the folder of the link, and the message
  // quotes it as written. /dev/null and /dev/full can both be opened through a link, but on Linux
  // each write to /dev/full fails for lack of space, so that case reaches an error after the
  // opening.
  const Case cases[] = {
      {"to-file.json", "real.json", kFile, "it is a symbolic link to real.json"},
      {"dangling.json", dir_ / "made.json", kFile, "it is a symbolic link to"},
      {"to-null.json", "/dev/null", kOk, nullptr},
      {"to-full.json", "/dev/full", kFile, "(No space left on device)"},
      {"into-dev.json", nothingInDev, kFile, "it is a symbolic link to /dev/"},
      {"to-folder.json", dir_ / "folder", kFile, "it is a symbolic link to"},
  };
  for (const Case& c : cases) {
    const fs::path named = dir_ / c.name;
    fs::create_symlink(c.linkTo, named);
    const Result r = Run({"export", named.string()});
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
    if (c.says != nullptr) {
      EXPECT_NE(r.err.find(named.string() + ": cannot be written"), std::string::npos)
          << c.name << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << r.err;
      EXPECT_EQ(Lines(r.err), 1) << r.err;
    }
    std::error_code notALink;
    // With an error code read_symlink does not throw. If the link was replaced by a file it
    // returns an empty path, which differs from linkTo and fails here.
    EXPECT_EQ(fs::read_symlink(named, notALink), c.linkTo) << c.name << " is no longer the link";
  }
  EXPECT_EQ(ReadFile(dir_ / "real.json"), "old");
  EXPECT_FALSE(fs::exists(dir_ / "made.json"));
  // symlink_status does not follow links, so even a dangling link left in /dev would be noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(nothingInDev)));
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  // An export that put a temporary file into the folder behind the link would leave it non-empty.
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
  // A regular file is replaced.
  EXPECT_EQ(Run({"export", (dir_ / "real.json").string()}).status, kOk);
  EXPECT_EQ(json::parse(ReadFile(dir_ / "real.json")).value("printer", ""), "Virtual Printer");

  // A FIFO is written into, and stays a FIFO; its reader is there first.
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Without O_NONBLOCK this open would wait for a writer that has not been started yet. Without a
  // reader, the tool's own opening of the FIFO for writing could wait in turn.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Run returns after the tool has ended, and the FIFO is read after that. The exported profile
  // therefore has to fit in the pipe's buffer, or the tool would block while writing.
  const Result r = Run({"export", fifo.string()});
  EXPECT_EQ(r.status, kOk) << r.err;
  std::string received;
  char buffer[4096];
  // The writer has gone by now, so read delivers what is buffered and then returns 0, which ends
  // the loop.
  for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
    received.append(buffer, static_cast<std::size_t>(n));
  close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
  // With exceptions turned off, a cut or empty text gives a discarded value that is not an object.
  // The check below then fails and prints what was received.
  const json written = json::parse(received, nullptr, false);
  EXPECT_TRUE(written.is_object() && written.value("printer", "") == "Virtual Printer") << received;
  // Nothing is left beside them.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    // Covers the refused exports as well as the successful ones, since they all named files in
    // this folder.
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

// Output lost on a full device is a failure, whatever the command.
TEST_F(ToolTest, AStandardOutputThatCannotBeWrittenFails) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // For export, standard output is the destination of the profile, so the failure has the status
  // of a file that cannot be written. The other commands report it as 1.
  const Case cases[] = {
      {{"export"}, kFile},
      {{"export", "-", "--include-secrets"}, kFile},
      {{"show", "--json"}, 1},
      {{"show"}, 1},
      {{"get", "jpeg-quality"}, 1},
      {{"papers", "list"}, 1},
      {{"printers"}, 1},
      {{"set", "jpeg-quality=5"}, 1},
      {{"--help"}, 1},
  };
  for (const Case& c : cases) {
    // Called directly for its stdoutTo argument. env_ still has to be passed along so that the
    // tool works on this test's machine file.
    const Result r = RunTool(c.args, env_, {}, "/dev/full");
    EXPECT_EQ(r.status, c.status) << Joined(c.args) << "\n" << r.err;
    EXPECT_NE(r.err.find("standard output cannot be written"), std::string::npos)
        << Joined(c.args) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << Joined(c.args) << "\n" << r.err;
  }
}

// A store that cannot be written ends the command with the settings it lost
// named; each value is its own commit, so those stored before stay.
TEST_F(ToolTest, AStoreThatCannotBeWrittenNamesTheSettingsNotStored) {
  // Gives jpeg-quality a known earlier value, 42. ftp-port keeps its default of 21, and both are
  // what the cases below expect if the write is lost.
  Ok({"set", "jpeg-quality=42"});
  // The log starts empty at each run and the shared-memory index is there
  // already: a limit below one commit's log frames fails it.
  constexpr long long kLimit = 8 * 1024;
  const Result r = RunTool({"set", "jpeg-quality=50", "ftp-port=2121"}, env_, {}, {}, kLimit);
  EXPECT_EQ(r.status, kStore) << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  const auto lost = r.err.find(" not stored: machine ");
  // Has to stop the test: with npos the substr below would take the whole message as the list of
  // names.
  ASSERT_NE(lost, std::string::npos) << r.err;
  const std::string named = r.err.substr(0, lost);
  struct Case {
    const char* name;
    const char* before;
    const char* after;
  };
  const Case cases[] = {{"jpeg-quality", "42", "50"}, {"ftp-port", "21", "2121"}};
  for (const Case& c : cases) {
    // Which of the two commits meets the limit is left open, and the check asks for agreement
    // instead. If the message names just ftp-port, get must return 50 for jpeg-quality and 21 for
    // ftp-port, and the output must announce the first and not the second.
    const bool notStored = named.find(c.name) != std::string::npos;
    EXPECT_EQ(Ok({"get", c.name}), std::string(notStored ? c.before : c.after) + "\n")
        << c.name << r.err;
    EXPECT_EQ(r.out.find(std::string(c.name) + " = " + c.after) != std::string::npos, !notStored)
        << r.out;
  }
}

TEST_F(ToolTest, SecretsAreMaskedLeftOutAndReadFromStandardInput) {
  // A value of - is read from standard input, which is Ok's second argument. The line's newline is
  // not part of the password: get prints hunter2 with a single newline further down.
  EXPECT_EQ(Ok({"set", "ftp-password=-"}, "hunter2\n"), "ftp-password = ********\n");
  Ok({"set", "pdf-open-password=pdfpass"});
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"show"}, {"show", "--json"}, {"get", "ftp-password"}, {"export"}}) {
    const std::string out = Ok(args);
    EXPECT_EQ(out.find("hunter2"), std::string::npos) << Joined(args);
    EXPECT_EQ(out.find("pdfpass"), std::string::npos) << Joined(args);
  }
  const json profile = json::parse(Ok({"export"}));
  // In a profile a secret is left out as a whole, key included, and not written as asterisks the
  // way show and get display it.
  EXPECT_FALSE(profile["settings"].contains("ftp-password"));
  EXPECT_FALSE(profile["settings"].contains("pdf-open-password"));
  EXPECT_EQ(Ok({"get", "ftp-password", "--show-secrets"}), "hunter2\n");
  EXPECT_NE(Ok({"show", "--show-secrets"}).find("hunter2"), std::string::npos);

  const fs::path file = dir_ / "secret.json";
  Ok({"export", "--include-secrets", file.string()});
  EXPECT_EQ(json::parse(ReadFile(file))["settings"]["ftp-password"], "hunter2");
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type. A profile with passwords in it has
  // to be readable and writable by its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ToolTest, PapersAreListedAddedSelectedSizedAndDeleted) {
  const std::string fresh = Ok({"papers", "list"});
  EXPECT_NE(fresh.find("*   257  32.00 x 59.40 cm       test page 1s"), std::string::npos) << fresh;
  // The custom size is not listed until the printer has a custom paper.
  EXPECT_EQ(fresh.find("custom size"), std::string::npos) << fresh;

  struct Add {
    std::vector<std::string> args;
    const char* out;
  };
  // New papers take ids from 300 upwards, and each size is reported in centimetres: 8.5 in x 2.54
  // is 21.59, 1050 tenths of a millimetre are 10.50, and 80 mm are 8.00. The last case finds Label
  // although it is written in lower case, so it updates paper 300 and adds no fifth paper.
  const Add adds[] = {
      {{"papers", "add", "Label", "10", "15"}, "added 'Label' as paper 300: 10.00 x 15.00 cm\n"},
      {{"papers", "add", "Letter", "8.5", "11", "--units", "in"},
       "added 'Letter' as paper 301: 21.59 x 27.94 cm\n"},
      {{"papers", "add", "Card", "1050", "1480", "--units", "tenths"},
       "added 'Card' as paper 302: 10.50 x 14.80 cm\n"},
      {{"papers", "add", "Slip", "80", "200", "--units", "mm"},
       "added 'Slip' as paper 303: 8.00 x 20.00 cm\n"},
      {{"papers", "add", "label", "11", "16"}, "updated 'label' as paper 300: 11.00 x 16.00 cm\n"},
  };
  for (const Add& a : adds) EXPECT_EQ(Ok(a.args), a.out) << Joined(a.args);

  EXPECT_EQ(Ok({"papers", "select", "LETTER"}), "page-size = 301 (Letter)\n");
  // Selecting a paper also sets the page's measures, in hundredths of a centimetre: 21.59 x 27.94
  // cm reads as 2159 and 2794.
  EXPECT_EQ(Ok({"get", "page-width", "page-height"}), "page-width=2159\npage-height=2794\n");
  EXPECT_EQ(Ok({"papers", "size", "25", "30"}),
            "page-size = 256 (custom size)\npage-width = 2500\npage-height = 3000\n");
  const json list = json::parse(Ok({"papers", "list", "--json"}));
  // Three built-in test pages, the four papers added above and the custom size, which comes last
  // with the id 256.
  ASSERT_EQ(list["papers"].size(), 8u);
  EXPECT_EQ(list["papers"].back()["id"], 256);
  EXPECT_EQ(list["papers"].back()["width-cm"], 25.0);
  EXPECT_EQ(list["papers"].back()["selected"], true);

  // The name is matched without regard to case, and the answer gives it as it was stored.
  EXPECT_EQ(Ok({"papers", "delete", "card"}), "deleted 'Card'\n");
  EXPECT_EQ(Ok({"papers", "list"}).find("Card"), std::string::npos);
  // The freed id is given again.
  EXPECT_EQ(Ok({"papers", "add", "Ticket", "5", "5"}),
            "added 'Ticket' as paper 302: 5.00 x 5.00 cm\n");
}

// A paper name never reads as an id, and an id that names no paper any
// more is never exported as one that could select another paper.
TEST_F(ToolTest, PaperIdsAndNamesNeverStandForEachOther) {
  // Names that come close to a number without being one: digits at the end, digits at the start,
  // and a sign alone. Names that are digits alone, such as 999 or +12, are refused when added, as
  // the error cases show.
  for (const char* name : {"A4 999", "12a", "-"}) {
    Ok({"papers", "add", name, "5", "5"});
    const std::string out = Ok({"papers", "select", name});
    EXPECT_NE(out.find(std::string("(") + name + ")"), std::string::npos) << out;
  }
  Ok({"papers", "add", "Label", "10", "15"});
  Ok({"papers", "select", "Label"});
  // The deleted paper is still the selected one, so the printer's page-size now holds an id
  // without a paper.
  Ok({"papers", "delete", "Label"});
  Ok({"machine", "add-printer", "Second"});
  // On Second that id is another paper.
  Ok({"--printer", "Second", "papers", "add", "Other", "7", "7"});
  const std::string secondPage = Ok({"--printer", "Second", "get", "page-size"});

  // Run is used instead of Ok because the warning on standard error is examined too. The export
  // still succeeds, and one line names what it left out.
  const Result r = Run({"export"});
  EXPECT_EQ(r.status, kOk) << r.err;
  EXPECT_NE(r.err.find("page-size"), std::string::npos) << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  const json profile = json::parse(r.out);
  // The width and height go with the paper's id, so the profile carries no part of a page size
  // that can no longer be named.
  for (const char* left : {"page-size", "page-width", "page-height"}) {
    EXPECT_FALSE(profile["settings"].contains(left)) << left;
  }
  const fs::path file = dir_ / "profile.json";
  WriteFile(file, r.out);
  Ok({"--printer", "Second", "import", file.string()});
  // The import brings over the remaining settings and leaves the paper selected on Second alone.
  EXPECT_EQ(Ok({"--printer", "Second", "get", "page-size"}), secondPage);
}

TEST_F(ToolTest, HeaderAndFooterShowAndChangeTheFieldsGiven) {
  EXPECT_EQ(Ok({"header", "--text", "Draft", "--font-size", "14"}),
            "header-text = Draft\nheader-font-size = 14\n");
  EXPECT_EQ(Ok({"header", "--font", "Serif"}), "header-font = Serif\n");
  // Without field options the command lists the whole header. The text and size from the first
  // call are still there after the second changed the font alone.
  EXPECT_EQ(Ok({"header"}),
            "text: Draft\nfont: Serif\nfont-size: 14\nleft-margin: 0\ntop-margin: 0\n");
  EXPECT_EQ(Ok({"footer", "--bottom-margin", "9"}), "footer-bottom-margin = 9\n");
  EXPECT_EQ(json::parse(Ok({"footer", "--json"}))["footer-bottom-margin"], 9);
  // The header has a top margin and the footer a bottom one, and the option of the other command
  // is a usage error.
  EXPECT_EQ(Run({"footer", "--top-margin", "9"}).status, kUsage);
}

// Three threads each start 12 processes one after another on the same machine file. Two of them
// write to First at the same time, one its settings and one its papers, so a commit that overwrote
// the other's work would show in the final values or in the paper count.
TEST_F(ToolTest, TwoProcessesAtOnceKeepEveryCommit) {
  Ok({"machine", "add-printer", "First"});
  Ok({"machine", "add-printer", "Second"});
  constexpr int kRounds = 12;
  auto loop = [&](std::vector<std::string> (*command)(int)) {
    // command is captured by value because it is a parameter of loop, which has returned by the
    // time the thread uses it. A reference to it would dangle.
    return std::thread([&, command] {
      for (int i = 1; i <= kRounds; ++i) EXPECT_EQ(Run(command(i)).status, kOk) << i;
    });
  };
  // The values rise with each round and a round ends before the next begins, so the last one
  // stored has to be kRounds.
  std::thread a = loop([](int i) {
    return std::vector<std::string>{"--printer", "First", "set",
                                    "print-max-page=" + std::to_string(i),
                                    "header-font-size=" + std::to_string(i)};
  });
  std::thread b = loop([](int i) {
    return std::vector<std::string>{"--printer", "Second", "set",
                                    "jpeg-quality=" + std::to_string(i),
                                    "footer-font-size=" + std::to_string(i)};
  });
  // Each round adds a paper with a new name, P1 to P12, so one lost commit leaves the list short.
  std::thread c = loop([](int i) {
    return std::vector<std::string>{"--printer", "First", "papers", "add", "P" + std::to_string(i),
                                    "1",         "1"};
  });
  // The results are read after the three threads have ended. Destroying a thread that was not
  // joined would also end the test program.
  a.join();
  b.join();
  c.join();
  const std::string k = std::to_string(kRounds);
  EXPECT_EQ(Ok({"--printer", "First", "get", "print-max-page", "header-font-size"}),
            "print-max-page=" + k + "\nheader-font-size=" + k + "\n");
  EXPECT_EQ(Ok({"--printer", "Second", "get", "jpeg-quality", "footer-font-size"}),
            "jpeg-quality=" + k + "\nfooter-font-size=" + k + "\n");
  const json papers = json::parse(Ok({"--printer", "First", "papers", "list", "--json"}));
  // Three built-in papers, the 12 added here and the custom size that comes with them: 16 in all.
  EXPECT_EQ(papers["papers"].size(), 3u + kRounds + 1u);
  EXPECT_EQ(Ok({"get", "jpeg-quality"}), "75\n");  // the default printer untouched
}

TEST_F(ToolTest, TheMachineIsCreatedForItsOwnerAtItsDefaultPlace) {
  // An empty optional removes the variable from the child's environment, so the tool has to work
  // out the place itself.
  env_["PRINTER_SETTINGS_MACHINE"] = std::nullopt;
  env_["XDG_STATE_HOME"] = (dir_ / "state").string();
  const fs::path place = dir_ / "state" / "printer-settings" / "machine.db";
  EXPECT_NE(Ok({"machine"}).find("machine: " + place.string()), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(place.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A new machine starts with this one printer, and the star marks it as the default.
  EXPECT_EQ(Ok({"printers"}), "* Virtual Printer\n");

  // Without XDG_STATE_HOME: under the home directory.
  env_["XDG_STATE_HOME"] = std::nullopt;
  EXPECT_NE(Ok({"machine"}).find(dir_.string() + "/.local/state/printer-settings/machine.db"),
            std::string::npos);
  // --machine before the environment.
  env_["PRINTER_SETTINGS_MACHINE"] = (dir_ / "env.db").string();
  EXPECT_NE(Ok({"--machine", (dir_ / "flag.db").string(), "machine"}).find("flag.db"),
            std::string::npos);
  // The option wins outright: the file named by the environment is not even created on the side.
  EXPECT_FALSE(fs::exists(dir_ / "env.db"));
}

// A file named by --machine or PRINTER_SETTINGS_MACHINE is made only in a
// folder that is there: a mistyped path is refused, and nothing is made.
TEST_F(ToolTest, AMachineFileInAFolderThatIsNotThereIsRefused) {
  const fs::path missing = dir_ / "no-such" / "folder";
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> environment;
    const char* names;
  };
  // Covers both ways of naming the file, and the message has to say which one was used. In the
  // third case machine.db stands where a folder would be needed.
  const Case cases[] = {
      {{"--machine", (missing / "x.db").string(), "show"}, std::nullopt, "--machine"},
      {{"show"}, (missing / "x.db").string(), "PRINTER_SETTINGS_MACHINE"},
      {{"--machine", (dir_ / "machine.db" / "x.db").string(), "printers"},
       std::nullopt,
       "--machine"},
  };
  for (const Case& c : cases) {
    // The variable is not cleared again, so it still names the bad path in the third case and in
    // the final run. Both give --machine, which takes precedence.
    if (c.environment) env_["PRINTER_SETTINGS_MACHINE"] = *c.environment;
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, kStore) << Joined(c.args) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("there is no folder"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
  }
  EXPECT_FALSE(fs::exists(dir_ / "no-such"));
  // In a folder that is there, the file is made and the making is noted.
  const Result made = Run({"--machine", (dir_ / "other.db").string(), "printers"});
  EXPECT_EQ(made.status, kOk) << made.err;
  // The note goes to standard error, so it does not mix with the list of printers on standard
  // output.
  EXPECT_NE(made.err.find("created the machine file"), std::string::npos) << made.err;
}

TEST_F(ToolTest, MachineManagesPrintersViewsAndTheLog) {
  Ok({"machine", "add-printer", "Fax Out"});
  // Printer names are compared without regard to case, so this is a second printer of the same
  // name.
  EXPECT_EQ(Run({"machine", "add-printer", "fax out"}).status, kUsage);
  Ok({"machine", "default-printer", "Fax Out"});
  EXPECT_EQ(Ok({"printers"}), "  Virtual Printer\n* Fax Out\n");
  // No --printer is given, so the value goes to the new default. The next line proves it by asking
  // for Fax Out by name.
  EXPECT_EQ(Ok({"set", "jpeg-quality=33"}), "jpeg-quality = 33\n");
  EXPECT_EQ(Ok({"--printer", "Fax Out", "get", "jpeg-quality"}), "33\n");
  EXPECT_NE(Ok({"machine", "log"}).find("WM_DEVMODECHANGE Fax Out"), std::string::npos);
  Ok({"machine", "log", "--clear"});
  EXPECT_EQ(Ok({"machine", "log"}), "");
  Ok({"machine", "views", "1"});
  EXPECT_NE(Ok({"machine"}).find("registry views: 1"), std::string::npos);
  Ok({"machine", "remove-printer", "Fax Out"});
  // Removing the default printer makes the remaining one the default again.
  EXPECT_EQ(Ok({"printers"}), "* Virtual Printer\n");
}

TEST_F(ToolTest, ACorruptOrForeignFileIsRefusedAndLeftUntouched) {
  Ok({"set", "jpeg-quality=42"});
  const std::string machine = ReadFile(machine_);
  // Makes sure there is a real database to damage: byte 68 must exist, and half of the file must
  // still be long enough to contain the header.
  ASSERT_GT(machine.size(), 4096u);
  std::string foreign = machine;
  foreign[68] = 'X';  // the database header's application id
  // The pattern is computed and not random, so a failure can be repeated. It begins 7, 138, 18 and
  // so lacks the text that opens an SQLite file.
  std::string garbage(3000, '\0');
  for (std::size_t i = 0; i < garbage.size(); ++i)
    garbage[i] = static_cast<char>((i * 131 + 7) % 251);
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  const Case cases[] = {
      {"garbage", garbage, "not a machine database"},
      {"empty", "", "not a printer-settings machine"},
      {"foreign", foreign, "not a printer-settings machine"},
      {"truncated", machine.substr(0, machine.size() / 2), "corrupt"},
  };
  for (const Case& c : cases) {
    const fs::path file = dir_ / (std::string(c.name) + ".db");
    WriteFile(file, c.bytes);
    // One command that reads and two that write. The file's bytes are compared after each, so a
    // refused file may not be repaired, converted or filled in.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"show"}, {"set", "jpeg-quality=7"}, {"machine", "add-printer", "X"}}) {
      std::vector<std::string> full = {"--machine", file.string()};
      full.insert(full.end(), args.begin(), args.end());
      const Result r = Run(full);
      EXPECT_EQ(r.status, kStore) << c.name << " " << Joined(args);
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
      EXPECT_EQ(Lines(r.err), 1) << r.err;
      EXPECT_EQ(ReadFile(file), c.bytes) << c.name;
    }
  }
  EXPECT_EQ(Ok({"get", "jpeg-quality"}), "42\n");
}

TEST_F(ToolTest, VersionAndABareCallSayWhatTheToolIs) {
  for (const auto& args : {std::vector<std::string>{"--version"}, {"version"}}) {
    // PS_PROJECT_VERSION is joined to the text by the preprocessor's neighbouring literals, so it
    // has to be defined as a string literal.
    EXPECT_EQ(Ok(args), "printer-settings " PS_PROJECT_VERSION "\n") << Joined(args);
  }
  // The version needs no machine: a foreign file is not even read.
  const fs::path foreign = dir_ / "foreign.db";
  WriteFile(foreign, "not a machine");
  EXPECT_EQ(Ok({"--machine", foreign.string(), "version"}),
            "printer-settings " PS_PROJECT_VERSION "\n");
  EXPECT_EQ(ReadFile(foreign), "not a machine");

  // A call without a command prints the help on standard output and the one-line error on standard
  // error, and it counts as a usage error.
  const Result bare = Run({});
  EXPECT_EQ(bare.status, kUsage);
  EXPECT_NE(bare.out.find("usage: printer-settings"), std::string::npos) << bare.out;
  for (const char* command : {"printers", "show", "get", "set", "papers", "header", "footer",
                              "export", "import", "machine", "version"}) {
    EXPECT_NE(bare.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
  }
  // The hidden commands __complete and __man begin with two underscores and must not appear in the
  // help.
  EXPECT_EQ(bare.out.find("__"), std::string::npos) << bare.out;
  EXPECT_EQ(Lines(bare.err), 1) << bare.err;
}

// The candidates the hidden completion command offers for the last word.
TEST_F(ToolTest, CompletionOffersCommandsOptionsSettingsValuesAndPrinters) {
  Ok({"machine", "add-printer", "Fax Out"});
  const fs::path other = dir_ / "other.db";
  // A second machine with a printer of its own, so that a completion after --machine can be told
  // from one that looks at the default machine.
  Ok({"--machine", other.string(), "machine", "add-printer", "Elsewhere"});
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> offered;
    std::vector<std::string> notOffered;
  };
  // The last word is the one being completed and those before it give the context. print-q is
  // completed for get but not for set, --t offers the header's options and not the footer's, and
  // the printers offered are those of the machine named earlier on the line.
  const Case cases[] = {
      {{""}, {"printers", "set", "machine", "version"}, {"__complete", "__man", "--printer"}},
      {{"se"}, {"set"}, {"show", "get"}},
      {{"set", "color-d"}, {"color-depth="}, {"compression="}},
      {{"set", "color-depth=m"}, {"color-depth=mono"}, {"color-depth=true-color"}},
      {{"set", "overwrite-existing-file="},
       {"overwrite-existing-file=true", "overwrite-existing-file=false"},
       {}},
      {{"set", "print-q"}, {}, {"print-quality="}},  // read only
      {{"get", "print-q"}, {"print-quality"}, {}},
      {{"papers", ""}, {"list", "add", "delete", "select", "size"}, {}},
      {{"papers", "add", "Label", "1", "2", "--units", ""}, {"cm", "mm", "in", "tenths"}, {}},
      {{"--"}, {"--printer", "--machine", "--show-secrets", "--version"}, {}},
      {{"header", "--t"}, {"--text", "--top-margin"}, {"--bottom-margin"}},
      {{"--printer", "Fa"}, {"Fax Out"}, {"Virtual Printer"}},
      {{"-p", ""}, {"Fax Out", "Virtual Printer"}, {}},
      {{"--machine", other.string(), "--printer", ""}, {"Elsewhere"}, {"Fax Out"}},
      {{"machine", "remove-printer", ""}, {"Fax Out"}, {}},
  };
  for (const Case& c : cases) {
    // The -- ends the tool's own options, so words such as --printer or --t reach the completion
    // as text to complete.
    std::vector<std::string> args = {"__complete", "--"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    const std::string out = Ok(args);
    std::set<std::string> offered;
    std::istringstream lines(out);
    // A line may carry more text after a tab, and the candidate is the part before it. Without a
    // tab the whole line is taken.
    for (std::string line; std::getline(lines, line);)
      offered.insert(line.substr(0, line.find('\t')));
    for (const auto& w : c.offered)
      EXPECT_TRUE(offered.count(w)) << Joined(c.words) << "→ " << w << "\n" << out;
    for (const auto& w : c.notOffered)
      EXPECT_FALSE(offered.count(w)) << Joined(c.words) << "→ " << w;
  }
}

TEST_F(ToolTest, TheManualPageHasEveryCommandAndSetting) {
  const std::string page = Ok({"__man"});
  // The title line carries the date, YYYY-MM-DD.
  EXPECT_TRUE(std::regex_search(
      page, std::regex("^\\.TH PRINTER\\\\-SETTINGS 1 \"\\d{4}-\\d{2}-\\d{2}\" ")))
      << page.substr(0, page.find('\n'));
  for (const char* section :
       {".SH \"EXIT STATUS\"", ".SH ENVIRONMENT", ".SH FILES", ".SH \"SEE ALSO\"",
        ".B PRINTER_SETTINGS_MACHINE", ".B XDG_STATE_HOME"}) {
    EXPECT_NE(page.find(section), std::string::npos) << section;
  }
  for (const char* command : {"printers", "show", "get", "set", "papers", "header", "footer",
                              "export", "import", "machine", "version", "help"}) {
    EXPECT_NE(page.find(std::string(".SS \"") + command + "\""), std::string::npos) << command;
  }
  for (const RowCase& r : kRows) {
    std::string name;
    // In the page's source each hyphen of a name is escaped, so jpeg-quality is looked up as
    // jpeg\-quality. The newline in the search below keeps header-font from matching
    // header-font-size.
    for (const char* c = r.name; *c != 0; ++c)
      name += *c == '-' ? std::string("\\-") : std::string(1, *c);
    EXPECT_NE(page.find(".B " + name + "\n"), std::string::npos) << r.name;
  }
}

TEST_F(ToolTest, HelpExplainsCommandsSettingsAndExitStatuses) {
  const std::string help = Ok({"--help"});
  for (const char* word :
       {"printers", "show", "papers", "export", "import", "machine", "Exit status",
        "does not exist or cannot be opened", "was not stored", "cannot be read"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  // The help of set has to name enumeration values and the way to pass a value through standard
  // input, not just the settings.
  const std::string set = Ok({"set", "--help"});
  EXPECT_NE(set.find("ccitt-g4"), std::string::npos);
  EXPECT_NE(set.find("standard input"), std::string::npos);
}

}  // namespace
}  // namespace pstool::test

namespace pstool::test {
namespace {

TEST_F(ToolTest, ResetPutsTheDevModeSettingsBackAndSaysWhenNothingChanged) {
  Ok({"set", "jpeg-quality=20", "orientation=landscape"});
  const std::string done = Ok({"reset"});
  EXPECT_NE(done.find("are the printer's defaults again"), std::string::npos) << done;
  // 75 is jpeg-quality's default, so the 20 stored above is gone.
  EXPECT_EQ(Ok({"get", "jpeg-quality"}), "75\n");
  const std::string again = Ok({"reset"});
  EXPECT_NE(again.find("nothing changed"), std::string::npos) << again;
  EXPECT_EQ(Run({"--printer", "No Such Printer", "reset"}).status, 3);
}

// import --check stores nothing and lists what would change; import --json
// says what changed, and an import that changes nothing stores nothing.
TEST_F(ToolTest, ImportCheckListsTheChangesAndAProfileInPlaceStoresNothing) {
  const fs::path file = dir_ / "profile.json";
  Ok({"export", file.string()});
  Ok({"set", "jpeg-quality=40", "orientation=landscape", "header-text=hi"});
  // The whole machine file is kept, so that a check which wrote anything into it would be noticed
  // byte for byte.
  const std::string before = ReadFile(machine_);

  // The changes come in the table's order, not in the order they were set: orientation is first
  // although jpeg-quality was given first. The header text goes back to nothing, so its line ends
  // after the arrow.
  EXPECT_EQ(Ok({"import", "--check", file.string()}),
            "orientation: landscape -> portrait\n"
            "jpeg-quality: 40 -> 75\n"
            "header-text: hi -> \n"
            "checked against 'Virtual Printer': 3 would change, nothing stored\n");
  const json checked = json::parse(Ok({"import", "--check", "--json", file.string()}));
  EXPECT_EQ(checked["changed"], true);
  EXPECT_EQ(checked["changes"]["jpeg-quality"], json({{"old", 40}, {"new", 75}}));
  EXPECT_EQ(checked["changes"].size(), 3u);
  EXPECT_EQ(ReadFile(machine_), before);

  const json applied = json::parse(Ok({"import", "--json", file.string()}));
  EXPECT_EQ(applied["changed"], true);
  // What --check announced and what the import then did must be the same list.
  EXPECT_EQ(applied["changes"], checked["changes"]);
  EXPECT_EQ(Ok({"get", "jpeg-quality"}), "75\n");

  const std::string inPlace = ReadFile(machine_);
  const json again = json::parse(Ok({"import", "--json", file.string()}));
  EXPECT_EQ(again["changed"], false);
  EXPECT_EQ(again["changes"], json::object());
  // An import that finds each value in place must not write at all, and storing the same values
  // again could already change the file.
  EXPECT_EQ(ReadFile(machine_), inPlace);
}

}  // namespace
}  // namespace pstool::test
