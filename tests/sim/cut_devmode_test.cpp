// A stored DEVMODE that holds fewer bytes than it claims (the driver's own,
// cut short, still claiming its whole driver-extra area with the record's
// marker in the part kept): a setter stores what it set and keeps every
// other setting, and never stores as zeros bytes that were never read.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/le_bytes.h"
#include "platform/sim/machine.h"
#include "printer_settings.h"

namespace ps::test {
namespace {

constexpr const char* kPrinter = "Cut Printer";

// What the private settings read as, through the members.
struct PrivateView {
  int jpegQuality;
  int ftpPort;
  int colorDepth;
  int pdfVersion;
  std::string imagePath;
  std::string imageName;
  bool operator==(const PrivateView&) const = default;
};

PrivateView Read(CPrinterSettings& s) {
  return {s.GetJPEGQuality(), s.GetFtpPort(),       s.GetColorDepth(),
          s.GetPdfVer(),      s.GetImageFilePath(), s.GetImageFileName()};
}

class CutDevModeTest : public ::testing::TestWithParam<std::size_t> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(machine_.AddPrinter(kPrinter));
    auto cut = machine_.DriverDefault(kPrinter);
    ASSERT_EQ(LoadU16(&cut[38]), 3344);
    cut.resize(GetParam());  // dmDriverExtra still says 3344
    machine_.SetUserDevMode(kPrinter, cut);
    cut_ = cut;
  }

  sim::Machine machine_;
  sim::ScopedInstall install_{machine_};
  std::vector<std::uint8_t> cut_;
};

TEST_P(CutDevModeTest, APublicSetterKeepsEveryPrivateSetting) {
  CPrinterSettings s(kPrinter);
  const PrivateView before = Read(s);
  ASSERT_EQ(before.ftpPort, 21);
  ASSERT_EQ(before.jpegQuality, 75);
  s.SetPageOrientation(ORIENTATION_LANDSCAPE);
  EXPECT_EQ(s.GetPageOrientation(), ORIENTATION_LANDSCAPE);
  EXPECT_EQ(Read(s), before);
  const auto stored = machine_.UserDevMode(kPrinter);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 156u + 3344u);
  // Past the cut the stored bytes are the driver's, not zeros.
  const auto driver = machine_.DriverDefault(kPrinter);
  EXPECT_TRUE(std::equal(driver.begin() + static_cast<std::ptrdiff_t>(cut_.size()), driver.end(),
                         stored->begin() + static_cast<std::ptrdiff_t>(cut_.size())));
}

TEST_P(CutDevModeTest, ARecordSetterStoresItsValueAndKeepsTheOthers) {
  CPrinterSettings s(kPrinter);
  const PrivateView before = Read(s);
  s.SetFtpPort(2121);
  EXPECT_EQ(s.GetFtpPort(), 2121);
  PrivateView expected = before;
  expected.ftpPort = 2121;
  EXPECT_EQ(Read(s), expected);
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutDevModeTest, ::testing::Values(224, 400, 3000));

TEST(EmptyStoredDevMode, IsNoDevModeToWriteAndNoFault) {
  sim::Machine machine;
  ASSERT_TRUE(machine.AddPrinter(kPrinter));
  sim::ScopedInstall install(machine);
  machine.SetUserDevMode(kPrinter, {});
  CPrinterSettings s(kPrinter);
  s.SetJPEGQuality(20);
  EXPECT_EQ(machine.OpenPrinterCount(), 0);
}

}  // namespace
}  // namespace ps::test
