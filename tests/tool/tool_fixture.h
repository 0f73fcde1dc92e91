// The fixture of the tool's process-level tests: each case runs the built
// tool, as a separate process, on a machine file of its own in a temporary
// folder.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tool_runner.h"

namespace pstool::test {

namespace fs = std::filesystem;
using nlohmann::json;

inline constexpr int kOk = 0, kUsage = 2, kNoPrinter = 3, kNotStored = 4, kStore = 5, kFile = 6,
                     kNotHeld = 7;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ps-tool-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    machine_ = dir_ / "machine.db";
    // Nothing may reach the user's own state directory.
    env_ = {{"PRINTER_SETTINGS_MACHINE", machine_.string()},
            {"HOME", dir_.string()},
            {"XDG_STATE_HOME", std::nullopt}};
    // The machine is there before each case: its creation is noted on
    // standard error, once.
    const Result made = Run({"printers"});
    ASSERT_EQ(made.status, kOk) << made.err;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  Result Run(const std::vector<std::string>& args, const std::string& input = {}) {
    return RunTool(args, env_, input);
  }
  // Runs a command that must succeed; its standard output.
  std::string Ok(const std::vector<std::string>& args, const std::string& input = {}) {
    const Result r = Run(args, input);
    EXPECT_EQ(r.status, kOk) << Joined(args) << "\n" << r.err;
    return r.out;
  }
  // Everything the printer holds, secrets included, as a profile.
  json Profile(const std::string& printer) {
    return json::parse(Ok({"--printer", printer, "export", "--include-secrets"}));
  }
  static std::string Joined(const std::vector<std::string>& args) {
    std::string s;
    for (const auto& a : args) s += a + " ";
    return s;
  }

  fs::path dir_;
  fs::path machine_;
  Environment env_;
};

}  // namespace pstool::test
