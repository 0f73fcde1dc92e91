// The tool's help: the help command as git has it, each command's help
// about that command alone.
#include "tool_fixture.h"

namespace pstool::test {
namespace {

using ToolHelp = ToolTest;

TEST_F(ToolHelp, HelpCommandShowsWhatHelpOptionShows) {
  // The empty path stands for the tool itself, comparing "help" with "--help"; the others cover a
  // command, a nested one and help's own help.
  const std::vector<std::string> paths[] = {{}, {"set"}, {"papers"}, {"papers", "add"}, {"help"}};
  for (const auto& path : paths) {
    // The same path is put to both forms: "papers add" becomes "help papers add" and "papers add
    // --help", whose outputs must be equal to the letter.
    std::vector<std::string> command = {"help"}, option = path;
    command.insert(command.end(), path.begin(), path.end());
    option.push_back("--help");
    EXPECT_EQ(Ok(command), Ok(option)) << Joined(command);
  }
  // Without arguments the tool lists its commands. The line end and two spaces before the name tie
  // the match to an entry of that list, not to the word somewhere in a sentence.
  EXPECT_NE(Run({}).out.find("\n  help "), std::string::npos);
}

TEST_F(ToolHelp, HelpNeedsNoMachineAndRefusesAnUnknownCommand) {
  const fs::path foreign = dir_ / "foreign.db";
  // The text is read again after the help has run, so a tool that rewrote or replaced the file it
  // was pointed at would be noticed.
  WriteFile(foreign, "not a machine");
  EXPECT_NE(Ok({"--machine", foreign.string(), "help", "show"}).find("show"), std::string::npos);
  EXPECT_EQ(ReadFile(foreign), "not a machine");

  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // A near miss gets a suggestion, at the top and below a command alike, the latter from among
  // that command's own names: "papers ad" leads to add. The name '__man' must be denied as a
  // command.
  const Case cases[] = {
      {{"help", "shwo"}, "did you mean show?"},
      {{"help", "papers", "ad"}, "did you mean add?"},
      {{"help", "__man"}, "no command '__man'"},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, kUsage) << Joined(c.args);
    // Nothing may reach standard output, so whoever captures the help does not take an error for
    // it.
    EXPECT_EQ(r.out, "") << Joined(c.args);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
  }
}

// The examples and the exit statuses belong to the tool's own help.
TEST_F(ToolHelp, OnlyTheToolsHelpHasTheExamplesAndExitStatuses) {
  EXPECT_NE(Ok({"--help"}).find("Exit status:"), std::string::npos);
  // The command import is not in this list, because the text looked for below is a use of it and
  // could rightly stand among its own examples.
  for (const char* command : {"printers", "show", "set", "papers", "machine", "help"}) {
    const std::string help = Ok({command, "--help"});
    EXPECT_EQ(help.find("Exit status:"), std::string::npos) << command;
    EXPECT_EQ(help.find("import profile.json"), std::string::npos) << command;
  }
}

// Each command's help is about that command: its usage, its options, named
// placeholders, and examples of it.
TEST_F(ToolHelp, EachCommandsHelpHasItsUsageAndExamples) {
  const std::vector<std::string> paths[] = {{"printers"},
                                            {"show"},
                                            {"get"},
                                            {"set"},
                                            {"papers"},
                                            {"papers", "list"},
                                            {"papers", "add"},
                                            {"papers", "delete"},
                                            {"papers", "select"},
                                            {"papers", "size"},
                                            {"header"},
                                            {"footer"},
                                            {"export"},
                                            {"import"},
                                            {"reset"},
                                            {"machine"},
                                            {"machine", "add-printer"},
                                            {"machine", "remove-printer"},
                                            {"machine", "default-printer"},
                                            {"machine", "views"},
                                            {"machine", "log"},
                                            {"version"},
                                            {"help"}};
  for (const auto& path : paths) {
    // Joined leaves one character after the last word, which is cut off so that the name can be
    // followed by anything in the usage line. Each path needs at least one word, as path.back()
    // below has no meaning for an empty one.
    const std::string name = Joined(path).substr(0, Joined(path).size() - 1);
    std::vector<std::string> args = path;
    args.push_back("--help");
    const std::string help = Ok(args);
    EXPECT_NE(help.find("Usage: printer-settings " + name), std::string::npos) << name;
    const auto examples = help.find("\nExamples:\n");
    // This has to stop the test: adding 11 to npos would wrap around to 10, and the loop would
    // read an unrelated part of the help as examples.
    ASSERT_NE(examples, std::string::npos) << name;
    // 11 is the length of the heading with the line ends on both sides of it, so reading starts at
    // the first example.
    std::istringstream lines(help.substr(examples + 11));
    int shown = 0;
    // The section ends at the first blank line or at the end of the help; the count goes up once
    // for each line checked.
    for (std::string line; std::getline(lines, line) && !line.empty(); ++shown) {
      EXPECT_EQ(line.rfind("  printer-settings ", 0), 0u) << name << ": " << line;
      // The last word of the path is enough to tell siblings apart: an example in the help of
      // "papers add" must contain " add".
      EXPECT_NE(line.find(" " + path.back()), std::string::npos) << name << ": " << line;
    }
    // Without this an empty section would pass, since the loop above would have had nothing to
    // check.
    EXPECT_GE(shown, 1) << name;
    // Placeholders name what they take, not the type that holds it.
    std::string placeholders = help;
    // Here TEXT is a fitting name and not a type, so each "--text TEXT", 11 characters long, is
    // taken out of a copy before the search for type names. Every round removes one, so the loop
    // ends.
    for (auto at = placeholders.find("--text TEXT"); at != std::string::npos;
         at = placeholders.find("--text TEXT"))
      placeholders.erase(at, 11);
    // The leading space keeps the end of a longer word, such as PRINT, from counting as INT; it is
    // also why UINT needs an entry of its own. A failure prints the help as it was before the
    // removals.
    for (const char* type : {" TEXT", " FLOAT", " INT", " UINT"})
      EXPECT_EQ(placeholders.find(type), std::string::npos) << name << ": " << type << "\n" << help;
    EXPECT_EQ(help.find("SUBCOMMAND"), std::string::npos) << name;
  }
  const std::string top = Ok({"--help"});
  for (const char* placeholder : {"--printer NAME", "--machine FILE", "COMMAND"})
    EXPECT_NE(top.find(placeholder), std::string::npos) << placeholder;
  // The list of commands gives each one line.
  const auto commands = top.find("\nCommands:\n");
  // The next search starts from this heading, so text ahead of the list cannot satisfy it.
  ASSERT_NE(commands, std::string::npos);
  // The two spaces after the name show that its column ends there, which rules out a longer word
  // beginning with "set".
  EXPECT_NE(top.find("\n  set  ", commands), std::string::npos);
  EXPECT_EQ(top.find("NAME=- reads"), std::string::npos) << "set's description, not its summary";
}

// A command line the parser refuses is told in the tool's words, naming the
// help of the command at hand.
TEST_F(ToolHelp, ParserErrorsSayWhatIsWrongAndWhichHelpExplains) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // The path of the command stands before the colon and again in the hint, so an error in "papers
  // add" leads to "papers add --help". An error at the top level has no such prefix and leads to
  // the tool's own help.
  const Case cases[] = {
      {{"--frob"}, "unknown option --frob (see printer-settings --help)"},
      {{"show", "--frob"}, "show: unknown option --frob (see printer-settings show --help)"},
      {{"printers", "extra"},
       "printers: unexpected argument 'extra' (see printer-settings printers --help)"},
      {{"get"}, "get: NAME is needed (see printer-settings get --help)"},
      {{"machine", "views", "two"},
       "machine views: N: 'two' is not a number (see printer-settings machine views --help)"},
      {{"papers", "add", "Label", "5", "5", "--units"},
       "papers add: --units needs a value (see printer-settings papers add --help)"},
      {{"papers", "ad"}, "papers: unknown command 'ad'; did you mean add?"},
      {{"shwo"}, "unknown command 'shwo'; did you mean show? (see printer-settings --help)"},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, kUsage) << Joined(c.args);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << Joined(c.args) << "\n" << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    // These are phrases from a parser's stock messages. They need a check of their own, because
    // the search for the expected words would still succeed with such a phrase beside them.
    for (const char* raw : {"The following", "is required", "Could not convert", "required TEXT"})
      EXPECT_EQ(r.err.find(raw), std::string::npos) << r.err;
  }
}

// Every --json output is an object that starts with the key naming its
// shape and version, and holds what docs/json.md says it does.
TEST_F(ToolHelp, EveryJsonShapeNamesItselfAndHoldsItsFields) {
  const fs::path profile = dir_ / "profile.json";
  // Exported before the loop, so that both import cases, and the check at the end, have a profile
  // to read.
  WriteFile(profile, Ok({"export"}));
  // The shape is not always the command's name: "header" with an option to store answers as "set",
  // and "papers add" as "paper". The fields are the ones that must be present; others may stand
  // beside them.
  struct Case {
    std::vector<std::string> args;
    const char* shape;
    std::vector<const char*> fields;
  };
  // The order counts, since the cases work on the same machine: the paper Label is added, then
  // selected, then deleted.
  const Case cases[] = {
      {{"printers", "--json"}, "printers", {"printers", "default"}},
      {{"show", "--json"}, "show", {"printer", "settings"}},
      {{"get", "--json", "jpeg-quality", "header-text"}, "get", {"jpeg-quality", "header-text"}},
      {{"papers", "list", "--json"}, "papers", {"printer", "papers"}},
      {{"header", "--json"}, "header", {"header-text", "header-font-size", "header-top-margin"}},
      {{"footer", "--json"}, "footer", {"footer-text", "footer-bottom-margin"}},
      {{"import", "--check", "--json", profile.string()}, "import", {"printer", "changed"}},
      {{"import", "--json", profile.string()}, "import", {"changes", "did-not-take"}},
      {{"machine", "--json"}, "machine", {"path", "printers", "registry-views"}},
      {{"machine", "log", "--json"}, "log", {"messages"}},
      {{"set", "--json", "jpeg-quality=150", "orientation=landscape"},
       "set",
       {"printer", "stored", "notes", "not-stored"}},
      {{"header", "--json", "--font-size", "12"}, "set", {"stored"}},
      {{"papers", "--json"}, "papers", {"papers"}},
      {{"papers", "add", "--json", "Label", "10", "15"},
       "paper",
       {"done", "name", "id", "width-cm"}},
      {{"papers", "select", "--json", "Label"}, "set", {"stored"}},
      {{"papers", "size", "--json", "20", "30"}, "set", {"stored"}},
      {{"papers", "delete", "--json", "Label"}, "paper", {"done", "name", "id"}},
      {{"reset", "--json"}, "reset", {"printer", "changed"}},
  };
  for (const Case& c : cases) {
    // The ordered type keeps the keys as they were written. The library's default object sorts
    // them, and its first key would say nothing about what the tool wrote first.
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(Ok(c.args));
    // The key of the first member can be asked of an object alone; on another JSON type the
    // library throws.
    ASSERT_TRUE(j.is_object()) << Joined(c.args);
    const std::string key = std::string("printer-settings-") + c.shape;
    EXPECT_EQ(j.begin().key(), key) << Joined(c.args);
    // The default 0 makes a missing key fail as an unequal version instead of as an exception.
    EXPECT_EQ(j.value(key, 0), 1) << Joined(c.args);
    for (const char* field : c.fields) EXPECT_TRUE(j.contains(field)) << Joined(c.args) << field;
  }
  const json printers = json::parse(Ok({"printers", "--json"}))["printers"];
  // Checked first because the next line reads element 0, which an empty list does not have.
  ASSERT_EQ(printers.size(), 1u);
  // Comparing whole objects also catches an extra field, and a default written as text instead of
  // a boolean.
  EXPECT_EQ(printers[0], json({{"name", "Virtual Printer"}, {"default", true}}));
  const json set = json::parse(Ok({"set", "--json", "jpeg-quality=150"}));
  // The 150 asked for is above the range of 1 to 100, so the nearest end is stored, and the run
  // still counts as a success. The note beside it keeps the number that was asked for.
  EXPECT_EQ(set["stored"]["jpeg-quality"], 100);
  EXPECT_EQ(set["notes"]["jpeg-quality"][0], "clamped from 150 to 1..100");
  // A known text is stored first; the next call gives no option that stores, so it reads the
  // header back.
  Ok({"header", "--text", "Draft"});
  EXPECT_EQ(json::parse(Ok({"header", "--json"}))["header-text"], "Draft");
  // One setting, one JSON type, in get and show alike.
  const json got = json::parse(Ok({"get", "--json", "jpeg-quality", "image-format"}));
  // In show the settings are nested by group, here "output", while get puts them directly in its
  // object.
  const json shown = json::parse(Ok({"show", "--json"}))["settings"]["output"];
  // JSON equality takes the type into account: the number 100 and the text "100" differ, so one
  // command quoting what the other does not would fail here.
  EXPECT_EQ(got["jpeg-quality"], shown["jpeg-quality"]);
  EXPECT_EQ(got["image-format"], shown["image-format"]);
  // A profile keeps its own key.
  EXPECT_EQ(json::parse(ReadFile(profile)).value("printer-settings-profile", 0), 1);
}

}  // namespace
}  // namespace pstool::test
