// Runs the built printer-settings tool as a separate process.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pstool::test {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Environment changes for the child: a value sets, nothing unsets.
using Environment = std::map<std::string, std::optional<std::string>>;

// With stdoutTo, the child's standard output is that existing file (opened
// for writing, neither created nor truncated) instead of Result::out. With
// maxFileBytes, the child cannot write a file beyond that offset (its writes
// fail instead).
Result RunTool(const std::vector<std::string>& args, const Environment& env,
               const std::string& input = {}, const std::string& stdoutTo = {},
               long long maxFileBytes = -1);

// A run of the tool that goes on while the test does something else.
struct StartedTool {
  int pid = -1;
  int out = -1;  // the child's standard output and error, read by Finish
  int err = -1;
};
StartedTool StartTool(const std::vector<std::string>& args, const Environment& env);
// Kills it with SIGKILL (when still running).
void KillTool(const StartedTool& tool);
// Reads what it wrote until it ends, and waits for it.
Result FinishTool(StartedTool& tool);

}  // namespace pstool::test
