// printer-settings: shows and changes the settings of a virtual printer from
// the command line, over the printer-settings library.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "exit_status.h"
#include "host.h"
#include "settings_table.h"

namespace {

using namespace pstool;

constexpr const char* kDescription =
    "Shows and changes the settings of a virtual printer: output format, colour,\n"
    "compression, file names, delivery, PDF options, paper and page header/footer.\n"
    "Every command works on the printer named by --printer, or else on the\n"
    "machine's default printer.";

constexpr const char* kExamples =
    "Examples:\n"
    "  printer-settings show\n"
    "  printer-settings set image-format=tiff color-depth=mono compression=ccitt-g4 \\\n"
    "      resolution=fax-fine image-file-path=/srv/out transfer-to-ftp=true\n"
    "  printer-settings set ftp-password=-          (reads it from standard input)\n"
    "  printer-settings get jpeg-quality ftp-port\n"
    "  printer-settings papers add Label 10 15 --units cm\n"
    "  printer-settings export profile.json && printer-settings --printer Other import "
    "profile.json\n";

struct PageTextOptions {
  std::optional<std::string> text, font, fontSize, leftMargin, edgeMargin;
};

}  // namespace

int main(int argc, char** argv) {
  GlobalOptions options;
  CLI::App app{kDescription, "printer-settings"};
  app.footer(std::string("\n") + kExamples + "\n" + kExitStatusHelp);
  app.require_subcommand(1);
  app.fallthrough();
  // An empty name would quietly mean the default one.
  const CLI::Validator notEmpty(
      [](std::string& value) {
        return value.empty() ? std::string("an empty value is not accepted") : std::string();
      },
      "");
  app.add_option("-p,--printer", options.printer,
                 "the printer to work on (default: the default printer)")
      ->check(notEmpty);
  app.add_option("--machine", options.machine,
                 "the stand-in machine's file (Linux; default: $PRINTER_SETTINGS_MACHINE, else "
                 "$XDG_STATE_HOME/printer-settings/machine.db)")
      ->check(notEmpty);
  app.add_flag("--show-secrets", options.showSecrets, "show the FTP and PDF passwords unmasked");

  std::function<int()> run;

  auto* printers =
      app.add_subcommand("printers", "list the printers of the machine (* marks the default)");
  printers->add_flag("--json", options.json, "as JSON");
  printers->callback([&] { run = [&] { return Printers(options); }; });

  auto* show = app.add_subcommand("show", "show every setting of the printer, grouped");
  show->add_flag("--json", options.json, "as JSON, grouped the same way");
  show->footer(SettingsHelp());
  show->callback([&] { run = [&] { return Show(options); }; });

  std::vector<std::string> names;
  auto* get =
      app.add_subcommand("get", "show settings: the value alone for one, NAME=VALUE for several");
  get->add_option("NAME", names, "setting names")->required();
  get->add_flag("--json", options.json, "as a JSON object");
  get->footer(SettingsHelp());
  get->callback([&] { run = [&] { return Get(options, names); }; });

  std::vector<std::string> assignments;
  auto* set = app.add_subcommand(
      "set",
      "change settings; each is read back and what was stored is shown, with a note\n"
      "when the printer clamped it or the colour/compression rule changed another.\n"
      "NAME=- reads the value from standard input (without echo on a terminal).\n"
      "Values are checked before any is set; they are applied in the order of the\n"
      "table below (color-depth before compression, page-size before page-width)");
  set->add_option("NAME=VALUE", assignments, "settings and their values")->required();
  set->footer(SettingsHelp());
  set->callback([&] { run = [&] { return Set(options, assignments); }; });

  // -- papers --
  auto* papers = app.add_subcommand("papers", "the printer's paper catalogue (default: list)");
  papers->require_subcommand(0, 1);
  papers->callback([&] {
    if (!run) run = [&] { return PapersList(options); };
  });
  auto* papersList = papers->add_subcommand(
      "list", "the papers with ids and sizes in cm; * marks the selected one");
  papersList->add_flag("--json", options.json, "as JSON");
  papersList->callback([&] { run = [&] { return PapersList(options); }; });

  std::string paperName;
  PaperSize paperSize;
  const std::string unitsHelp = "cm (default), mm, in, or tenths (of a millimetre)";
  auto* papersAdd = papers->add_subcommand("add", "add a custom paper, or change the size of one");
  papersAdd->add_option("NAME", paperName, "1 to 31 characters")->required();
  papersAdd->add_option("WIDTH", paperSize.width, "width")->required();
  papersAdd->add_option("HEIGHT", paperSize.height, "height")->required();
  papersAdd->add_option("-u,--units", paperSize.units, unitsHelp);
  papersAdd->callback([&] { run = [&] { return PapersAdd(options, paperName, paperSize); }; });

  auto* papersDelete = papers->add_subcommand("delete", "delete a custom paper");
  papersDelete->add_option("NAME", paperName, "the custom paper")->required();
  papersDelete->callback([&] { run = [&] { return PapersDelete(options, paperName); }; });

  auto* papersSelect = papers->add_subcommand("select", "choose the page size by paper id or name");
  papersSelect->add_option("PAPER", paperName, "id or name from `papers list`")->required();
  papersSelect->callback([&] { run = [&] { return PapersSelect(options, paperName); }; });

  auto* papersSizeCmd = papers->add_subcommand(
      "size", "select the custom-size paper (id 256) and set its width and height");
  papersSizeCmd->add_option("WIDTH", paperSize.width, "width")->required();
  papersSizeCmd->add_option("HEIGHT", paperSize.height, "height")->required();
  papersSizeCmd->add_option("-u,--units", paperSize.units, unitsHelp);
  papersSizeCmd->callback([&] { run = [&] { return PapersSize(options, paperSize); }; });

  // -- header and footer --
  PageTextOptions pageText;
  auto addPageText = [&](const char* which, const char* edge) {
    auto* cmd = app.add_subcommand(which, std::string("show the page ") + which +
                                              ", or change the fields given (the others stay)");
    cmd->add_option("--text", pageText.text, "the text");
    cmd->add_option("--font", pageText.font, "the font name");
    cmd->add_option("--font-size", pageText.fontSize, "the font size");
    cmd->add_option("--left-margin", pageText.leftMargin, "the left margin");
    cmd->add_option(std::string("--") + edge + "-margin", pageText.edgeMargin,
                    std::string("the ") + edge + " margin");
    cmd->add_flag("--json", options.json, "show as JSON");
    cmd->callback([&, which, edge] {
      run = [&, which, edge] {
        std::vector<std::pair<std::string, std::string>> fields;
        if (pageText.text) fields.emplace_back("text", *pageText.text);
        if (pageText.font) fields.emplace_back("font", *pageText.font);
        if (pageText.fontSize) fields.emplace_back("font-size", *pageText.fontSize);
        if (pageText.leftMargin) fields.emplace_back("left-margin", *pageText.leftMargin);
        if (pageText.edgeMargin)
          fields.emplace_back(std::string(edge) + "-margin", *pageText.edgeMargin);
        return PageText(options, which, fields);
      };
    });
  };
  addPageText("header", "top");
  addPageText("footer", "bottom");

  // -- profiles --
  std::string file;
  bool includeSecrets = false;
  auto* exportCmd = app.add_subcommand(
      "export",
      "write every setting of the printer, its custom papers and custom size as a\n"
      "JSON profile (to standard output without FILE); passwords only with\n"
      "--include-secrets, and the file is then readable by its owner only. A page\n"
      "size whose paper was deleted is left out, with page-width and page-height");
  exportCmd->add_option("FILE", file, "the profile file");
  exportCmd->add_flag("--include-secrets", includeSecrets, "include the FTP and PDF passwords");
  exportCmd->callback([&] { run = [&] { return Export(options, file, includeSecrets); }; });

  auto* importCmd = app.add_subcommand(
      "import",
      "apply a profile: custom papers, then every setting; each is read back and\n"
      "those that did not take are listed (the whole profile is checked first)");
  importCmd->add_option("FILE", file, "the profile file, - for standard input")->required();
  importCmd->callback([&] { run = [&] { return Import(options, file); }; });

  // -- the stand-in machine --
  auto* machine =
      app.add_subcommand("machine",
                         "manage the stand-in machine (Linux): its printers and registry views\n"
                         "(default: show it)");
  machine->require_subcommand(0, 1);
  machine->add_flag("--json", options.json, "as JSON");
  machine->callback([&] {
    if (!run) run = [&] { return MachineInfo(options); };
  });
  std::string printerName;
  auto* addPrinter = machine->add_subcommand("add-printer", "add a virtual printer");
  addPrinter->add_option("NAME", printerName, "its name")->required();
  bool noPrivateRecord = false;
  bool refuseMerge = false;
  addPrinter->add_flag(
      "--no-private-record", noPrivateRecord,
      "its driver keeps no private settings record (those settings cannot be stored)");
  addPrinter->add_flag("--refuse-merge", refuseMerge,
                       "its driver refuses every changed DEVMODE (no DEVMODE setting is stored)");
  addPrinter->callback([&] {
    run = [&] { return MachineAddPrinter(options, printerName, noPrivateRecord, refuseMerge); };
  });
  auto* removePrinter = machine->add_subcommand("remove-printer", "remove a printer");
  removePrinter->add_option("NAME", printerName, "its name")->required();
  removePrinter->callback(
      [&] { run = [&] { return MachineRemovePrinter(options, printerName); }; });
  auto* setDefault = machine->add_subcommand("default-printer", "make a printer the default");
  setDefault->add_option("NAME", printerName, "its name")->required();
  setDefault->callback([&] { run = [&] { return MachineSetDefault(options, printerName); }; });
  int views = 0;
  auto* viewsCmd = machine->add_subcommand(
      "views", "give the local machine's Software branch 1 registry view or 2 (32- and 64-bit)");
  viewsCmd->add_option("N", views, "1 or 2")->required();
  viewsCmd->callback([&] { run = [&] { return MachineViews(options, views); }; });
  bool clearLog = false;
  auto* log = machine->add_subcommand("log", "the broadcast messages the machine has seen");
  log->add_flag("--clear", clearLog, "forget them");
  log->add_flag("--json", options.json, "as JSON");
  log->callback([&] { run = [&] { return MachineLog(options, clearLog); }; });

  std::vector<std::string> args;
  for (int i = argc - 1; i >= 1; --i) args.push_back(host::FromArgument(argv[i]));
  int status = [&] {
    try {
      app.parse(args);
    } catch (const CLI::CallForHelp& e) {
      return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
      return app.exit(e);
    } catch (const CLI::ParseError& e) {
      std::string message = e.what();
      // A mistyped command is left over rather than taken for a command.
      const auto rest = app.remaining();
      if (app.get_subcommands().empty() && rest.empty() &&
          dynamic_cast<const CLI::RequiredError*>(&e)) {
        message =
            "a command is needed: printers, show, get, set, papers, header, footer, export, "
            "import or machine";
      } else if (app.get_subcommands().empty() && !rest.empty()) {
        std::vector<std::string> commands;
        for (const CLI::App* c : app.get_subcommands([](const CLI::App*) { return true; }))
          commands.push_back(c->get_name());
        const auto close = Closest(rest.front(), commands);
        message = "unknown command '" + rest.front() + "'" +
                  (close.empty() ? std::string() : "; did you mean " + close.front() + "?");
      }
      std::replace(message.begin(), message.end(), '\n', ' ');
      std::cerr << "printer-settings: " << message << " (see printer-settings --help)\n";
      return static_cast<int>(kExitUsage);
    }

    try {
      host::Open(options.machine);
      return run ? run() : static_cast<int>(kExitUsage);
    } catch (const Failure& f) {
      std::cerr << "printer-settings: " << f.what() << "\n";
      return static_cast<int>(f.status());
    } catch (const std::exception& e) {
      std::cerr << "printer-settings: internal error: " << e.what() << "\n";
      return static_cast<int>(kExitInternal);
    }
  }();

  // Output that did not reach standard output (a full disk, a closed pipe)
  // is a failure, not a success.
  std::cout.flush();
  const bool written = std::cout.good() && std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (!written && status == kExitOk) {
    std::cerr << "printer-settings: standard output cannot be written\n";
    status = exportCmd->parsed() ? kExitFile : kExitInternal;
  }
  return status;
}
