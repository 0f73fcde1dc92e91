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
// of its characters. The bytes found, in a block of exactly their size, then
// go through a snapshot and an edit over them: every getter answers, every
// text ends within its 260-byte buffer, and the edit gives back as many
// bytes as it was given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devmode_input.h"
#include "exit_status.h"
#include "printer_settings.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "decode_fuzz: %s\n", what.c_str());
  std::abort();
}

constexpr std::size_t kTextBuffer = 260;

void CheckText(const char* text, const char* getter) {
  if (text == nullptr || std::memchr(text, 0, kTextBuffer) == nullptr)
    Fail(std::string(getter) + " gave no text ending within its buffer");
}

// Every getter of a view over the bytes, as decode reads them.
void ReadEvery(const CPrinterSettingsView& v) {
  volatile long long sum = 0;
  sum = sum + v.GetPageOrientation() + v.GetResolution() + v.QueryPrintQuality() +
        v.QueryPrintYResolution() + v.GetColorDepth() + v.GetCompressionMethod() +
        v.GetPrinterDither() + v.GetDitherColorThreshold() + v.GetCurImageFileFormat() +
        v.GetFillOrder() + v.GetTiffJPEGQuality() + v.GetPageMode() + v.GetSegmentation() +
        v.GetPrintMaxPage() + v.GetSaveMode() + v.GetOverwriteExistingFile() + v.GetAutoOpenMode() +
        v.GetAllowRunNotifyApp() + v.GetCanRedirectToPrinter() + v.GetRedirectPrinterOffset_x() +
        v.GetRedirectPrinterOffset_y() + v.GetCanTransferToFtp() + v.GetFtpPort() +
        v.GetJPEGQuality() + v.GetJpegProgressive() + v.GetTextCodeMode() + v.GetEmbedFonts() +
        v.GetPdfVer() + v.GetPdfImageQuality() + v.GetPdfOpenNeedPassword() +
        v.GetForceFaxResolution() + v.GetSimulateVPrinterPaper() + v.GetPageSize() +
        v.GetPageWidth() + v.GetPageHeight() + v.HasPrivateRecord();
  CheckText(v.GetImageFilePath(), "GetImageFilePath");
  CheckText(v.GetImageFileName(), "GetImageFileName");
  CheckText(v.GetNotifyAppPath(), "GetNotifyAppPath");
  CheckText(v.GetRedirectPrinterName(), "GetRedirectPrinterName");
  CheckText(v.GetFtpHostName(), "GetFtpHostName");
  CheckText(v.GetFtpUserName(), "GetFtpUserName");
  CheckText(v.GetFtpPassword(), "GetFtpPassword");
  CheckText(v.GetFtpDirector(), "GetFtpDirector");
  CheckText(v.GetPdfOpenPassword(), "GetPdfOpenPassword");
}

void ThroughTheLibrary(const std::vector<std::uint8_t>& found) {
  const std::unique_ptr<std::uint8_t[]> exact(
      new std::uint8_t[std::max<std::size_t>(found.size(), 1)]);
  if (!found.empty()) std::memcpy(exact.get(), found.data(), found.size());
  const auto snapshot = CPrinterSettingsSnapshot::FromDevMode(exact.get(), found.size());
  const bool valid = CheckDevModeBytes(exact.get(), found.size()) == DEVMODE_BYTES_OK;
  if (snapshot.IsValid() != valid) Fail("a snapshot's validity is not the check's");
  ReadEvery(snapshot);
  auto edit = CPrinterSettingsEdit::OverDevMode(exact.get(), found.size());
  edit.SetJPEGQuality(50);
  edit.SetFtpHostName("fuzz.example");
  edit.SetPageSize(300);
  ReadEvery(edit);
  if (edit.DevModeSize() != (valid ? found.size() : 0)) Fail("the edit's bytes are not as many");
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
    ThroughTheLibrary(got.bytes);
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
