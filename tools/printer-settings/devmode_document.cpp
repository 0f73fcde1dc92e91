/*
 * Reads DEVMODE bytes for the commands and writes bytes back out. ReadDevMode loads the input,
 * lets ParseDevModeInput reduce raw bytes, hex text or a registry export to plain bytes, and
 * returns them once CheckDevModeBytes accepts them; other results become a Failure. The file name
 * "-" stands for a standard stream throughout, and for output an empty name does too.
 */
#include "devmode_document.h"

#include <cstdint>
#include <iostream>

#include "exit_status.h"
#include "file_io.h"
#include "host.h"
#include "printer_settings.h"

namespace pstool {
namespace {

constexpr std::size_t kPublicPart = 156;

std::string Where(const std::string& file) { return file == "-" ? "standard input" : file; }

// A 16-bit field of the public part, little-endian as the DEVMODE keeps it.
unsigned Field16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<unsigned>(bytes[at]) | (static_cast<unsigned>(bytes[at + 1]) << 8);
}

}  // namespace

DevModeInput ReadDevMode(const std::string& file, const std::optional<std::string>& value) {
  // Has to come before ReadInput takes the first byte, as raw bytes must not pass through
  // text-mode translation.
  if (file == "-") host::BinaryStandardInput();
  const std::string text = ReadInput(file);
  DevModeInputOptions options;
  options.file = file;
  options.value = value;
  // The copy into a std::string supplies the closing null that a view does not promise.
  options.ansiToUtf8 = [](std::string_view name) {
    return host::FromLibrary(std::string(name).c_str(), host::GetterCodePage::Ansi);
  };
  DevModeInput input = ParseDevModeInput(text, options);
  const std::vector<std::uint8_t>& b = input.bytes;
  switch (CheckDevModeBytes(b.data(), b.size())) {
    case DEVMODE_BYTES_OK:
      return input;
    case DEVMODE_BYTES_TOO_SHORT:
      throw Failure(kExitUsage, Where(file) + ": " + std::to_string(b.size()) +
                                    " bytes are no DEVMODE (its public part alone is " +
                                    std::to_string(kPublicPart) + " bytes)");
    case DEVMODE_BYTES_CUT: {
      // Both offsets lie within the public part, and input shorter than that was reported as too
      // short above.
      const unsigned dmSize = Field16(b, 36);
      const unsigned extra = Field16(b, 38);
      // A dmSize below the public part counts as that part: dmSize 100 with 50 extra bytes claims
      // 156 + 50 = 206.
      const std::size_t claimed = std::max<std::size_t>(dmSize, kPublicPart) + extra;
      throw Failure(kExitUsage, Where(file) + ": the DEVMODE is cut: its dmSize " +
                                    std::to_string(dmSize) + " and dmDriverExtra " +
                                    std::to_string(extra) + " claim " + std::to_string(claimed) +
                                    " bytes, and " + std::to_string(b.size()) + " were given");
    }
  }
  // Reached only for a result outside the three cases, since each of them returns or throws.
  throw Failure(kExitInternal, "unknown check of DEVMODE bytes");
}

std::string DevModeSource(const std::string& file, const DevModeInput& input) {
  std::string source = Where(file);
  if (input.form == DevModeForm::RegistryExport)
    source += ", value " + (input.key.empty() ? input.value : input.key + "\\" + input.value);
  return source;
}

// The result holds pointers into the table behind Settings(), not copies of its rows.
std::vector<const Setting*> DevModeSettings() {
  std::vector<const Setting*> settings;
  for (const Setting& s : Settings())
    if (s.view != nullptr) settings.push_back(&s);
  return settings;
}

void RefuseBinaryToTerminal(const std::string& file, const std::string& command) {
  if ((file.empty() || file == "-") && host::StandardOutputIsTerminal()) {
    throw Failure(kExitUsage, command +
                                  " writes binary bytes, which a terminal cannot show; name a file "
                                  "with --output FILE, or pipe them on");
  }
}

void WriteBytes(const std::string& file, const std::string& bytes, bool ownerOnly) {
  // ownerOnly matters on this path alone; a standard stream has no access rights to set here.
  if (!file.empty() && file != "-") return WriteOutput(file, bytes, ownerOnly);
  host::BinaryStandardOutput();
  std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace pstool
