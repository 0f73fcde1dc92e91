// Edits, snapshots, jobs and reset over the stand-in, where the calls they
// make can be counted and the store made to fail.
#include <string>

#include <gtest/gtest.h>

#include "platform/le_bytes.h"
#include "platform/sim/machine.h"
#include "printer_settings.h"
#include "settings_fixture.h"
#include "sim/nothing_left.h"

namespace ps::test {
namespace {

constexpr const char* kPrinter = "Edit Printer";

class EditSimTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(machine_.AddPrinter(kPrinter)); }
  void TearDown() override { ExpectNothingLeft(machine_, {.printers = "", .keys = ""}); }
  void SetDriver(void (*change)(sim::DriverOptions&)) {
    auto driver = *machine_.Driver(kPrinter);
    change(driver);
    machine_.SetDriver(kPrinter, driver);
  }

  sim::Machine machine_;
  sim::ScopedInstall install_{machine_};
};

TEST_F(EditSimTest, OneEditOfEverySettingIsOneStoreOneMergeOneBroadcast) {
  CPrinterSettings s(kPrinter);
  machine_.ResetCounts();
  auto e = s.BeginEdit();
  e.SetPageOrientation(ORIENTATION_LANDSCAPE);
  e.SetResolution(RESOLUTION_600);
  e.SetColorDepth(COLOR_DEPTH_256_GRAYS);
  e.SetCompressionMethod(COMPRESSION_FLATE);
  e.SetPrinterDither(DITHER_ORDERED);
  e.SetDitherColorThreshold(DITHER_COLOR_THRESHOLD_LOW);
  for (const NumericSetting& n : RecordNumericSettings()) n.setEdit(e, 7);
  for (const TextSetting& t : RecordTextSettings()) EXPECT_TRUE(t.setEdit(e, "seven")) << t.name;
  EXPECT_EQ(e.SetPageSize(259), 259);
  const sim::SpoolerCounts afterSetters = machine_.Counts(kPrinter);
  EXPECT_EQ(afterSetters.setPrinter, 0);
  EXPECT_EQ(afterSetters.mergeCalls, 0);
  EXPECT_EQ(afterSetters.openPrinter, 1) << "the edit's one read";

  EXPECT_EQ(e.Commit().status, COMMIT_STORED);
  const sim::SpoolerCounts c = machine_.Counts(kPrinter);
  EXPECT_EQ(c.stored, 1);
  EXPECT_EQ(c.setPrinter, 1);
  EXPECT_EQ(c.mergeCalls, 1);
  EXPECT_EQ(c.openPrinter, 2);
  EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), 1);
  for (const NumericSetting& n : RecordNumericSettings())
    EXPECT_EQ(n.get(s), NumericSettingOf(n.field).getView(e)) << n.name;
  for (const TextSetting& t : RecordTextSettings()) EXPECT_STREQ(t.get(s), "seven") << t.name;
  EXPECT_EQ(s.GetPageSize(), 259);
}

TEST_F(EditSimTest, ASnapshotIsOneReadOfTheDevMode) {
  CPrinterSettings s(kPrinter);
  s.SetJPEGQuality(44);
  machine_.ResetCounts();
  const auto snap = s.TakeSnapshot();
  for (const NumericSetting& n : RecordNumericSettings()) n.getView(snap);
  for (const TextSetting& t : RecordTextSettings()) t.getView(snap);
  EXPECT_EQ(snap.GetJPEGQuality(), 44);
  snap.GetPageOrientation();
  snap.GetPageSize();
  const sim::SpoolerCounts c = machine_.Counts(kPrinter);
  EXPECT_EQ(c.openPrinter, 1);
  EXPECT_EQ(c.outCalls, 1);
  EXPECT_EQ(c.getPrinter, 0);
  EXPECT_EQ(c.setPrinter, 0);
}

TEST_F(EditSimTest, AFailingStoreLeavesEverySettingAndSaysSo) {
  CPrinterSettings s(kPrinter);
  s.SetJPEGQuality(30);
  const auto before = machine_.UserDevMode(kPrinter);
  const int sent = machine_.DevModeChangeCount(kPrinter);
  auto e = s.BeginEdit();
  e.SetJPEGQuality(90);
  e.SetPageOrientation(ORIENTATION_LANDSCAPE);
  SetDriver([](sim::DriverOptions& d) { d.failSetPrinter = true; });
  EXPECT_EQ(e.Commit().status, COMMIT_STORE_FAILED);
  SetDriver([](sim::DriverOptions& d) { d.failSetPrinter = false; });
  EXPECT_EQ(machine_.UserDevMode(kPrinter), before);
  EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), sent);
  EXPECT_EQ(s.GetJPEGQuality(), 30);
  EXPECT_EQ(s.GetPageOrientation(), ORIENTATION_PORTRAIT);
}

TEST_F(EditSimTest, APrinterGoneBeforeTheCommitStoresNothing) {
  CPrinterSettings s(kPrinter);
  auto e = s.BeginEdit();
  e.SetJPEGQuality(90);
  ASSERT_TRUE(machine_.RemovePrinter(kPrinter));
  EXPECT_EQ(e.Commit().status, COMMIT_PRINTER_GONE);
  EXPECT_TRUE(e.HasChanges());
  EXPECT_FALSE(CPrinterJobDevMode(e).IsValid());
}

TEST_F(EditSimTest, TheCustomSizeGoesToTheRegistryOnlyWithTheCommit) {
  const std::string key = std::string("Software\\") + kPrinter + "\\CustomPapers";
  machine_.CreateKey(sim::Hive::LocalMachine, sim::View::View64, key);
  CPrinterSettings s(kPrinter);
  auto e = s.BeginEdit();
  ASSERT_EQ(e.SetPageSize(256), 256);
  const auto width = [&] {
    return machine_.ReadValue(sim::Hive::LocalMachine, sim::View::View64, key, "Width");
  };
  const auto before = width();  // building the catalogue may record the size it starts from
  e.SetPageWidth(2500);
  e.SetPageHeight(3100);
  EXPECT_EQ(e.GetPageWidth(), 2500);
  EXPECT_EQ(width(), before) << "a setter of an edit writes no registry value";
  const tagCommitResult r = e.Commit();
  EXPECT_EQ(r.status, COMMIT_STORED);
  EXPECT_TRUE(r.customSizeRecorded);
  ASSERT_TRUE(width());
  EXPECT_EQ(LoadU32(width()->bytes.data()), 2500u);
  EXPECT_EQ(s.GetPageHeight(), 3100);
}

TEST_F(EditSimTest, AJobMergesButNeverStores) {
  CPrinterSettings s(kPrinter);
  auto e = s.BeginEdit();
  e.SetJPEGQuality(12);
  machine_.ResetCounts();
  CPrinterJobDevMode job(e);
  ASSERT_TRUE(job.IsValid());
  const sim::SpoolerCounts c = machine_.Counts(kPrinter);
  EXPECT_EQ(c.setPrinter, 0);
  EXPECT_EQ(c.mergeCalls, 2) << "the job's merge, and the user's DEVMODE merged back";
  EXPECT_TRUE(machine_.Broadcasts().empty());
  const CPrinterJobDevMode moved = std::move(job);
  EXPECT_TRUE(moved.IsValid());
  EXPECT_FALSE(job.IsValid());  // NOLINT(bugprone-use-after-move): moved from is empty
}

TEST_F(EditSimTest, ResetStoresTheDriversDefaultOnce) {
  CPrinterSettings s(kPrinter);
  EXPECT_EQ(s.ResetToPrinterDefaults(), RESET_ALREADY_DEFAULT) << "the user has no DEVMODE yet";
  s.SetJPEGQuality(23);
  s.SetPageOrientation(ORIENTATION_LANDSCAPE);
  const int sent = machine_.DevModeChangeCount(kPrinter);
  SetDriver([](sim::DriverOptions& d) { d.failSetPrinter = true; });
  EXPECT_EQ(s.ResetToPrinterDefaults(), RESET_STORE_FAILED);
  EXPECT_EQ(s.GetJPEGQuality(), 23);
  SetDriver([](sim::DriverOptions& d) { d.failSetPrinter = false; });
  EXPECT_EQ(s.ResetToPrinterDefaults(), RESET_DONE);
  EXPECT_EQ(machine_.UserDevMode(kPrinter), machine_.DriverDefault(kPrinter));
  EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), sent + 1);
  EXPECT_EQ(s.GetJPEGQuality(), 75);
  EXPECT_EQ(s.GetPageOrientation(), ORIENTATION_PORTRAIT);
  EXPECT_EQ(s.ResetToPrinterDefaults(), RESET_ALREADY_DEFAULT);
  EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), sent + 1);
}

}  // namespace
}  // namespace ps::test
