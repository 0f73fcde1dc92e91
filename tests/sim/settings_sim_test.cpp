// Output settings in set-ups only the stand-in can make: drivers whose
// DEVMODE holds no usable private record, the 1252/437 code pages, and the
// count of handles and buffers left behind.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devmode/private_block.h"
#include "platform/le_bytes.h"
#include "platform/sim/machine.h"
#include "printer_settings.h"
#include "settings/record_settings.h"
#include "sim/nothing_left.h"

namespace ps::test {
namespace {

constexpr const char* kPrinter = "Sim Output Printer";

class SimSettingsTest : public ::testing::Test {
 protected:
  // GoogleTest runs this after the test body but before the fixture's members are destroyed. The
  // body's locals, such as a CPrinterSettings, are gone by then, while machine_ can still be asked
  // what is open.
  void TearDown() override { ExpectNothingLeft(machine_, {.printers = "", .buffers = ""}); }
  sim::Machine machine_;
  // Must stay below machine_: members are built in declaration order and destroyed in reverse, so
  // the installation ends while its machine still exists.
  sim::ScopedInstall install_{machine_};
};

// Getters that need the record, with their fallbacks.
struct RecordGetter {
  const char* name;
  int (*call)(CPrinterSettings&);
  // What the getter returns when the driver's DEVMODE has no usable record. It need not be zero:
  // the FTP port falls back to 21, the protocol's standard port.
  int fallback;
};
// Only results that fit an int belong here; a text getter such as GetImageFileName needs a test of
// its own. The refusal test further down runs the same rows and ignores the fallbacks.
const RecordGetter kRecordGetters[] = {
    {"GetColorDepth", [](CPrinterSettings& s) { return int{s.GetColorDepth()}; }, 5},
    {"GetCompressionMethod", [](CPrinterSettings& s) { return int{s.GetCompressionMethod()}; }, 0},
    {"GetPrinterDither", [](CPrinterSettings& s) { return int{s.GetPrinterDither()}; }, 0},
    {"GetDitherColorThreshold",
     [](CPrinterSettings& s) { return int{s.GetDitherColorThreshold()}; }, 2},
    {"GetCurImageFileFormat", [](CPrinterSettings& s) { return int{s.GetCurImageFileFormat()}; },
     0},
    {"GetFillOrder", [](CPrinterSettings& s) { return int{s.GetFillOrder()}; }, 0},
    {"GetTiffJPEGQuality", [](CPrinterSettings& s) { return s.GetTiffJPEGQuality(); }, 0},
    {"GetPageMode", [](CPrinterSettings& s) { return int{s.GetPageMode()}; }, 0},
    {"GetSegmentation", [](CPrinterSettings& s) { return int{s.GetSegmentation()}; }, 0},
    {"GetPrintMaxPage", [](CPrinterSettings& s) { return s.GetPrintMaxPage(); }, 0},
    {"GetSaveMode", [](CPrinterSettings& s) { return int{s.GetSaveMode()}; }, 0},
    {"GetOverwriteExistingFile",
     [](CPrinterSettings& s) { return int{s.GetOverwriteExistingFile()}; }, 0},
    {"GetAutoOpenMode", [](CPrinterSettings& s) { return int{s.GetAutoOpenMode()}; }, 0},
    {"GetAllowRunNotifyApp", [](CPrinterSettings& s) { return int{s.GetAllowRunNotifyApp()}; }, 0},
    {"GetCanRedirectToPrinter",
     [](CPrinterSettings& s) { return int{s.GetCanRedirectToPrinter()}; }, 0},
    {"GetRedirectPrinterOffset_x",
     [](CPrinterSettings& s) { return s.GetRedirectPrinterOffset_x(); }, 0},
    {"GetRedirectPrinterOffset_y",
     [](CPrinterSettings& s) { return s.GetRedirectPrinterOffset_y(); }, 0},
    {"GetCanTransferToFtp", [](CPrinterSettings& s) { return int{s.GetCanTransferToFtp()}; }, 0},
    {"GetFtpPort", [](CPrinterSettings& s) { return s.GetFtpPort(); }, 21},
    {"GetJPEGQuality", [](CPrinterSettings& s) { return s.GetJPEGQuality(); }, 0},
    {"GetJpegProgressive", [](CPrinterSettings& s) { return int{s.GetJpegProgressive()}; }, 0},
    {"GetTextCodeMode", [](CPrinterSettings& s) { return s.GetTextCodeMode(); }, 0},
    {"GetEmbedFonts", [](CPrinterSettings& s) { return int{s.GetEmbedFonts()}; }, 0},
    {"GetPdfVer", [](CPrinterSettings& s) { return s.GetPdfVer(); }, 0},
    {"GetPdfImageQuality", [](CPrinterSettings& s) { return s.GetPdfImageQuality(); }, 1},
    {"GetPdfOpenNeedPassword", [](CPrinterSettings& s) { return int{s.GetPdfOpenNeedPassword()}; },
     0},
    {"GetForceFaxResolution", [](CPrinterSettings& s) { return s.GetForceFaxResolution(); }, 0},
    {"GetSimulateVPrinterPaper",
     [](CPrinterSettings& s) { return int{s.GetSimulateVPrinterPaper()}; }, 0},
};

// Setters that need the record, each with a value unlike the driver's.
struct RecordSetter {
  const char* name;
  void (*call)(CPrinterSettings&);
};
// The size check below the table stops the build when a setting is added to kRecordSettings
// without a row here. It compares counts, not names: 37 rows, 4 for colour and dither and 33 for
// the rest.
const RecordSetter kRecordSetters[] = {
    {"SetColorDepth", [](CPrinterSettings& s) { s.SetColorDepth(COLOR_DEPTH_MONO); }},
    {"SetCompressionMethod",
     [](CPrinterSettings& s) { s.SetCompressionMethod(COMPRESSION_FLATE); }},
    {"SetPrinterDither", [](CPrinterSettings& s) { s.SetPrinterDither(DITHER_ERROR_DIFFUSION); }},
    {"SetDitherColorThreshold",
     [](CPrinterSettings& s) { s.SetDitherColorThreshold(DITHER_COLOR_THRESHOLD_OFF); }},
    {"SetCurImageFileFormat",
     [](CPrinterSettings& s) { s.SetCurImageFileFormat(IMAGE_FORMAT_TIFF); }},
    {"SetFillOrder", [](CPrinterSettings& s) { s.SetFillOrder(FILL_ORDER_LSB_FIRST); }},
    {"SetTiffJPEGQuality", [](CPrinterSettings& s) { s.SetTiffJPEGQuality(33); }},
    {"SetPageMode", [](CPrinterSettings& s) { s.SetPageMode(PAGE_MODE_ONE_FILE); }},
    {"SetSegmentation", [](CPrinterSettings& s) { s.SetSegmentation(SEGMENTATION_ON); }},
    {"SetPrintMaxPage", [](CPrinterSettings& s) { s.SetPrintMaxPage(9); }},
    {"SetSaveMode", [](CPrinterSettings& s) { s.SetSaveMode(SAVE_MODE_ASK); }},
    {"SetImageFilePath", [](CPrinterSettings& s) { s.SetImageFilePath("D:\\out"); }},
    {"SetImageFileName", [](CPrinterSettings& s) { s.SetImageFileName("page"); }},
    {"SetOverwriteExistingFile", [](CPrinterSettings& s) { s.SetOverwriteExistingFile(true); }},
    {"SetAutoOpenMode", [](CPrinterSettings& s) { s.SetAutoOpenMode(true); }},
    {"SetAllowRunNotifyApp", [](CPrinterSettings& s) { s.SetAllowRunNotifyApp(true); }},
    {"SetNotifyAppPath", [](CPrinterSettings& s) { s.SetNotifyAppPath("notify.exe"); }},
    {"SetCanRedirectToPrinter", [](CPrinterSettings& s) { s.SetCanRedirectToPrinter(true); }},
    {"SetRedirectPrinterName", [](CPrinterSettings& s) { s.SetRedirectPrinterName("Other"); }},
    {"SetRedirectPrinterOffset_x", [](CPrinterSettings& s) { s.SetRedirectPrinterOffset_x(-3); }},
    {"SetRedirectPrinterOffset_y", [](CPrinterSettings& s) { s.SetRedirectPrinterOffset_y(4); }},
    {"SetCanTransferToFtp", [](CPrinterSettings& s) { s.SetCanTransferToFtp(true); }},
    {"SetFtpHostName", [](CPrinterSettings& s) { s.SetFtpHostName("ftp.example"); }},
    {"SetFtpPort", [](CPrinterSettings& s) { s.SetFtpPort(2121); }},
    {"SetFtpUserName", [](CPrinterSettings& s) { s.SetFtpUserName("user"); }},
    {"SetFtpPassword", [](CPrinterSettings& s) { s.SetFtpPassword("secret"); }},
    {"SetFtpDirector", [](CPrinterSettings& s) { s.SetFtpDirector("/in"); }},
    {"SetJPEGQuality", [](CPrinterSettings& s) { s.SetJPEGQuality(12); }},
    {"SetJpegProgressive", [](CPrinterSettings& s) { s.SetJpegProgressive(true); }},
    {"SetTextCodeMode", [](CPrinterSettings& s) { s.SetTextCodeMode(3); }},
    {"SetEmbedFonts", [](CPrinterSettings& s) { s.SetEmbedFonts(EMBED_FONTS_ALL); }},
    {"SetPdfVer", [](CPrinterSettings& s) { s.SetPdfVer(7); }},
    {"SetPdfImageQuality", [](CPrinterSettings& s) { s.SetPdfImageQuality(20); }},
    {"SetPdfOpenNeedPassword", [](CPrinterSettings& s) { s.SetPdfOpenNeedPassword(true); }},
    {"SetPdfOpenPassword", [](CPrinterSettings& s) { s.SetPdfOpenPassword("secret"); }},
    {"SetForceFaxResolution", [](CPrinterSettings& s) { s.SetForceFaxResolution(1); }},
    {"SetSimulateVPrinterPaper", [](CPrinterSettings& s) { s.SetSimulateVPrinterPaper(true); }},
};
// The four colour and dither setters, and one row for every record setting.
static_assert(std::size(kRecordSetters) == 4 + std::size(kRecordSettings));

// For each layout the getters must return their fallbacks, and the setters must still go through a
// whole commit, storing the DEVMODE and announcing it with its bytes unchanged. Public fields such
// as the orientation don't depend on the record and keep working.
TEST_F(SimSettingsTest, WithoutAUsableRecordGettersFallBackAndSettersOnlyCommit) {
  struct Layout {
    const char* what;
    sim::DriverOptions driver;
  };
  sim::DriverOptions none;
  none.privateRecord = false;
  // A record fits as long as its offset is at most extraSize - kPrivateRecordSize. One more puts
  // its last byte just outside the area, the smallest overrun there is, so this catches a bound
  // that is off by one.
  sim::DriverOptions cutShort;  // the marker lies one byte too near the end
  cutShort.recordOffset = cutShort.extraSize - sim::kPrivateRecordSize + 1;
  sim::DriverOptions tiny;  // an area too small even for the marker
  tiny.extraSize = 2;
  tiny.privateRecord = false;
  for (const Layout& layout : {Layout{"no record", none}, Layout{"record cut short", cutShort},
                               Layout{"two-byte area", tiny}}) {
    // Installed on top of the fixture's machine for one round only. TearDown looks at machine_ and
    // not at this one, which is why the loop ends with its own check of open printers.
    sim::Machine machine;
    sim::ScopedInstall install(machine);
    ASSERT_TRUE(machine.AddPrinter(kPrinter, layout.driver));
    // The user's DEVMODE is a copy of the driver's with the orientation set to 2, landscape. The
    // copy is raw bytes, so the field is written through its offset. devMode then stays untouched,
    // as the setters' results are compared with it byte for byte.
    auto devMode = machine.DriverDefault(kPrinter);
    StoreU16(&devMode[offsetof(platform::DevModeA, dmOrientation)], 2);
    machine.SetUserDevMode(kPrinter, devMode);

    CPrinterSettings s(kPrinter);
    for (const RecordGetter& g : kRecordGetters)
      EXPECT_EQ(g.call(s), g.fallback) << g.name << ", " << layout.what;
    // The public fields are still read.
    EXPECT_EQ(s.GetPageOrientation(), ORIENTATION_LANDSCAPE) << layout.what;
    EXPECT_EQ(s.GetResolution(), RESOLUTION_300) << layout.what;

    for (const RecordSetter& setter : kRecordSetters) {
      // Both counts are taken afresh before each setter, so every row is judged alone: exactly one
      // store and one broadcast. A setter that gave up early or committed twice would fail by
      // name.
      const int sent = machine.DevModeChangeCount(kPrinter);
      const int stored = machine.Counts(kPrinter).stored;
      setter.call(s);
      EXPECT_EQ(machine.UserDevMode(kPrinter), devMode) << setter.name << ", " << layout.what;
      EXPECT_EQ(machine.Counts(kPrinter).stored, stored + 1) << setter.name << ", " << layout.what;
      EXPECT_EQ(machine.DevModeChangeCount(kPrinter), sent + 1)
          << setter.name << ", " << layout.what;
    }
    // s is still alive here, so it may not keep a printer handle between calls.
    EXPECT_EQ(machine.OpenPrinterCount(), 0) << layout.what;
  }
}

TEST_F(SimSettingsTest, OrientationIsStoredAsItsLow16BitsAndReadSigned) {
  // The stand-in's driver takes any orientation; a real one may refuse these.
  ASSERT_TRUE(machine_.AddPrinter(kPrinter));
  CPrinterSettings s(kPrinter);
  struct Case {
    int set;
    int readsAs;
  };
  // 0x18000 loses bit 16 and leaves 0x8000, which reads as -32768 in a signed 16-bit field; -1
  // leaves 0xFFFF and reads as -1 again. 0x7FFF, the largest positive value, comes through
  // unchanged.
  for (const Case c : {Case{0, 0}, Case{-1, -1}, Case{0x18000, -32768}, Case{0x7FFF, 0x7FFF}}) {
    s.SetPageOrientation(static_cast<ORIENTATION>(c.set));
    const auto dm = machine_.UserDevMode(kPrinter);
    ASSERT_TRUE(dm);
    EXPECT_EQ(LoadI16(&(*dm)[offsetof(platform::DevModeA, dmOrientation)]), c.readsAs) << c.set;
    EXPECT_EQ(s.GetPageOrientation(), c.readsAs) << c.set;
  }
}

TEST_F(SimSettingsTest, TextGoesInAnsiAndComesBackOem) {
  // Code page 1252 in, 437 out: e-acute is 0xE9 going in and 0x82 coming out.
  machine_.SetCodePages(1252, 437);
  ASSERT_TRUE(machine_.AddPrinter(kPrinter));
  CPrinterSettings s(kPrinter);
  // A hex escape takes in every hex digit that follows. Here the l ends it; a name going on with a
  // to f would have to be split into two literals.
  s.SetImageFileName("h\xE9llo");
  const auto dm = machine_.UserDevMode(kPrinter);
  ASSERT_TRUE(dm);
  // Three offsets add up: the public part, the record within the driver's extra area, and the
  // field within the record. With a public part of 156 bytes and a record offset of 64, the record
  // begins at byte 220.
  const std::size_t at = platform::kDevModePublicSize + machine_.Driver(kPrinter)->recordOffset +
                         LayoutOf(BlockField::ImageFileName).offset;
  // Text is held as 16-bit units, so the h fills the first two bytes and the e-acute starts at the
  // third.
  EXPECT_EQ(LoadU16(&(*dm)[at + 2]), 0x00E9);
  EXPECT_STREQ(s.GetImageFileName(), "h\x82llo");
}

// The setters return nothing, so a refusal shows only on the machine: no broadcast goes out and no
// user DEVMODE appears.
TEST_F(SimSettingsTest, NothingIsLeftOpenWhenTheDriverRefuses) {
  sim::DriverOptions refusing;
  refusing.refuseMerge = true;
  ASSERT_TRUE(machine_.AddPrinter(kPrinter, refusing));
  CPrinterSettings s(kPrinter);
  for (const RecordSetter& setter : kRecordSetters) setter.call(s);
  EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), 0);
  EXPECT_FALSE(machine_.UserDevMode(kPrinter));
  // Called for their effect on handles and buffers, on an object whose setters have all been
  // refused; the values aren't compared.
  for (const RecordGetter& g : kRecordGetters) g.call(s);
  // TearDown checks handles and buffers.
}

}  // namespace
}  // namespace ps::test
