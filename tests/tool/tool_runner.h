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

}  // namespace pstool::test
