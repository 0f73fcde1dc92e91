// Stored DEVMODEs of every shape the spooler might hand back, truncated,
// with lying size fields and markers in odd places: every member of the
// class must cope without reading or writing outside what it was given.
// Run under the sanitizers this is where a stray access shows.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/le_bytes.h"
#include "platform/sim/machine.h"
#include "platform/types.h"
#include "printer_settings.h"

namespace ps::test {
namespace {

constexpr const char* kPrinter = "Shaken Printer";

enum class Kind {
  Getter,        // reads; never stores a DEVMODE
  PublicSetter,  // changes public DEVMODE fields only
  Setter,        // changes the private record or the driver bytes
};
struct Member {
  Kind kind;
  std::function<void(CPrinterSettings&)> call;
};

// One call of every member that reaches the DEVMODE.
std::vector<Member> DevModeMembers() {
  constexpr Kind G = Kind::Getter;
  constexpr Kind P = Kind::PublicSetter;
  constexpr Kind S = Kind::Setter;
  return {
      {G, [](CPrinterSettings& s) { s.GetPageOrientation(); }},
      {P, [](CPrinterSettings& s) { s.SetPageOrientation(ORIENTATION_LANDSCAPE); }},
      {G, [](CPrinterSettings& s) { s.GetResolution(); }},
      {P, [](CPrinterSettings& s) { s.SetResolution(RESOLUTION_FAX_FINE); }},
      {G, [](CPrinterSettings& s) { s.QueryPrintQuality(); }},
      {G, [](CPrinterSettings& s) { s.QueryPrintYResolution(); }},
      {G, [](CPrinterSettings& s) { s.GetColorDepth(); }},
      {S, [](CPrinterSettings& s) { s.SetColorDepth(COLOR_DEPTH_MONO); }},
      {G, [](CPrinterSettings& s) { s.GetCompressionMethod(); }},
      {S, [](CPrinterSettings& s) { s.SetCompressionMethod(COMPRESSION_CCITT_G4); }},
      {G, [](CPrinterSettings& s) { s.GetPrinterDither(); }},
      {S, [](CPrinterSettings& s) { s.SetPrinterDither(static_cast<DITHER_TYPE>(3)); }},
      {G, [](CPrinterSettings& s) { s.GetDitherColorThreshold(); }},
      {S,
       [](CPrinterSettings& s) {
         s.SetDitherColorThreshold(static_cast<DITHER_COLOR_THRESHOLD>(1));
       }},
      {G, [](CPrinterSettings& s) { s.GetJPEGQuality(); }},
      {S, [](CPrinterSettings& s) { s.SetJPEGQuality(50); }},
      {G, [](CPrinterSettings& s) { s.GetFtpPort(); }},
      {S, [](CPrinterSettings& s) { s.SetFtpPort(2121); }},
      {G, [](CPrinterSettings& s) { s.GetFtpHostName(); }},
      {S, [](CPrinterSettings& s) { s.SetFtpHostName("ftp.example.org"); }},
      {G, [](CPrinterSettings& s) { s.GetPdfOpenPassword(); }},
      {S, [](CPrinterSettings& s) { s.SetPdfOpenPassword("secret"); }},
      {G, [](CPrinterSettings& s) { s.GetImageFilePath(); }},
      {S, [](CPrinterSettings& s) { s.SetImageFilePath("C:\\out"); }},
      {G, [](CPrinterSettings& s) { s.GetSimulateVPrinterPaper(); }},
      {S, [](CPrinterSettings& s) { s.SetSimulateVPrinterPaper(true); }},
      {G, [](CPrinterSettings& s) { s.GetPageSize(); }},
      {P, [](CPrinterSettings& s) { s.SetPageSize(258); }},
      {P, [](CPrinterSettings& s) { s.SetPaperByName("test page 3s"); }},
      {P, [](CPrinterSettings& s) { s.SetPageWidth(2500); }},
      {P, [](CPrinterSettings& s) { s.SetPageHeight(40000); }},
      {G, [](CPrinterSettings& s) { s.GetPageWidth(); }},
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

// The driver takes a DEVMODE's driver-extra bytes as they are when its two
// size fields are its own. After a setter of public fields the stored area
// holds every byte the access was handed, and past the bytes the spooler
// held, what the driver handed out before (its current DEVMODE): never
// zeros or anything else of the library's making. Storing nothing is fine.
void ExpectExtraBytesKept(const std::vector<std::uint8_t>& before,
                          const std::vector<std::uint8_t>& current,
                          const std::optional<std::vector<std::uint8_t>>& after,
                          std::uint16_t extraSize, const std::string& what) {
  if (!after || *after == before || before.size() < 40 ||
      LoadU16(&before[36]) != platform::kDevModePublicSize || LoadU16(&before[38]) != extraSize)
    return;
  const std::size_t end = platform::kDevModePublicSize + extraSize;
  ASSERT_GE(after->size(), end) << what;
  ASSERT_GE(current.size(), end) << what;
  int lost = 0;
  for (std::size_t i = platform::kDevModePublicSize; i < end; ++i) {
    const std::uint8_t expected = i < before.size() ? before[i] : current[i];
    if ((*after)[i] != expected) ++lost;
  }
  EXPECT_EQ(lost, 0) << what << ": a public-field setter over " << before.size()
                     << " stored bytes changed " << lost << " driver-extra bytes";
}

// Every member over 150 machines, each member over a DEVMODE shaken anew:
// no handle is left open, a getter stores nothing, and a setter of public
// fields keeps the driver-extra bytes.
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
    const std::vector<Member> members = DevModeMembers();
    for (std::size_t m = 0; m < members.size(); ++m) {
      const std::string what = "round " + std::to_string(round) + ", member " + std::to_string(m);
      const auto before = Shaken(rng, good);
      machine.SetUserDevMode(kPrinter, before);
      const auto current = machine.CurrentDevMode(kPrinter);
      members[m].call(settings);
      ASSERT_EQ(machine.OpenPrinterCount(), 0) << what;
      const auto after = machine.UserDevMode(kPrinter);
      if (members[m].kind == Kind::Getter) {
        EXPECT_EQ(after, before) << what << ": a getter changed the stored DEVMODE";
      }
      if (members[m].kind == Kind::PublicSetter)
        ExpectExtraBytesKept(before, current, after, driver.extraSize, what);
    }
  }
}

}  // namespace
}  // namespace ps::test
