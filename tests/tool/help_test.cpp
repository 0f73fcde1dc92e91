// The tool's help: the help command as git has it, each command's help
// about that command alone.
#include "tool_fixture.h"

namespace pstool::test {
namespace {

using ToolHelp = ToolTest;

TEST_F(ToolHelp, HelpCommandShowsWhatHelpOptionShows) {
  const std::vector<std::string> paths[] = {{}, {"set"}, {"papers"}, {"papers", "add"}, {"help"}};
  for (const auto& path : paths) {
    std::vector<std::string> command = {"help"}, option = path;
    command.insert(command.end(), path.begin(), path.end());
    option.push_back("--help");
    EXPECT_EQ(Ok(command), Ok(option)) << Joined(command);
  }
  EXPECT_NE(Run({}).out.find("\n  help "), std::string::npos);
}

TEST_F(ToolHelp, HelpNeedsNoMachineAndRefusesAnUnknownCommand) {
  const fs::path foreign = dir_ / "foreign.db";
  WriteFile(foreign, "not a machine");
  EXPECT_NE(Ok({"--machine", foreign.string(), "help", "show"}).find("show"), std::string::npos);
  EXPECT_EQ(ReadFile(foreign), "not a machine");

  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"help", "shwo"}, "did you mean show?"},
      {{"help", "papers", "ad"}, "did you mean add?"},
      {{"help", "__man"}, "no command '__man'"},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, kUsage) << Joined(c.args);
    EXPECT_EQ(r.out, "") << Joined(c.args);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
  }
}

// The examples and the exit statuses belong to the tool's own help.
TEST_F(ToolHelp, OnlyTheToolsHelpHasTheExamplesAndExitStatuses) {
  EXPECT_NE(Ok({"--help"}).find("Exit status:"), std::string::npos);
  for (const char* command : {"printers", "show", "set", "papers", "machine", "help"}) {
    const std::string help = Ok({command, "--help"});
    EXPECT_EQ(help.find("Exit status:"), std::string::npos) << command;
    EXPECT_EQ(help.find("import profile.json"), std::string::npos) << command;
  }
}

}  // namespace
}  // namespace pstool::test
