// What only the real spooler can show: the print server's printer with
// Wine's own PostScript driver behind it (a DEVMODE without the private
// record), the stand-in driver refusing a merge, the record at other places
// of a real driver's area, printer names at the spooler's limits, and a
// registry branch the user may only read.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/le_bytes.h"
#include "platform/types.h"
#include "printer_settings.h"
#include "support/test_machine.h"
#include "win32/driver/test_driver_layout.h"
#include "win32/win32_test_machine.h"

namespace ps::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kOrientationAt = offsetof(platform::DevModeA, dmOrientation);
constexpr std::size_t kExtraAt = platform::kDevModePublicSize;
constexpr std::size_t kJpegQualityAt = 3192;

class WineSpoolerTest : public MachineTest {
 protected:
  Win32TestMachine& win32() { return static_cast<Win32TestMachine&>(machine()); }
};

// ---- The print server's printer ----

class ServerPrinterTest : public WineSpoolerTest {
 protected:
  void SetUp() override {
    WineSpoolerTest::SetUp();
    const auto name = Win32TestMachine::ServerPrinter();
    if (!name) GTEST_SKIP() << "this run has no print server";
    printer_ = *name;
    saved_ = machine().UserDevMode(printer_);
  }
  // The queue lives for the whole run: each case leaves its DEVMODE as found.
  void TearDown() override {
    if (saved_) machine().SetUserDevMode(printer_, *saved_);
    WineSpoolerTest::TearDown();
  }

  std::string printer_;
  std::optional<Bytes> saved_;
};

TEST_F(ServerPrinterTest, ListedWithWinesDriverAndNoPrivateRecord) {
  DWORD needed = 0, count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(
      EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count));
  bool listed = false;
  for (DWORD i = 0; i < count; ++i) {
    PRINTER_INFO_4A info;
    std::memcpy(&info, buffer.data() + i * sizeof info, sizeof info);
    listed = listed || printer_ == info.pPrinterName;
  }
  ASSERT_TRUE(listed) << printer_ << " is not in the spooler's list";

  CPrinterSettings s(nullptr);
  EXPECT_EQ(s.SetPrinterName(printer_.c_str()), 0);
  const Bytes current = machine().CurrentDevMode(printer_);
  ASSERT_GE(current.size(), platform::kDevModePublicSize);
  const std::uint16_t extra = LoadU16(&current[offsetof(platform::DevModeA, dmDriverExtra)]);
  EXPECT_LT(extra, driver::kRecordSize) << "no room for a private record";
  EXPECT_EQ(current.size(), platform::kDevModePublicSize + extra);
  EXPECT_FALSE(s.TakeSnapshot().HasPrivateRecord());
}

TEST_F(ServerPrinterTest, PublicFieldsRoundTripThroughItsDriver) {
  CPrinterSettings s(printer_.c_str());
  s.SetPageOrientation(ORIENTATION_LANDSCAPE);
  EXPECT_EQ(s.GetPageOrientation(), ORIENTATION_LANDSCAPE);
  const auto stored = machine().UserDevMode(printer_);
  ASSERT_TRUE(stored);
  EXPECT_EQ(LoadI16(&(*stored)[kOrientationAt]), 2);
  s.SetPageOrientation(ORIENTATION_PORTRAIT);
  EXPECT_EQ(s.GetPageOrientation(), ORIENTATION_PORTRAIT);
  EXPECT_EQ(machine().DevModeChangeCount(printer_), 2);
}

TEST_F(ServerPrinterTest, RecordSettingsFallBackAndStillCommit) {
  CPrinterSettings s(printer_.c_str());
  const Bytes before = machine().CurrentDevMode(printer_);
  s.SetJPEGQuality(50);
  s.SetFtpPort(2121);
  s.SetPdfImageQuality(10);
  s.SetDitherColorThreshold(DITHER_COLOR_THRESHOLD_HIGH);
  EXPECT_EQ(machine().DevModeChangeCount(printer_), 4) << "each setter commits";
  EXPECT_EQ(machine().CurrentDevMode(printer_), before) << "nothing of the DEVMODE changed";
  EXPECT_EQ(s.GetJPEGQuality(), 0);
  EXPECT_EQ(s.GetFtpPort(), 21);
  EXPECT_EQ(s.GetPdfImageQuality(), 1);
  EXPECT_EQ(s.GetDitherColorThreshold(), 2);
}

// One page printed to a file through the queue, with the DEVMODE given (or
// the printer's defaults for null); the PostScript Wine's driver wrote.
std::string PrintPage(const std::string& printer, const void* devMode, const char* file) {
  char dir[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, dir);
  const std::string path = std::string(dir) + file;
  DeleteFileA(path.c_str());
  HDC dc = CreateDCA(nullptr, printer.c_str(), nullptr, static_cast<const DEVMODEA*>(devMode));
  if (dc == nullptr) return "CreateDC failed";
  DOCINFOA doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = "printer-settings job";
  doc.lpszOutput = path.c_str();
  if (StartDocA(dc, &doc) > 0) {
    StartPage(dc);
    TextOutA(dc, 100, 100, "page", 4);
    EndPage(dc);
    EndDoc(dc);
  }
  DeleteDC(dc);
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
    std::fclose(f);
  }
  DeleteFileA(path.c_str());
  return text;
}

TEST_F(ServerPrinterTest, AJobPrintsInItsOwnOrientationAndTheDefaultsInTheUsers) {
  CPrinterSettings s(printer_.c_str());
  s.SetPageOrientation(ORIENTATION_PORTRAIT);
  const auto stored = machine().UserDevMode(printer_);
  const int announced = machine().DevModeChangeCount(printer_);

  auto e = s.BeginEdit();
  e.SetPageOrientation(ORIENTATION_LANDSCAPE);
  const CPrinterJobDevMode job(e);
  ASSERT_TRUE(job.IsValid());
  EXPECT_EQ(machine().UserDevMode(printer_), stored) << "the job stored nothing";
  EXPECT_EQ(machine().DevModeChangeCount(printer_), announced);

  const std::string withJob = PrintPage(printer_, job.DevMode(), "ps-job-landscape.ps");
  EXPECT_NE(withJob.find("%%Orientation: Landscape"), std::string::npos) << withJob.substr(0, 400);
  const std::string withDefaults = PrintPage(printer_, nullptr, "ps-job-defaults.ps");
  EXPECT_NE(withDefaults.find("%%Orientation: Portrait"), std::string::npos)
      << withDefaults.substr(0, 400);
  EXPECT_EQ(s.GetPageOrientation(), ORIENTATION_PORTRAIT);
}

// ---- The stand-in driver under the real spooler ----

TEST_F(WineSpoolerTest, RefusedMergeStoresAndAnnouncesNothing) {
  const std::string printer = machine().AddVirtualPrinter("Refusing Printer");
  CPrinterSettings s(printer.c_str());
  s.SetJPEGQuality(40);
  const auto before = machine().UserDevMode(printer);
  ASSERT_TRUE(before);
  const int announced = machine().DevModeChangeCount(printer);

  win32().SetDriverRefusesMerge(printer, true);
  s.SetPageOrientation(ORIENTATION_LANDSCAPE);
  s.SetJPEGQuality(90);
  s.SetFtpHostName("refused.example");
  EXPECT_EQ(machine().UserDevMode(printer), before);
  EXPECT_EQ(machine().DevModeChangeCount(printer), announced);
  // Reading needs no merge.
  EXPECT_EQ(s.GetJPEGQuality(), 40);
  EXPECT_EQ(s.GetPageOrientation(), ORIENTATION_PORTRAIT);

  win32().SetDriverRefusesMerge(printer, false);
  s.SetJPEGQuality(90);
  EXPECT_EQ(s.GetJPEGQuality(), 90);
  EXPECT_EQ(machine().DevModeChangeCount(printer), announced + 1);
}

TEST_F(WineSpoolerTest, RecordIsFoundWhereverTheDriverPutsIt) {
  for (const std::size_t offset :
       {std::size_t{0}, std::size_t{1}, std::size_t{61}, std::size_t{700},
        driver::kDefaultExtraSize - driver::kRecordSize}) {
    SCOPED_TRACE(offset);
    const std::string printer =
        win32().AddVirtualPrinterWithRecordAt("Record At " + std::to_string(offset), offset);
    ASSERT_EQ(machine().RecordOffsetInExtra(printer), offset);
    CPrinterSettings s(printer.c_str());
    EXPECT_EQ(s.GetJPEGQuality(), 75) << "the driver's default";
    s.SetJPEGQuality(33);
    EXPECT_EQ(s.GetJPEGQuality(), 33);
    const auto stored = machine().UserDevMode(printer);
    ASSERT_TRUE(stored);
    ASSERT_GE(stored->size(), kExtraAt + offset + driver::kRecordSize);
    EXPECT_EQ(LoadI32(&(*stored)[kExtraAt + offset + kJpegQualityAt]), 33);
  }
}

// Wine keeps printer names of up to 255 characters; the library's access
// holds 255 bytes and a terminator, so the longest printer still works and a
// longer name is refused without touching anything.
TEST_F(WineSpoolerTest, PrinterNamesAtAndPastTheBuffer) {
  const std::string longest = machine().AddVirtualPrinter(std::string(255, 'n'));
  CPrinterSettings s(nullptr);
  ASSERT_EQ(s.SetPrinterName(longest.c_str()), 0);
  s.SetJPEGQuality(21);
  EXPECT_EQ(s.GetJPEGQuality(), 21);
  EXPECT_EQ(machine().DevModeChangeCount(longest), 1);

  for (const std::size_t length : {256, 300, 4000}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    EXPECT_EQ(s.SetPrinterName(name.c_str()), -1);
    EXPECT_EQ(s.GetPrinterName(), name);
    s.SetJPEGQuality(99);
    EXPECT_EQ(s.GetJPEGQuality(), 0);
    EXPECT_EQ(s.GetFtpPort(), 21);
  }
  EXPECT_EQ(CPrinterSettings(longest.c_str()).GetJPEGQuality(), 21);
}

// Wine 8 does not check KEY_CREATE_SUB_KEY on the parent: a new subkey under
// a key the user may only read is created, where Windows refuses (and so does
// the stand-in machine). So the keys here exist before they are closed to
// writes.
TEST_F(WineSpoolerTest, ReadOnlyBranchKeepsItsValues) {
  const std::string printer = machine().AddVirtualPrinter("Read Only Branch");
  const std::string branch = "Software\\" + printer;
  CPrinterSettings s(printer.c_str());
  s.SetForceExcelPage(false);
  s.SetPageHeader("before", 9, "Serif", 4, 5);
  win32().DenyWrites(Root::CurrentUser, View::Default, branch);

  s.SetForceExcelPage(true);
  EXPECT_FALSE(s.GetForceExcelPage());
  s.SetPageHeader("after", 10, "Sans", 1, 2);
  tagPageHeader header;
  std::memset(&header, 0x5A, sizeof header);
  ASSERT_TRUE(s.GetPageHeader(header));
  EXPECT_STREQ(header.content, "before");
  EXPECT_STREQ(header.fontName, "Serif");
  EXPECT_EQ(header.fontSize, 9);
  EXPECT_EQ(header.leftMargin, 4);
  EXPECT_EQ(header.topMargin, 5);
}

// Wine keeps the printer's global DEVMODE (levels 2 and 8) and the user's
// (level 9) in one place, and refuses a level-9 record without a DEVMODE:
// there is no default apart from the user's to go back to.
TEST_F(WineSpoolerTest, ResetFindsTheUsersDevModeIsThePrintersDefault) {
  const std::string printer = machine().AddVirtualPrinter("Reset Printer");
  CPrinterSettings s(printer.c_str());
  s.SetJPEGQuality(23);
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>(printer.c_str()), &h, nullptr));
  for (const DWORD level : {DWORD{2}, DWORD{8}}) {
    DWORD needed = 0;
    GetPrinterA(h, level, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterA(h, level, buffer.data(), needed, &needed)) << level;
    DEVMODEA* global = level == 2 ? reinterpret_cast<PRINTER_INFO_2A*>(buffer.data())->pDevMode
                                  : reinterpret_cast<PRINTER_INFO_8A*>(buffer.data())->pDevMode;
    ASSERT_NE(global, nullptr) << level;
    EXPECT_EQ(LoadI32(reinterpret_cast<const std::uint8_t*>(global) + kExtraAt +
                      driver::kDefaultRecordOffset + kJpegQualityAt),
              23)
        << "level " << level << " holds the user's change";
  }
  PRINTER_INFO_9A none{nullptr};
  EXPECT_FALSE(SetPrinterA(h, 9, reinterpret_cast<BYTE*>(&none), 0));
  ClosePrinter(h);

  const auto before = machine().UserDevMode(printer);
  const int announced = machine().DevModeChangeCount(printer);
  EXPECT_EQ(s.ResetToPrinterDefaults(), RESET_ALREADY_DEFAULT);
  EXPECT_EQ(machine().UserDevMode(printer), before);
  EXPECT_EQ(machine().DevModeChangeCount(printer), announced);
  EXPECT_EQ(s.GetJPEGQuality(), 23);
}

}  // namespace
}  // namespace ps::test
