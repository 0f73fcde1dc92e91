// The tool killed (SIGKILL) at random moments of a loop of commits, the
// machine file's creation among them: after each kill the machine opens,
// passes SQLite's integrity check, and holds the last value a run
// acknowledged, or one that a later run set.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "support/sqlite_integrity.h"
#include "tool_runner.h"

namespace pstool::test {
namespace {

namespace fs = std::filesystem;

std::string IntegrityOf(const fs::path& file) {
  return ps::test::IntegrityOf(file.string(), nullptr, ps::test::IntegrityDetail::WithSqliteError);
}

TEST(KilledCommitsTest, AMachineKilledAnywhereOpensWholeWithTheLastAcknowledgedValue) {
  std::string pattern = (fs::temp_directory_path() / "ps-killed-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const fs::path machine = dir / "machine.db";
  const Environment env = {{"PRINTER_SETTINGS_MACHINE", machine.string()},
                           {"HOME", dir.string()},
                           {"XDG_STATE_HOME", std::nullopt}};
  constexpr int kDefaultPort = 21;
  // Bounded both ways: this many kills, or this long, whichever comes first.
  constexpr int kIterations = 300;
  constexpr auto kLongest = std::chrono::seconds(30);
  // Every so many kills the machine file is removed, so that creations are
  // killed too.
  constexpr int kCreationEvery = 20;

  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  // A run takes some milliseconds: kills land before, inside and after its
  // commit.
  std::uniform_int_distribution<int> delayUs(0, 12000);

  int acknowledged = kDefaultPort;
  std::vector<int> later;  // values set since, not acknowledged
  const auto start = std::chrono::steady_clock::now();
  int i = 0;
  for (; i < kIterations && std::chrono::steady_clock::now() - start < kLongest; ++i) {
    if (i % kCreationEvery == 0) {
      for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(machine.string() + suffix);
      acknowledged = kDefaultPort;
      later.clear();
    }
    const int value = 1000 + i;
    later.push_back(value);
    StartedTool tool = StartTool({"set", "ftp-port=" + std::to_string(value)}, env);
    ASSERT_GT(tool.pid, 0);
    usleep(static_cast<useconds_t>(delayUs(random)));
    KillTool(tool);
    const Result r = FinishTool(tool);
    if (r.out.find("ftp-port = " + std::to_string(value)) != std::string::npos) {
      acknowledged = value;
      later.clear();
    }

    if (fs::exists(machine)) {
      ASSERT_EQ(IntegrityOf(machine), "ok") << "after kill " << i;
    }
    const Result got = RunTool({"get", "ftp-port"}, env);
    ASSERT_EQ(got.status, 0) << "after kill " << i << ": " << got.err;
    const int seen = std::stoi(got.out);
    ASSERT_TRUE(seen == acknowledged || std::count(later.begin(), later.end(), seen) == 1)
        << "after kill " << i << ": " << seen << ", acknowledged " << acknowledged;
    // What is seen now is what later runs start from.
    acknowledged = seen;
    later.clear();
  }
  EXPECT_GT(i, 0);

  // What killed creations left beside the file is gone after a run.
  ASSERT_EQ(RunTool({"printers"}, env).status, 0);
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
}  // namespace pstool::test
