// The settings kept only in the driver's private record: shapes, clamps,
// texts that fit or are rejected, and the string getters' result buffers.
#include <climits>
#include <cstring>
#include <string>

#include "settings_fixture.h"

namespace ps::test {
namespace {

// The field's bytes as an unsigned number of the field's width.
std::uint32_t RawField(const Bytes& dm, std::size_t at, std::size_t bytes) {
  // The width comes from the field's layout. The result is never sign-extended, so -3 in a
  // two-byte field shows as 0xFFFD.
  switch (bytes) {
    case 4:
      return LoadU32(&dm[at]);
    case 2:
      return LoadU16(&dm[at]);
    default:
      return dm[at];
  }
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class RecordTest : public SettingsTest {};

TEST_F(RecordTest, NumbersFlagsAndClamps) {
  struct Case {
    BlockField field;
    int set;
    std::uint32_t stored;  // the field's bytes
    int readsAs;
  };
  // The JPEG qualities are held to 1..100 and the PDF one to 0..100. The port and the offsets keep
  // their low 16 bits: 70000 - 65536 gives port 4464, and an offset of 40000 reads back as -25536
  // because offsets are signed. Any fax value but zero becomes 1.
  const Case cases[] = {
      {BlockField::JpegQuality, 0, 1, 1},
      {BlockField::JpegQuality, 250, 100, 100},
      {BlockField::JpegQuality, 101, 100, 100},
      {BlockField::JpegQuality, 1, 1, 1},
      {BlockField::JpegQuality, 85, 85, 85},
      {BlockField::JpegQuality, INT_MIN, 1, 1},
      {BlockField::TiffJpegQuality, 0, 1, 1},
      {BlockField::TiffJpegQuality, 250, 100, 100},
      {BlockField::TiffJpegQuality, 100, 100, 100},
      {BlockField::TiffJpegQuality, -9, 1, 1},
      {BlockField::PdfImageQuality, -5, 0, 0},
      {BlockField::PdfImageQuality, 0, 0, 0},
      {BlockField::PdfImageQuality, 101, 100, 100},
      {BlockField::PdfImageQuality, INT_MAX, 100, 100},
      {BlockField::PdfImageQuality, 50, 50, 50},
      {BlockField::FtpPort, 21, 21, 21},
      {BlockField::FtpPort, 65535, 0xFFFF, 65535},
      {BlockField::FtpPort, 65536 + 21, 21, 21},
      {BlockField::FtpPort, 70000, 4464, 4464},
      {BlockField::FtpPort, -1, 0xFFFF, 65535},
      {BlockField::RedirectOffsetX, -3, 0xFFFD, -3},
      {BlockField::RedirectOffsetX, 40000, 40000, 40000 - 65536},
      {BlockField::RedirectOffsetX, 32767, 32767, 32767},
      {BlockField::RedirectOffsetX, 65536 + 5, 5, 5},
      {BlockField::RedirectOffsetY, 32768, 0x8000, -32768},
      {BlockField::RedirectOffsetY, -32768, 0x8000, -32768},
      {BlockField::RedirectOffsetY, 12, 12, 12},
      {BlockField::JpegProgressive, 1, 1, 1},
      {BlockField::JpegProgressive, 0, 0, 0},
      {BlockField::ForceFaxResolution, 7, 1, 1},
      {BlockField::ForceFaxResolution, -1, 1, 1},
      {BlockField::ForceFaxResolution, 0, 0, 0},
      // Values the driver gives meaning to pass through, enumerator or not.
      {BlockField::ImageFormat, 1234, 1234, 1234},
      {BlockField::ImageFormat, -1, 0xFFFFFFFF, -1},
      {BlockField::FillOrder, 1, 1, 1},
      {BlockField::PageMode, 1, 1, 1},
      {BlockField::Segmentation, 7, 7, 7},
      {BlockField::PrintMaxPage, -7, static_cast<std::uint32_t>(-7), -7},
      {BlockField::PrintMaxPage, INT_MAX, 0x7FFFFFFF, INT_MAX},
      {BlockField::SaveMode, 1, 1, 1},
      {BlockField::TextCodeMode, INT_MIN, 0x80000000, INT_MIN},
      {BlockField::EmbedFonts, 2, 2, 2},
      {BlockField::EmbedFonts, 99, 99, 99},
      {BlockField::PdfVersion, 17, 17, 17},
  };
  CPrinterSettings s(printer_.c_str());
  for (const Case& c : cases) {
    const NumericSetting& setting = NumericSettingOf(c.field);
    const std::string what = std::string(setting.name) + " " + std::to_string(c.set);
    const Bytes before = Stored();
    setting.set(s, c.set);
    const Bytes after = Stored();
    // The raw bytes are checked as well as the getter, since a setter and a getter with matching
    // mistakes would agree with each other.
    EXPECT_EQ(RawField(after, At(c.field), LayoutOf(c.field).bytes), c.stored) << what;
    ExpectOnlyChanged(before, after, {RangeOf(c.field)}, what);
    EXPECT_EQ(setting.get(s), c.readsAs) << what;
  }
}

TEST_F(RecordTest, FlagsStoreZeroOrOne) {
  CPrinterSettings s(printer_.c_str());
  for (const NumericSetting& setting : RecordNumericSettings()) {
    // Selected by the layout's shape, so a flag added to the table is covered without a change
    // here.
    if (LayoutOf(setting.field).shape != FieldShape::Flag) continue;
    // Switches the flag on over the pattern byte, then off, then on again, so both directions are
    // seen.
    for (const bool value : {true, false, true}) {
      const Bytes before = Stored();
      setting.set(s, value);
      const Bytes after = Stored();
      EXPECT_EQ(after[At(setting.field)], value ? 1 : 0) << setting.name;
      ExpectOnlyChanged(before, after, {RangeOf(setting.field)}, setting.name);
      EXPECT_EQ(setting.get(s), value ? 1 : 0) << setting.name;
    }
  }
}

TEST_F(RecordTest, GettersReadWhatTheDriverStored) {
  struct Case {
    BlockField field;
    std::uint32_t stored;
    int readsAs;
  };
  // JpegProgressive is on only when the whole field equals 1: 0x101 reads as 0 although its low
  // byte is 1. ForceFaxResolution and SimulatePaper take any value but zero as on. The limits
  // belong to the setters, so a stored quality of 250 is read as 250.
  const Case cases[] = {
      {BlockField::JpegProgressive, 2, 0},       {BlockField::JpegProgressive, 0x101, 0},
      {BlockField::JpegProgressive, 1, 1},       {BlockField::JpegProgressive, 0xFFFFFFFF, 0},
      {BlockField::ForceFaxResolution, 0x80, 1}, {BlockField::ForceFaxResolution, 2, 1},
      {BlockField::SimulatePaper, 0xFF, 1},      {BlockField::AutoOpen, 0, 0},
      {BlockField::FtpPort, 0xFFFF, 65535},      {BlockField::RedirectOffsetY, 0xFFFF, -1},
      {BlockField::JpegQuality, 250, 250},       {BlockField::PdfImageQuality, 0xFFFFFFFB, -5},
  };
  CPrinterSettings s(printer_.c_str());
  for (const Case& c : cases) {
    Edit([&](Bytes& dm) {
      // Writes the low byte first and stops at the field's width, so the same loop serves fields
      // of one, two and four bytes.
      for (std::size_t i = 0; i < LayoutOf(c.field).bytes; ++i)
        dm[At(c.field) + i] = static_cast<std::uint8_t>(c.stored >> (8 * i));
    });
    const NumericSetting& setting = NumericSettingOf(c.field);
    EXPECT_EQ(setting.get(s), c.readsAs) << setting.name << " holding " << c.stored;
  }
}

// Text of `units` characters, cycling through the alphabet.
std::string Letters(std::size_t units) {
  std::string text;
  // Neighbouring characters differ, so a unit that is lost or shifted shows up, which a run of one
  // letter would hide.
  for (std::size_t i = 0; i < units; ++i) text.push_back(static_cast<char>('a' + i % 26));
  return text;
}

std::u16string Widened(const std::string& ascii) {
  // Each char becomes one unit as it stands, which is right for ASCII only.
  return std::u16string(ascii.begin(), ascii.end());
}

TEST_F(RecordTest, TextsFitOrAreRejected) {
  CPrinterSettings s(printer_.c_str());
  for (const TextSetting& setting : RecordTextSettings()) {
    const ByteRange field = RangeOf(setting.field);
    auto expectStoredText = [&](const std::string& text, const std::string& what) {
      const Bytes dm = Stored();
      // Runs one step past the text, to the unit that must be the zero terminator.
      for (std::size_t i = 0; i <= text.size(); ++i)
        ASSERT_EQ(LoadU16(&dm[field.begin + 2 * i]), i < text.size() ? text[i] : 0)
            << what << ", unit " << i;
    };

    // A short text changes its units and its terminator, nothing more.
    Bytes before = Stored();
    setting.set(s, "ab");
    // Two units and the terminator make 6 bytes. What stood in the field after them must stay, so
    // the setter may not clear the rest.
    ExpectOnlyChanged(before, Stored(), {One(field.begin, 6)}, std::string(setting.name) + " ab");
    EXPECT_STREQ(setting.get(s), "ab") << setting.name;

    // The longest text that fits: capacity - 1 units and the terminator.
    const std::string longest = Letters(setting.capacity - 1);
    before = Stored();
    setting.set(s, longest.c_str());
    ExpectOnlyChanged(before, Stored(), {field}, std::string(setting.name) + " longest");
    expectStoredText(longest, std::string(setting.name) + " longest");
    EXPECT_EQ(std::string(setting.get(s)), longest) << setting.name;

    // One unit too long, or no text at all: rejected, nothing changes.
    const std::string tooLong = Letters(setting.capacity);
    before = Stored();
    // Two refused calls follow, and each still commits the unchanged DEVMODE, hence the two
    // broadcasts expected below.
    const int sent = Broadcasts();
    setting.set(s, tooLong.c_str());
    setting.set(s, nullptr);
    EXPECT_EQ(Stored(), before) << setting.name << " took a rejected text";
    EXPECT_EQ(Broadcasts(), sent + 2) << setting.name << ": a rejection still commits";
    EXPECT_EQ(std::string(setting.get(s)), longest) << setting.name;

    // The empty text is a text: only its terminator is written.
    before = Stored();
    setting.set(s, "");
    // One terminator is 2 bytes. The longest text's other units remain in the field, but the
    // getter stops at the zero in front of them.
    ExpectOnlyChanged(before, Stored(), {One(field.begin, 2)},
                      std::string(setting.name) + " empty");
    EXPECT_STREQ(setting.get(s), "") << setting.name;
  }
}

TEST_F(RecordTest, PasswordsOfNineteenFitTwentyDoNot) {
  // 20 units hold 19 characters and the terminator.
  CPrinterSettings s(printer_.c_str());
  // Member pointers let one loop run both passwords through the public class directly, with no use
  // of the settings table.
  struct Password {
    void (CPrinterSettings::*set)(const char*);
    const char* (CPrinterSettings::*get)();
  };
  for (const Password p :
       {Password{&CPrinterSettings::SetFtpPassword, &CPrinterSettings::GetFtpPassword},
        Password{&CPrinterSettings::SetPdfOpenPassword, &CPrinterSettings::GetPdfOpenPassword}}) {
    const std::string nineteen(19, 'q');
    (s.*p.set)(nineteen.c_str());
    EXPECT_EQ(std::string((s.*p.get)()), nineteen);
    (s.*p.set)(std::string(20, 'r').c_str());
    // Still the earlier text: the twenty characters were refused whole and not cut down to
    // nineteen.
    EXPECT_EQ(std::string((s.*p.get)()), nineteen);
  }
}

TEST_F(RecordTest, RedirectPrinterNameOf128IsRejected) {
  CPrinterSettings s(printer_.c_str());
  s.SetRedirectPrinterName("Office Printer");
  const Bytes before = Stored();
  // The lengths are written out here instead of taken from the table, so a wrong capacity in the
  // table cannot hide a wrong limit.
  s.SetRedirectPrinterName(std::string(128, 'P').c_str());
  EXPECT_EQ(Stored(), before);
  EXPECT_STREQ(s.GetRedirectPrinterName(), "Office Printer");
  s.SetRedirectPrinterName(std::string(127, 'P').c_str());
  EXPECT_EQ(std::string(s.GetRedirectPrinterName()), std::string(127, 'P'));
}

TEST_F(RecordTest, ResultBufferIsSharedAndOverwritten) {
  // A second printer with its own stored text shows that the buffer is shared between objects and
  // not merely between calls on one of them.
  const std::string other = machine().AddVirtualPrinter("Second Output Printer");
  CPrinterSettings s(printer_.c_str());
  CPrinterSettings t(other.c_str());
  s.SetFtpHostName("first.example");
  t.SetFtpHostName("second.example");
  s.SetFtpUserName("user");

  const char* first = s.GetFtpHostName();
  EXPECT_STREQ(first, "first.example");
  const char* again = t.GetFtpHostName();
  // Compares the pointers, not the texts. A caller that needs a result beyond the next call must
  // copy it.
  EXPECT_EQ(again, first) << "each getter has one buffer for all objects";
  EXPECT_STREQ(first, "second.example") << "the next call overwrites the text";

  // Another getter has a buffer of its own.
  const char* user = s.GetFtpUserName();
  EXPECT_NE(user, first);
  EXPECT_STREQ(user, "user");
  // The user name call in between did not disturb the host name's buffer.
  EXPECT_STREQ(first, "second.example");
}

TEST_F(RecordTest, TextTooLongForTheResultKeepsThePreviousResult) {
  // A field with no terminator holds 260 units; with a terminator that is 261
  // bytes, more than the result buffer's 260.
  CPrinterSettings s(printer_.c_str());
  // Puts a known text into the result buffer, so that the failed read below has something to leave
  // in place.
  s.SetImageFilePath("C:\\out");
  const char* result = s.GetImageFilePath();
  EXPECT_STREQ(result, "C:\\out");
  // Poked in, because the setter refuses 260 units and could not bring about a field without a
  // terminator.
  PokeText(BlockField::ImageFilePath, Widened(std::string(260, 'x')));
  // The same pointer comes back and the old text is still in it, so the caller gets neither null
  // nor a shortened path.
  EXPECT_EQ(s.GetImageFilePath(), result);
  EXPECT_STREQ(result, "C:\\out");
  // 259 units and the terminator fit.
  PokeText(BlockField::ImageFilePath, Widened(std::string(259, 'y')) + u'\0');
  // 259 characters and the terminator take exactly the 260 bytes of the buffer, the longest result
  // it can return.
  EXPECT_EQ(std::string(s.GetImageFilePath()), std::string(259, 'y'));
}

}  // namespace
}  // namespace ps::test
