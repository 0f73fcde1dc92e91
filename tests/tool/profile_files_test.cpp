// The files import reads and export writes: what is not a regular file or
// is too large is refused before it is read whole, and a write that fails
// says the cause the system gave.
#include "tool_fixture.h"

namespace pstool::test {
namespace {

// The bound the tool states for a file it reads.
constexpr std::size_t kLimit = std::size_t{4} << 20;

// A profile padded with spaces to bytes in all.
std::string ProfileOfSize(std::size_t bytes) {
  std::string text = R"({"printer-settings-profile": 1, "settings": {"jpeg-quality": 42}})";
  text.resize(bytes, ' ');
  return text;
}

TEST_F(ToolTest, ImportReadsOnlyARegularFileOrStandardInputWithinTheBound) {
  WriteFile(dir_ / "at-bound.json", ProfileOfSize(kLimit));
  WriteFile(dir_ / "past-bound.json", ProfileOfSize(kLimit + 1));
  fs::create_symlink(dir_ / "at-bound.json", dir_ / "link.json");
  struct Case {
    std::string file;
    std::string input;
    int status;
    const char* says;  // on failure
  };
  const Case cases[] = {
      {(dir_ / "at-bound.json").string(), {}, kOk, nullptr},
      {(dir_ / "link.json").string(), {}, kOk, nullptr},
      {"-", ProfileOfSize(kLimit), kOk, nullptr},
      {(dir_ / "past-bound.json").string(), {}, kFile, "more than 4194304 bytes"},
      {"-", ProfileOfSize(kLimit + 1), kFile, "standard input: not read: it holds more than"},
      {"/dev/null", {}, kFile, "/dev/null: cannot be read (it is not a regular file"},
      {"/dev/zero", {}, kFile, "/dev/zero: cannot be read (it is not a regular file"},
      {dir_.string(), {}, kFile, "cannot be read (it is a directory)"},
      {(dir_ / "missing.json").string(), {}, kFile, "(No such file or directory)"},
  };
  for (const Case& c : cases) {
    Ok({"set", "jpeg-quality=7"});
    const Result r = Run({"import", c.file}, c.input);
    EXPECT_EQ(r.status, c.status) << c.file << "\n" << r.err;
    if (c.says != nullptr) {
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.file << "\n" << r.err;
      EXPECT_EQ(Lines(r.err), 1) << r.err;
    }
    EXPECT_EQ(Ok({"get", "jpeg-quality"}), c.status == kOk ? "42\n" : "7\n") << c.file;
  }
}

// A file the system will not let grow says why, and nothing is left of it.
TEST_F(ToolTest, AnExportThatCannotBeWrittenSaysTheSystemsCause) {
  const fs::path file = dir_ / "profile.json";
  const Result r = RunTool({"export", file.string()}, env_, {}, {}, 100);
  EXPECT_EQ(r.status, kFile) << r.err;
  EXPECT_NE(r.err.find(file.string() + ": cannot be written (File too large)"), std::string::npos)
      << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().rfind("profile.json", 0), std::string::npos)
        << entry.path();
  }
}

}  // namespace
}  // namespace pstool::test
