// Reading and writing the files commands name (profiles): failures end the
// command with kExitFile, naming the file, what was refused and the cause
// the system gave.
#pragma once

#include <cstddef>
#include <string>

namespace pstool {

// The most a file a command reads may hold: a profile of every setting is a
// few kilobytes.
inline constexpr std::size_t kInputLimitBytes = std::size_t{4} << 20;

// The whole file; "-" reads standard input. Only a regular file (or a link
// to one) is read, and neither it nor standard input past limit bytes.
std::string ReadInput(const std::string& file, std::size_t limit = kInputLimitBytes);

// Writes the whole file or nothing: a regular file, or a missing one, is
// replaced by a temporary file beside it, renamed (readable by its owner
// only with ownerOnly). A symbolic link is refused unless it leads to a
// file that cannot be replaced (a device, a FIFO), which is written into as
// such a file itself is; no entry is ever made in /dev.
void WriteOutput(const std::string& file, const std::string& text, bool ownerOnly);

}  // namespace pstool
