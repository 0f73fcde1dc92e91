// The tool run with a library preloaded into it (interposer/): its durable
// syncs counted, and another writer's change made between its commit and
// its read-back.
#include <string>
#include <vector>

#include "tool_fixture.h"

namespace pstool::test {
namespace {

constexpr const char* kPrinter = "Virtual Printer";

class InterposedToolTest : public ToolTest {
 protected:
  // The tool's result, with the interposer preloaded and `more` set.
  Result RunInterposed(const std::vector<std::string>& args, Environment more) {
    Environment env = env_;
    env["LD_PRELOAD"] = PS_TOOL_INTERPOSER;
    // A sanitized tool would refuse a library loaded before its runtime.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
    for (auto& [name, value] : more) env[name] = value;
    return RunTool(args, env);
  }
  // The durable syncs of one successful run of the tool.
  int Syncs(const std::vector<std::string>& args) {
    const fs::path count = dir_ / "syncs";
    const Result r = RunInterposed(args, {{"PS_TEST_SYNC_COUNT_FILE", count.string()}});
    EXPECT_EQ(r.status, kOk) << Joined(args) << "\n" << r.err;
    return std::stoi(ReadFile(count));
  }
};

// Counted against a command of one DEVMODE value, whose run makes one commit
// (besides what every changing run costs: the log's first sync and its
// write-back at the end).
TEST_F(InterposedToolTest, TheRegistryValuesOfOneCommandAreOneCommit) {
  Ok({"set", "jpeg-quality=40"});
  const int oneCommit = Syncs({"set", "jpeg-quality=41"});
  EXPECT_EQ(Syncs({"header", "--text", "Head", "--font", "Arial", "--font-size", "10",
                   "--left-margin", "5", "--top-margin", "7"}),
            oneCommit);
  EXPECT_EQ(Syncs({"set", "jpeg-quality=42", "header-text=Top", "footer-font=Mono",
                   "force-excel-page=true"}),
            oneCommit + 1);
  EXPECT_EQ(Ok({"header"}),
            "text: Top\nfont: Arial\nfont-size: 10\nleft-margin: 5\ntop-margin: 7\n");
}

// A value the store kept, which another writer changed before the tool read
// it back, was stored: status 0, and a notice says what happened.
TEST_F(InterposedToolTest, AValueChangedByAnotherWriterAfterItsCommitWasStored) {
  struct Case {
    const char* what;
    std::string assignment;
    std::string theirs;
    std::string ours;
    std::string reads;
  };
  Ok({"set", "jpeg-quality=50", "header-text=Before"});
  const Case cases[] = {
      {"a DEVMODE value", "jpeg-quality=70", "jpeg-quality=33", "70", "33"},
      {"the value before put back", "jpeg-quality=71", "jpeg-quality=50", "71", "50"},
      {"a registry-kept value", "header-text=Mine", "header-text=Theirs", "Mine", "Theirs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.theirs == "jpeg-quality=50") Ok({"set", "jpeg-quality=50"});
    const std::string name = c.assignment.substr(0, c.assignment.find('='));
    const Result r = RunInterposed(
        {"set", c.assignment},
        {{"PS_TEST_OTHER_WRITER", c.theirs}, {"PS_TEST_OTHER_WRITER_PRINTER", kPrinter}});
    EXPECT_EQ(r.status, kOk) << r.err;
    EXPECT_EQ(r.out, name + " = " + c.ours + "\n");
    EXPECT_EQ(r.err, "printer-settings: " + name + ": " + c.ours +
                         " stored, then changed by another writer: it reads " + c.reads + " now\n");
    EXPECT_EQ(Ok({"get", name}), c.reads + "\n");
  }
}

}  // namespace
}  // namespace pstool::test
