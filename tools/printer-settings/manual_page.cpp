// __man: the manual page, printer-settings.1, written from the same text
// as --help: the command line's own definition, the settings table, the
// examples and the exit statuses. The build runs it to make the installed
// page.
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "exit_status.h"
#include "file_io.h"
#include "help_text.h"
#include "settings_table.h"
#include "tool_version.h"
#include "values.h"

namespace pstool {
namespace {

// Text as roff shows it: backslashes and hyphens escaped, no line taken
// for a request.
std::string Roff(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    // A dot or an apostrophe at the start of a line would make roff read the line as a request, so
    // "\&", which prints nothing, goes before it: ".db" becomes "\&.db", while the dot in
    // "machine.db" stays as it is.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    // One escape is chosen for each source character, so the backslash added for a hyphen is not
    // escaped in turn: "--json" becomes "\-\-json".
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
    lineStart = c == '\n';
  }
  return out;
}

// Lines of a help text joined into one paragraph.
std::string Paragraph(const std::string& text) {
  // The newlines go before Roff sees the text, so just its first character counts as a line start;
  // a dot that began a later line now follows a space and needs no guard.
  std::string out = text;
  for (char& c : out) {
    if (c == '\n') c = ' ';
  }
  return Roff(out);
}

// Each line of text after its first (a heading), kept as it is laid out.
std::string Preformatted(const std::string& text) {
  // The text has to end in a newline, because .fi is put right behind it and must start a line.
  // With no newline at all, npos + 1 wraps to 0 and the whole text is kept.
  const std::size_t body = text.find('\n');
  return ".nf\n" + Roff(text.substr(body + 1)) + ".fi\n";
}

// Writes one .TP entry for each option that app itself defines; subcommands get theirs through
// CommandSections. An empty group is how CLI11 hides an option from the help, so such an option is
// left out here too.
void Options(std::ostringstream& out, const CLI::App& app) {
  for (const CLI::Option* o : app.get_options()) {
    // Every command takes --help; the page says so once, for the tool.
    if (o->get_group().empty() || (app.get_parent() != nullptr && o == app.get_help_ptr()))
      continue;
    std::string names;
    // The first name opens bold and a later one closes and reopens it around the comma: -u,--units
    // gives "\fB\-u\fR, \fB\-\-units", and the closing "\fR" follows after both loops.
    auto add = [&](const std::string& name) {
      names += (names.empty() ? "\\fB" : "\\fR, \\fB") + Roff(name);
    };
    if (o->nonpositional()) {
      for (const auto& s : o->get_snames()) add("-" + s);
      for (const auto& l : o->get_lnames()) add("--" + l);
      names += "\\fR";
      // A type size of 0 is a flag, which has no value to name.
      if (o->get_type_size() != 0) names += " \\fI" + Roff(o->get_type_name()) + "\\fR";
    } else {
      names = "\\fI" + Roff(o->get_name(true)) + "\\fR";
    }
    out << ".TP\n" << names << "\n" << Paragraph(o->get_description()) << "\n";
  }
}

// Each command with its options, then its subcommands with theirs.
void CommandSections(std::ostringstream& out, const CLI::App& app, const std::string& path) {
  // Given a filter, CLI11 goes through the subcommands defined; without one it would return just
  // those parsed on this command line.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (sub->get_group().empty()) continue;
    // The path gathers the parents' names: "papers" at the top, then "papers add" one level down.
    const std::string name = path.empty() ? sub->get_name() : path + " " + sub->get_name();
    out << (path.empty() ? ".SS " : ".TP\n.B ") << "\"" << Roff(name) << "\"\n"
        << Paragraph(sub->get_description()) << "\n.RS\n";
    Options(out, *sub);
    out << ".RE\n";
    // Follows .RE, so that a subcommand's entry is not indented with its parent's options.
    CommandSections(out, *sub, name);
  }
}

std::string ManualPage(const CLI::App& root) {
  std::ostringstream out;
  out << ".TH PRINTER\\-SETTINGS 1 \"" << kToolDate << "\" \"" << Roff(VersionLine())
      << "\" \"User Commands\"\n"
      << ".SH NAME\nprinter\\-settings \\- show and change the settings of a virtual printer\n"
      << ".SH SYNOPSIS\n.B printer\\-settings\n"
      << "[\\fB\\-\\-printer\\fR \\fINAME\\fR] [\\fB\\-\\-machine\\fR \\fIFILE\\fR] "
         "[\\fB\\-\\-show\\-secrets\\fR] \\fICOMMAND\\fR [\\fIARGS\\fR]\n"
      << ".SH DESCRIPTION\n"
      << Paragraph(kDescription) << "\n"
      << ".PP\nWithout a command it prints a short usage with the commands and exits with "
         "status 2.\n"
      << ".SH OPTIONS\n";
  Options(out, root);
  out << ".SH COMMANDS\n";
  CommandSections(out, root, "");
  out << ".SH SETTINGS\n";
  for (const Group& g : Groups()) {
    out << ".SS \"" << Roff(g.title) << "\"\n";
    for (const Setting& s : Settings()) {
      // Through string_view the ids compare by their characters, not as pointers.
      if (s.group != std::string_view(g.id)) continue;
      out << ".TP\n.B " << Roff(s.name) << "\n"
          << Paragraph(s.help) << ".\n.br\n"
          << Paragraph(s.writable ? Accepted(s, nullptr) : std::string("read only")) << "\n";
    }
  }
  out << ".SH EXAMPLES\n" << Preformatted(kExamples);
  out << ".SH \"EXIT STATUS\"\n" << Preformatted(kExitStatusHelp);
  out << ".SH ENVIRONMENT\n"
      << ".TP\n.B PRINTER_SETTINGS_MACHINE\n"
      << Paragraph(
             "The stand-in machine's file (Linux) when --machine is not given. A file "
             "named here or by --machine is created only in a folder that exists.")
      << "\n.TP\n.B XDG_STATE_HOME\n"
      << Paragraph(
             "Where the default machine file is kept, in printer-settings/machine.db "
             "below it; when it is not set or not an absolute path, ~/.local/state is used.")
      << "\n.SH FILES\n"
      << ".TP\n.I $XDG_STATE_HOME/printer\\-settings/machine.db\n"
      << Paragraph(
             "The stand-in machine (Linux): its printers, their drivers and DEVMODEs, and "
             "its registry. Created with its folders, readable by its owner only, when first "
             "used, with one printer, 'Virtual Printer', made the default.")
      << "\n.TP\n.I ~/.local/state/printer\\-settings/machine.db\n"
      << Paragraph("The same, when XDG_STATE_HOME is not set.") << "\n.SH \"SEE ALSO\"\n"
      << Paragraph(
             "printer-settings help COMMAND, or printer-settings COMMAND --help, for one "
             "command; the README of the printer-settings project for the library, its C "
             "interface and the JSON shapes the tool writes.")
      << "\n";
  return out.str();
}

}  // namespace

void SetUpManualPage(CLI::App& command, CommandLine& line) {
  // Shared, because the option writes into the string during parsing and run reads it after this
  // function has returned.
  auto file = std::make_shared<std::string>();
  command.add_option("FILE", *file, "where to write it (default: standard output)");
  // The command must already be added to the tool's App, or there is no parent to describe; that
  // App must still exist when run is called.
  const CLI::App* root = command.get_parent();
  command.callback([&line, file, root] {
    line.run = [file, root] {
      const std::string page = ManualPage(*root);
      if (file->empty())
        std::cout << page;
      else
        WriteOutput(*file, page, false);
      return static_cast<int>(kExitOk);
    };
  });
}

}  // namespace pstool
