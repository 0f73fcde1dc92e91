// DEVMODE bytes as the tool's commands take them: read from a file or
// standard input in any form devmode_input.h reads, checked by the library
// to be a DEVMODE, with the papers that serve them (no printer stands behind
// bytes, so no catalogue: the built-in papers and the custom-size paper).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "devmode_input.h"
#include "settings_table.h"

namespace pstool {

// The bytes of FILE ("-": standard input). Failure(kExitFile) when it cannot
// be read; Failure(kExitUsage), one line, when they cannot be a DEVMODE: too
// short for its public part, or shorter than its dmSize and dmDriverExtra
// claim.
DevModeInput ReadDevMode(const std::string& file, const std::optional<std::string>& value);

// Where the bytes came from, for people: "job.bin", "export.reg, value
// KEY\NAME", "standard input".
std::string DevModeSource(const std::string& file, const DevModeInput& input);

// The settings a DEVMODE holds, in table order: every row with a getter
// over a view (no registry-kept one).
std::vector<const Setting*> DevModeSettings();

// Failure(kExitUsage) when binary bytes would go to standard output ("-" or
// no file) and it is a terminal.
void RefuseBinaryToTerminal(const std::string& file, const std::string& command);

// The bytes to FILE, whole or not at all, or to standard output ("-" or
// empty). ownerOnly: the file is readable by its owner alone (a DEVMODE
// holds the FTP and PDF passwords in clear).
void WriteBytes(const std::string& file, const std::string& bytes, bool ownerOnly);

}  // namespace pstool
