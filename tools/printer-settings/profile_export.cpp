// export: every setting of the printer, its custom papers and custom size as
// a JSON profile.
#include <iostream>
#include <memory>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "devmode_document.h"
#include "file_io.h"
#include "host.h"
#include "messages.h"
#include "papers.h"
#include "printer_settings.h"
#include "profile.h"
#include "values.h"

namespace pstool {
namespace {

using json = nlohmann::ordered_json;

// Collects the settings and papers into one JSON object, writes it, and then warns of what was
// left out. Leaving something out is no failure: the command still returns kExitOk.
int Export(const GlobalOptions& options, const std::string& file, bool includeSecrets) {
  Session session(options);
  session.ReadOnce();
  // A page size whose paper was deleted has no name, and its id may be
  // another paper's elsewhere: the page size is then left out.
  const long long pageSize = session.printer().GetPageSize();
  const bool pageKnown = FindPaper(session.papers(), pageSize) != nullptr;
  if (!pageKnown) {
    Warn("page-size " + std::to_string(pageSize) +
         " is not in the printer's catalogue (its paper was deleted); page-size, page-width and "
         "page-height are left out of the profile");
  }
  // Without the record its settings read as fallbacks, which another printer
  // would take for values.
  const bool hasRecord = session.HasPrivateRecord();
  std::vector<std::string> secretsLeftOut;
  int recordLeftOut = 0;
  json settings = json::object();
  for (const Setting& s : Settings()) {
    if (!s.writable) continue;
    // Tested before the secrets, so a password kept in the missing record is counted here and not
    // named as a secret left out. Settings that cannot be written were passed over above and are
    // not counted.
    if (!hasRecord && GroupOf(s).inRecord) {
      ++recordLeftOut;
      continue;
    }
    // An empty password is left out without a word, since nothing is lost; one that is set is
    // remembered by name for the warning at the end.
    if (s.secret && !includeSecrets) {
      if (!session.Get(s).text.empty()) secretsLeftOut.emplace_back(s.name);
      continue;
    }
    // A string_view, so that the comparisons below look at characters and not at pointers.
    const std::string_view name(s.name);
    if (!pageKnown && (name == "page-size" || name == "page-width" || name == "page-height"))
      continue;
    settings[s.name] = ToJson(s, session.Get(s), true, session.papers());
  }
  json papers = json::array();
  for (const Paper& p : session.papers()) {
    // Built-in papers need no entry, and the custom-size paper gets its own key below.
    if (p.origin != Paper::Origin::Custom) continue;
    papers.push_back(
        {{"name", p.name}, {"width-tenths-mm", p.width}, {"height-tenths-mm", p.height}});
  }
  // The settings are copied into the profile, so their count can still be given after it is
  // written.
  json profile = {{kProfileKey, kProfileVersion},
                  {"printer", session.name()},
                  {"settings", settings},
                  {"custom-papers", papers}};
  // The key is absent when the catalogue has no custom-size paper, so a reader cannot count on
  // finding it.
  if (const Paper* size = FindCustomSize(session.papers())) {
    profile["custom-size"] = {{"width-tenths-mm", size->width}, {"height-tenths-mm", size->height}};
  }
  // With replace, a byte that is not valid UTF-8, as in a printer's name, becomes U+FFFD; by
  // default dump would throw and no profile would be written.
  const std::string text = profile.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  // No file name and "-" both mean standard output. Nothing else is printed there, and the notes
  // go to standard error, so the profile can be piped.
  if (file.empty() || file == "-") {
    std::cout << text;
  } else {
    WriteOutput(file, text, includeSecrets);
    std::cerr << "exported " << settings.size() << " settings of " << Quoted(session.name())
              << " to " << file << (includeSecrets ? " (with secrets)" : "") << "\n";
  }
  // What was left out, once the profile is written.
  if (recordLeftOut > 0) {
    Warn("the printer's DEVMODE holds no private settings record: its " +
         std::to_string(recordLeftOut) +
         " settings (colour, output file, delivery, PDF, fax) are left out of the profile");
  }
  if (!secretsLeftOut.empty()) {
    Warn(Joined(secretsLeftOut) + (secretsLeftOut.size() == 1 ? " is" : " are") +
         " left out of the profile: passwords are exported only with --include-secrets");
  }
  return kExitOk;
}

// export --devmode: the printer's DEVMODE as the driver gives it for the
// user, raw, passwords included (they are bytes of the record).
int ExportDevMode(const GlobalOptions& options, const std::string& file) {
  // Comes before the session, so that a refusal does not open the printer first.
  RefuseBinaryToTerminal(file, "export --devmode");
  Session session(options);
  // The edit serves just to read the DEVMODE; nothing is changed through it here. It has to stay
  // in scope while its bytes are copied and its size is reported.
  const CPrinterSettingsEdit read = session.printer().BeginEdit();
  if (!read.IsValid()) {
    host::CheckStore();
    throw Failure(kExitStore, "the DEVMODE of " + Quoted(session.name()) + " cannot be read");
  }
  const auto* bytes = static_cast<const char*>(read.DevMode());
  // Built from a pointer and a length, because a DEVMODE holds zero bytes that would end a C
  // string early. The last argument is true whatever --include-secrets says, since the passwords
  // are among the bytes.
  WriteBytes(file, std::string(bytes, bytes + read.DevModeSize()), true);
  if (!file.empty() && file != "-") {
    std::cerr << "exported the DEVMODE of " << Quoted(session.name()) << " (" << read.DevModeSize()
              << " bytes) to " << file << "\n";
  }
  return kExitOk;
}

// An empty file name stands for standard output, in both forms of the export.
struct ExportArguments {
  std::string file;
  bool includeSecrets = false;
  bool devMode = false;
};

}  // namespace

void SetUpExport(CLI::App& command, CommandLine& line) {
  command.description(
      "write every setting of the printer, its custom papers and custom size as a\n"
      "JSON profile (to standard output without FILE); passwords only with\n"
      "--include-secrets, and the file is then readable by its owner only (a note\n"
      "says when a password set is left out). A page size whose paper was deleted\n"
      "is left out, with page-width and page-height; so are the settings of the\n"
      "driver's private record when the printer's DEVMODE has none. With --devmode,\n"
      "FILE gets the printer's DEVMODE itself as raw bytes, passwords included\n"
      "(readable by its owner only; never raw to a terminal), for decode, encode\n"
      "and import --devmode");
  // Shared with the stored run, which reads it after parsing, when this function has long
  // returned.
  auto given = std::make_shared<ExportArguments>();
  command.add_option("FILE", given->file,
                     "the profile file; a symbolic link is refused unless it leads to a\n"
                     "device or FIFO");
  command.add_flag("--include-secrets", given->includeSecrets, "include the FTP and PDF passwords");
  command.add_flag("--devmode", given->devMode,
                   "write the printer's DEVMODE as raw bytes instead of a profile");
  command.callback([&line, given] {
    // The profile may go to standard output: losing it is a file failure.
    line.outputLost = kExitFile;
    // The flag --devmode decides which export runs. --include-secrets is not passed on to
    // ExportDevMode, as the raw bytes cannot leave the passwords out.
    line.run = [&line, given] {
      return given->devMode ? ExportDevMode(line.options, given->file)
                            : Export(line.options, given->file, given->includeSecrets);
    };
  });
}

}  // namespace pstool
