// Reading and writing the files commands name (profiles): failures end the
// command with kExitFile.
#pragma once

#include <string>

namespace pstool {

// The whole file; "-" reads standard input.
std::string ReadInput(const std::string& file);

// Writes the whole file or nothing: a regular file, or a missing one, is
// replaced by a temporary file beside it, renamed (readable by its owner
// only with ownerOnly). Other files (devices, FIFOs) are written in place,
// a symbolic link is followed so that it stays, and no entry is ever made
// in /dev.
void WriteOutput(const std::string& file, const std::string& text, bool ownerOnly);

}  // namespace pstool
