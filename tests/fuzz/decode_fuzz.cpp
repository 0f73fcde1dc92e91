// Fuzz target: what decode is handed (raw bytes, hex text, a registry
// export) through the tool's reading of it into DEVMODE bytes.
//
// Input: byte 0 with bit 0 set gives a value name (--value) of byte 0 >> 1
// bytes, which follow it; the rest is the input.
//
// Checked beyond "no crash" (and, under the sanitizers, beyond "nothing
// outside the input is read"): a refusal is the tool's one kind of failure,
// with a status of bad input and a message that names the input; raw bytes
// come back as they were given, and hex text gives at most a byte for two
// of its characters.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "devmode_input.h"
#include "exit_status.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "decode_fuzz: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  pstool::DevModeInputOptions options;
  options.file = "fuzzed.reg";
  if ((data[0] & 1) != 0) {
    const std::size_t length = std::min<std::size_t>(data[0] >> 1, rest.size());
    options.value = std::string(rest.substr(0, length));
    rest.remove_prefix(length);
  }
  // Names of an ANSI export go through a conversion that lengthens them.
  options.ansiToUtf8 = [](std::string_view text) { return std::string(text) + "\xC3\xA9"; };
  try {
    const pstool::DevModeInput got = pstool::ParseDevModeInput(rest, options);
    switch (got.form) {
      case pstool::DevModeForm::Raw:
        if (std::string_view(reinterpret_cast<const char*>(got.bytes.data()), got.bytes.size()) !=
            rest)
          Fail("raw bytes changed");
        break;
      case pstool::DevModeForm::Hex:
        if (got.bytes.empty() || got.bytes.size() > rest.size() / 2)
          Fail("hex text gave " + std::to_string(got.bytes.size()) + " bytes");
        break;
      case pstool::DevModeForm::RegistryExport:
        if (got.bytes.size() > rest.size()) Fail("an export gave more bytes than it holds");
        break;
    }
  } catch (const pstool::Failure& f) {
    if (f.status() != pstool::kExitUsage) Fail("refused with status " + std::to_string(f.status()));
    if (std::string_view(f.what()).rfind("fuzzed.reg: ", 0) != 0)
      Fail(std::string("message without the input's name: ") + f.what());
  }
  return 0;
}
