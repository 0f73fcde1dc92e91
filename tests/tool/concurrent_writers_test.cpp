// Processes that change one printer at once: on the stand-in machine kept in
// a file, none loses another's update.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tool_runner.h"

namespace pstool::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ConcurrentWritersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the six X's, so the pattern has to be a writable string
    // and holds the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "ps-writers-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Every process a test starts gets this environment, so all of them work on the one machine
    // file; the folder is new for each case, so no state carries over.
    env_ = {{"PRINTER_SETTINGS_MACHINE", (dir_ / "machine.db").string()},
            {"HOME", dir_.string()},
            {"XDG_STATE_HOME", std::nullopt}};
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string Ok(const std::vector<std::string>& args) {
    const Result r = RunTool(args, env_);
    EXPECT_EQ(r.status, 0) << args.back() << "\n" << r.err;
    return r.out;
  }

  fs::path dir_;
  Environment env_;
};

// Each writer sets its own setting of the one printer, over and over; every
// commit starts from what the others committed, so the last value of each
// is there at the end.
TEST_F(ConcurrentWritersTest, DifferentSettingsOfOnePrinterKeepEveryUpdate) {
  // One run on its own before the threads start, so the writers do not race to be the first
  // process to use the new machine file.
  Ok({"printers"});
  struct Writer {
    const char* setting;
    int first;
  };
  const Writer writers[] = {
      {"jpeg-quality", 1}, {"ftp-port", 1000}, {"print-max-page", 1}, {"pdf-image-quality", 1}};
  constexpr int kSets = 30;
  std::vector<std::thread> threads;
  for (const Writer& w : writers) {
    // The writer is copied into the lambda, while env_ is shared by reference and only read. Each
    // thread waits for its own tool process, so the overlap is between the settings, not within
    // one.
    threads.emplace_back([&, w] {
      for (int i = 0; i < kSets; ++i) {
        const std::string value = std::to_string(w.first + i);
        const Result r = RunTool({"set", std::string(w.setting) + "=" + value}, env_);
        EXPECT_EQ(r.status, 0) << w.setting << "=" << value << ": " << r.err;
      }
    });
  }
  for (auto& t : threads) t.join();
  // Each writer's last value is first + 29: jpeg-quality ends at 30 and ftp-port at 1029. A
  // smaller number means that another process wrote an old value back.
  for (const Writer& w : writers) {
    EXPECT_EQ(Ok({"get", w.setting}), std::to_string(w.first + kSets - 1) + "\n") << w.setting;
  }
}

// A writer stores four settings together, always with one value; readers
// beside it get all four at once and must see one commit's values.
TEST_F(ConcurrentWritersTest, AGetOfSeveralSettingsReadsOneCommit) {
  Ok({"printers"});
  const std::vector<std::string> settings = {"jpeg-quality", "pdf-image-quality", "print-max-page",
                                             "ftp-port"};
  constexpr int kRounds = 80;
  // All four start equal, so a reader that runs before the writer's first commit does not count a
  // difference.
  std::vector<std::string> first = {"set"};
  for (const std::string& s : settings) first.push_back(s + "=1");
  Ok(first);
  std::vector<std::thread> threads;
  {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        // Runs from 2 to 81 over the 80 rounds, so two neighbouring commits never share a value
        // and a get that mixes them shows it.
        const std::string n = std::to_string(2 + i % 90);
        std::vector<std::string> args = {"set"};
        for (const std::string& s : settings) args.push_back(s + "=" + n);
        const Result r = RunTool(args, env_);
        EXPECT_EQ(r.status, 0) << r.err;
      }
    });
  }
  // Three reader threads add to this, hence the atomic; the break below counts a get once, however
  // many of its settings differ.
  std::atomic<int> torn{0};
  for (int reader = 0; reader < 3; ++reader) {
    threads.emplace_back([&] {
      std::vector<std::string> args = {"get", "--json"};
      args.insert(args.end(), settings.begin(), settings.end());
      for (int i = 0; i < kRounds; ++i) {
        const Result r = RunTool(args, env_);
        if (r.status != 0) continue;
        const json got = json::parse(r.out);
        for (const std::string& s : settings)
          if (got[s] != got[settings[0]]) {
            ++torn;
            break;
          }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(torn.load(), 0) << "gets that read the settings from different commits";
}

// Writers of different fields of one page header: each field is written
// alone, so none puts back another's old value.
TEST_F(ConcurrentWritersTest, FieldsOfOneHeaderKeepEveryUpdate) {
  Ok({"printers"});
  struct Writer {
    const char* setting;
    const char* prefix;
  };
  // The empty prefix leaves header-font-size a bare number. After 40 rounds the fields must read
  // "Text 40", "Font 40" and "40".
  const Writer writers[] = {
      {"header-text", "Text "}, {"header-font", "Font "}, {"header-font-size", ""}};
  constexpr int kSets = 40;
  std::vector<std::thread> threads;
  for (const Writer& w : writers) {
    threads.emplace_back([&, w] {
      for (int i = 1; i <= kSets; ++i) {
        const std::string value = w.prefix + std::to_string(i);
        const Result r = RunTool({"set", std::string(w.setting) + "=" + value}, env_);
        EXPECT_EQ(r.status, 0) << w.setting << "=" << value << ": " << r.err;
      }
    });
  }
  for (auto& t : threads) t.join();
  for (const Writer& w : writers)
    EXPECT_EQ(Ok({"get", w.setting}), w.prefix + std::to_string(kSets) + "\n") << w.setting;
}

TEST_F(ConcurrentWritersTest, PapersAddedAtOnceGetDistinctIds) {
  Ok({"printers"});
  constexpr int kProcesses = 4;
  constexpr int kPapers = 8;
  std::vector<std::thread> threads;
  for (int p = 0; p < kProcesses; ++p) {
    // p is captured by value because the loop goes on changing it; each thread needs its own
    // number for its paper names, P0-0 to P3-7.
    threads.emplace_back([&, p] {
      for (int i = 0; i < kPapers; ++i) {
        const std::string name = "P" + std::to_string(p) + "-" + std::to_string(i);
        const Result r = RunTool({"papers", "add", name, "10", "10"}, env_);
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
      }
    });
  }
  for (auto& t : threads) t.join();
  const json list = json::parse(Ok({"papers", "list", "--json"}));
  std::set<int> ids;
  std::size_t custom = 0;
  for (const json& paper : list["papers"]) {
    // insert gives false for an id already seen, so this covers every paper listed, not just the
    // ones added here.
    EXPECT_TRUE(ids.insert(paper["id"].get<int>()).second) << paper.dump();
    // rfind from position 0 is a prefix test. The count of 4 * 8 = 32 holds only while no other
    // paper in the list has a name that starts with "P".
    if (paper["name"].get<std::string>().rfind("P", 0) == 0) ++custom;
  }
  EXPECT_EQ(custom, static_cast<std::size_t>(kProcesses * kPapers));
}

}  // namespace
}  // namespace pstool::test
