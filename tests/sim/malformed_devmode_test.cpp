// Stored DEVMODEs of every shape the spooler might hand back, truncated,
// with lying size fields and markers in odd places: every member of the
// class must cope without reading or writing outside what it was given.
// Run under the sanitizers this is where a stray access shows.
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/le_bytes.h"
#include "platform/sim/machine.h"
#include "printer_settings.h"

namespace ps::test {
namespace {

constexpr const char* kPrinter = "Shaken Printer";

using Call = std::function<void(CPrinterSettings&)>;

// One call of every member that reaches the DEVMODE.
std::vector<Call> DevModeMembers() {
  return {
      [](CPrinterSettings& s) { s.GetPageOrientation(); },
      [](CPrinterSettings& s) { s.SetPageOrientation(ORIENTATION_LANDSCAPE); },
      [](CPrinterSettings& s) { s.GetResolution(); },
      [](CPrinterSettings& s) { s.SetResolution(RESOLUTION_FAX_FINE); },
      [](CPrinterSettings& s) { s.QueryPrintQuality(); },
      [](CPrinterSettings& s) { s.QueryPrintYResolution(); },
      [](CPrinterSettings& s) { s.GetColorDepth(); },
      [](CPrinterSettings& s) { s.SetColorDepth(COLOR_DEPTH_MONO); },
      [](CPrinterSettings& s) { s.GetCompressionMethod(); },
      [](CPrinterSettings& s) { s.SetCompressionMethod(COMPRESSION_CCITT_G4); },
      [](CPrinterSettings& s) { s.GetPrinterDither(); },
      [](CPrinterSettings& s) { s.SetPrinterDither(static_cast<DITHER_TYPE>(3)); },
      [](CPrinterSettings& s) { s.GetDitherColorThreshold(); },
      [](CPrinterSettings& s) {
        s.SetDitherColorThreshold(static_cast<DITHER_COLOR_THRESHOLD>(1));
      },
      [](CPrinterSettings& s) { s.GetJPEGQuality(); },
      [](CPrinterSettings& s) { s.SetJPEGQuality(50); },
      [](CPrinterSettings& s) { s.GetFtpPort(); },
      [](CPrinterSettings& s) { s.SetFtpPort(2121); },
      [](CPrinterSettings& s) { s.GetFtpHostName(); },
      [](CPrinterSettings& s) { s.SetFtpHostName("ftp.example.org"); },
      [](CPrinterSettings& s) { s.GetPdfOpenPassword(); },
      [](CPrinterSettings& s) { s.SetPdfOpenPassword("secret"); },
      [](CPrinterSettings& s) { s.GetImageFilePath(); },
      [](CPrinterSettings& s) { s.SetImageFilePath("C:\\out"); },
      [](CPrinterSettings& s) { s.GetSimulateVPrinterPaper(); },
      [](CPrinterSettings& s) { s.SetSimulateVPrinterPaper(true); },
      [](CPrinterSettings& s) { s.GetPageSize(); },
      [](CPrinterSettings& s) { s.SetPageSize(258); },
      [](CPrinterSettings& s) { s.SetPaperByName("test page 3s"); },
      [](CPrinterSettings& s) { s.SetPageWidth(2500); },
      [](CPrinterSettings& s) { s.SetPageHeight(40000); },
      [](CPrinterSettings& s) { s.GetPageWidth(); },
  };
}

// A stored DEVMODE of random length and content, built from the driver's
// own so that it is sometimes nearly right.
std::vector<std::uint8_t> Shaken(std::mt19937& rng, const std::vector<std::uint8_t>& good) {
  std::uniform_int_distribution<int> pick(0, 9);
  std::vector<std::uint8_t> bytes = good;
  const std::size_t cut = std::uniform_int_distribution<std::size_t>(44, good.size() + 64)(rng);
  bytes.resize(cut, 0x77);  // growing fills with marker bytes, the worst case
  if (pick(rng) < 5)
    StoreU16(bytes.data() + 38, static_cast<std::uint16_t>(rng()));  // dmDriverExtra
  if (pick(rng) < 3)
    StoreU16(bytes.data() + 36, static_cast<std::uint16_t>(rng() % 400));  // dmSize
  const int flips = pick(rng);
  for (int i = 0; i < flips; ++i) bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
  if (pick(rng) < 4 && bytes.size() > 160) {
    const std::size_t at = 156 + rng() % (bytes.size() - 158);
    bytes[at] = bytes[at + 1] = bytes[at + 2] = 0x77;  // a marker somewhere
  }
  if (bytes.size() >= 44)
    StoreU16(bytes.data() + 36, std::max<std::uint16_t>(LoadU16(&bytes[36]), 44));
  return bytes;
}

TEST(MalformedDevMode, EveryMemberCopesWithWhatTheSpoolerHandsBack) {
  std::mt19937 rng(20261222);
  for (int round = 0; round < 150; ++round) {
    sim::Machine machine;
    sim::DriverOptions driver;
    driver.recordOffset = rng() % 80;
    ASSERT_TRUE(machine.AddPrinter(kPrinter, driver));
    sim::ScopedInstall install(machine);
    const auto good = machine.DriverDefault(kPrinter);
    CPrinterSettings settings(kPrinter);
    for (const Call& call : DevModeMembers()) {
      machine.SetUserDevMode(kPrinter, Shaken(rng, good));
      call(settings);
      ASSERT_EQ(machine.OpenPrinterCount(), 0) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace ps::test
