/*
 * Builds the stored DEVMODE that the settings tests start from, and the tables of settings they
 * loop over. SetUp fills the driver-extra area with a pattern, marks the record and stores the
 * result. From then on the pokes go through Edit, which reads the stored DEVMODE, changes the copy
 * and stores it whole. Tests take a copy before and after a setter and give both to
 * ExpectOnlyChanged, which reports bytes that changed outside the permitted ranges. The two tables
 * tie each record field to its accessors on the members, on a view and on an edit, so that one
 * loop can cover them all.
 */
#include "settings_fixture.h"

#include <sstream>

namespace ps::test {

// Since 7 is odd, the byte takes 256 different values before it repeats. Index 234 would give
// 0x77, the marker, and gets 0x5C instead; otherwise stray pattern bytes could pass for a record.
std::uint8_t PatternByte(std::size_t i) {
  auto v = static_cast<std::uint8_t>(i * 7 + 0x11);
  return v == PrivateSettingsBlock::kMarkerByte ? 0x5C : v;
}

void SettingsTest::SetUp() {
  MachineTest::SetUp();
  printer_ = machine().AddVirtualPrinter("Output Settings Printer");
  recordOffset_ = machine().RecordOffsetInExtra(printer_);
  Bytes dm = machine().CurrentDevMode(printer_);
  // Stops here if the record would not fit, as the fill and the later pokes index into it
  // unchecked.
  ASSERT_GE(dm.size(), platform::kDevModePublicSize + recordOffset_ + PrivateSettingsBlock::kSize);
  for (std::size_t i = platform::kDevModePublicSize; i < dm.size(); ++i) {
    const std::size_t inExtra = i - platform::kDevModePublicSize;
    // The record opens with three marker bytes. The other bytes take the pattern by their DEVMODE
    // offset, not by their place in the record.
    const bool marker = inExtra >= recordOffset_ && inExtra < recordOffset_ + 3;
    dm[i] = marker ? PrivateSettingsBlock::kMarkerByte : PatternByte(i);
  }
  Store(dm);
}

Bytes SettingsTest::Stored() {
  auto dm = machine().UserDevMode(printer_);
  // An EXPECT, because a fatal assertion cannot be used in a function that returns a value. The
  // zero-filled replacement is long enough for every record field, so callers can still index it.
  EXPECT_TRUE(dm.has_value()) << "no stored DEVMODE";
  return dm.value_or(
      Bytes(platform::kDevModePublicSize + recordOffset_ + PrivateSettingsBlock::kSize));
}

void SettingsTest::Edit(const std::function<void(Bytes&)>& change) {
  Bytes dm = Stored();
  change(dm);
  Store(dm);
}

void SettingsTest::PokeText(BlockField f, const std::u16string& units) {
  // Writes exactly the units given and checks no length: more units than the field holds would run
  // into whatever follows it.
  Edit([&](Bytes& dm) {
    for (std::size_t i = 0; i < units.size(); ++i)
      StoreU16(&dm[At(f) + 2 * i], static_cast<std::uint16_t>(units[i]));
  });
}

void SettingsTest::DropRecord() {
  // Changing the first of the three marker bytes is enough for the record to count as absent; the
  // other fields keep their bytes.
  Edit([&](Bytes& dm) { dm[platform::kDevModePublicSize + recordOffset_] = 0x76; });
}

void SettingsTest::ExpectOnlyChanged(const Bytes& before, const Bytes& after,
                                     std::initializer_list<ByteRange> allowed,
                                     const std::string& what) {
  // Different lengths end the check, since the loop uses one index for both.
  ASSERT_EQ(before.size(), after.size()) << what;
  std::ostringstream stray;
  int count = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    bool mayChange = false;
    for (const ByteRange& r : allowed) mayChange = mayChange || (i >= r.begin && i < r.end);
    // The count goes up for every stray byte, but only the first eight are written out, which
    // keeps the message readable.
    if (!mayChange && before[i] != after[i] && count++ < 8)
      stray << " [" << i << "] " << int(before[i]) << "->" << int(after[i]);
  }
  EXPECT_EQ(count, 0) << what << ": bytes changed outside the setting:" << stray.str();
}

// Name must match the accessors' spelling, as it is pasted behind Set and Get: FtpPort becomes
// SetFtpPort and GetFtpPort. The lambdas capture nothing and so convert to the plain function
// pointers of the struct.
#define PS_NUMERIC(Name, Field, Type, Fallback)                                         \
  NumericSetting {                                                                      \
#Name, BlockField::Field,                                                             \
        [](CPrinterSettings& s, int v) { s.Set##Name(static_cast<Type>(v)); },            \
        [](CPrinterSettings& s) { return static_cast<int>(s.Get##Name()); }, Fallback,    \
        [](const CPrinterSettingsView& s) { return static_cast<int>(s.Get##Name()); },    \
        [](CPrinterSettingsEdit& e, int v) { e.Set##Name(static_cast<Type>(v)); } \
  }

// Built on the first call and kept, so references to its entries stay valid for the whole run.
const std::vector<NumericSetting>& RecordNumericSettings() {
  static const std::vector<NumericSetting> settings = {
      PS_NUMERIC(CurImageFileFormat, ImageFormat, IMAGE_FORMAT, 0),
      PS_NUMERIC(FillOrder, FillOrder, FILL_ORDER, 0),
      PS_NUMERIC(TiffJPEGQuality, TiffJpegQuality, int, 0),
      PS_NUMERIC(PageMode, PageMode, PAGE_MODE, 0),
      PS_NUMERIC(Segmentation, Segmentation, SEGMENTATION, 0),
      PS_NUMERIC(PrintMaxPage, PrintMaxPage, int, 0),
      PS_NUMERIC(SaveMode, SaveMode, SAVE_MODE, 0),
      PS_NUMERIC(OverwriteExistingFile, OverwriteExistingFile, bool, 0),
      PS_NUMERIC(AutoOpenMode, AutoOpen, bool, 0),
      PS_NUMERIC(AllowRunNotifyApp, AllowRunNotifyApp, bool, 0),
      PS_NUMERIC(CanRedirectToPrinter, CanRedirectToPrinter, bool, 0),
      PS_NUMERIC(RedirectPrinterOffset_x, RedirectOffsetX, int, 0),
      PS_NUMERIC(RedirectPrinterOffset_y, RedirectOffsetY, int, 0),
      PS_NUMERIC(CanTransferToFtp, CanTransferToFtp, bool, 0),
      PS_NUMERIC(FtpPort, FtpPort, int, 21),
      PS_NUMERIC(JPEGQuality, JpegQuality, int, 0),
      PS_NUMERIC(JpegProgressive, JpegProgressive, bool, 0),
      PS_NUMERIC(TextCodeMode, TextCodeMode, int, 0),
      PS_NUMERIC(EmbedFonts, EmbedFonts, EMBED_FONTS, 0),
      PS_NUMERIC(PdfVer, PdfVersion, int, 0),
      PS_NUMERIC(PdfImageQuality, PdfImageQuality, int, 1),
      PS_NUMERIC(PdfOpenNeedPassword, PdfOpenNeedPassword, bool, 0),
      PS_NUMERIC(ForceFaxResolution, ForceFaxResolution, int, 0),
      PS_NUMERIC(SimulateVPrinterPaper, SimulatePaper, bool, 0),
  };
  return settings;
}
#undef PS_NUMERIC

const NumericSetting& NumericSettingOf(BlockField f) {
  for (const NumericSetting& s : RecordNumericSettings())
    if (s.field == f) return s;
  ADD_FAILURE() << "no numeric setting for field " << static_cast<int>(f);
  // Gives the caller a valid reference after the failure has been recorded.
  return RecordNumericSettings().front();
}

#define PS_TEXT(Name, Field, Capacity)                                     \
  TextSetting {                                                            \
#Name, BlockField::Field,                                                \
        [](CPrinterSettings& s, const char* t) { s.Set##Name(t); },          \
        [](CPrinterSettings& s) { return s.Get##Name(); }, Capacity,         \
        [](const CPrinterSettingsView& s) { return s.Get##Name(); },         \
        [](CPrinterSettingsEdit& e, const char* t) { return e.Set##Name(t); } \
  }

// The capacity counts the terminator, so 20 means 19 characters at most.
const std::vector<TextSetting>& RecordTextSettings() {
  static const std::vector<TextSetting> settings = {
      PS_TEXT(ImageFilePath, ImageFilePath, 260),
      PS_TEXT(ImageFileName, ImageFileName, 260),
      PS_TEXT(NotifyAppPath, NotifyAppPath, 260),
      PS_TEXT(RedirectPrinterName, RedirectPrinterName, 128),
      PS_TEXT(FtpHostName, FtpHostName, 56),
      PS_TEXT(FtpUserName, FtpUserName, 56),
      PS_TEXT(FtpPassword, FtpPassword, 20),
      PS_TEXT(FtpDirector, FtpDirectory, 260),
      PS_TEXT(PdfOpenPassword, PdfOpenPassword, 20),
  };
  return settings;
}
#undef PS_TEXT

}  // namespace ps::test
