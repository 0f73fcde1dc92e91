// DEVMODE bytes from what a user hands the tool: the bytes themselves, hex
// text, or a registry export (.reg) that holds them as a binary value, in
// any of the forms the registry editor writes (UTF-16 with a byte-order
// mark, the older ANSI "REGEDIT4" form, "hex:" data over continuation
// lines). Only the bytes are found here; whether they are a DEVMODE is the
// library's to say.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pstool {

enum class DevModeForm { Raw, Hex, RegistryExport };

struct DevModeInput {
  std::vector<std::uint8_t> bytes;
  DevModeForm form = DevModeForm::Raw;
  // For a registry export: the key and the value the bytes came from (the
  // default value is named "@").
  std::string key;
  std::string value;
};

struct DevModeInputOptions {
  // Names the input in messages; "-" is standard input.
  std::string file = "-";
  // Picks the value of a registry export: its name, or its key and name as
  // KEY\NAME. Needed when the export holds more than one binary value.
  std::optional<std::string> value;
  // Converts the names of an ANSI export ("REGEDIT4") to UTF-8; unset, the
  // bytes are taken as they are.
  std::function<std::string(std::string_view)> ansiToUtf8;
};

// Throws Failure(kExitUsage) with one line saying what is wrong: empty
// input, hex text that is not whole bytes, an export without the value
// asked for (or with several and none asked for), a value that is not
// binary or whose data is not hex bytes. A value asked for of input that is
// no registry export is refused too.
DevModeInput ParseDevModeInput(std::string_view input, const DevModeInputOptions& options);

}  // namespace pstool
