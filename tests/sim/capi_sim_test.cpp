// The C interface over the stand-in machine, where a test controls what the
// driver and the code pages do: failures that store nothing, text that the
// ANSI code page cannot hold, and UTF-8 text landing in the record as the
// C++ class stores its ANSI equivalent.
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "devmode/private_block.h"
#include "platform/le_bytes.h"
#include "platform/sim/machine.h"
#include "platform/sim/persistent_store.h"
#include "printer_settings.h"
#include "printer_settings_c.h"
#include "schema/schema.h"
#include "settings/record_settings.h"
#include "sim/nothing_left.h"

namespace ps::test {
namespace {

// The name doubles as part of the registry paths the tests build, Software\<name>\..., and is
// plain ASCII, so it reads the same as the UTF-8 that ps_open takes and the ANSI that
// CPrinterSettings takes.
constexpr const char* kPrinter = "C Interface Printer";

// Gives each test its own simulated machine and one handle on kPrinter. A test that opens further
// printers keeps those handles in locals and closes them itself.
class CApiSimTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the handle is closed while the simulated machine is
  // still installed, and closed before the check for leftovers. handle_ may be null here, when a
  // test did not call Open or has already closed what it got.
  void TearDown() override {
    ps_close(handle_);
    ExpectNothingLeft(machine_, {.printers = ""});
  }
  // Adds kPrinter with the given driver behaviour and leaves the handle in handle_, which TearDown
  // closes. A second call overwrites handle_, so the earlier handle has to be closed first. The
  // checks are EXPECT because GoogleTest's ASSERT macros need a function that returns void.
  ps_printer* Open(const sim::DriverOptions& driver = {}) {
    EXPECT_TRUE(machine_.AddPrinter(kPrinter, driver));
    EXPECT_EQ(ps_open(kPrinter, &handle_), PS_OK);
    return handle_;
  }
  // The record's field as stored, in UTF-16 units up to the terminator.
  std::u16string StoredText(BlockField f) {
    // Empty when the user has no DEVMODE stored, in which case the text comes back empty too.
    const auto dm = machine_.UserDevMode(kPrinter);
    std::u16string text;
    if (!dm) return text;
    // Three offsets add up to the field's place in the stored bytes: the public DEVMODE, then the
    // record's position within the driver's private area, then the field's position within the
    // record.
    const std::size_t at =
        platform::kDevModePublicSize + machine_.Driver(kPrinter)->recordOffset + LayoutOf(f).offset;
    // The bound keeps both bytes of a unit inside the field: a field of 4 bytes is read at 0 and 2
    // and no further. Text that fills the field without a terminator therefore ends at the field's
    // edge.
    for (std::size_t i = 0; i + 1 < LayoutOf(f).bytes; i += 2) {
      const char16_t unit = LoadU16(&(*dm)[at + i]);
      if (unit == 0) break;
      text.push_back(unit);
    }
    return text;
  }

  // Declared before install_, which is constructed from it. Members are destroyed in reverse
  // order, so the installation ends before the machine it refers to does.
  sim::Machine machine_;
  sim::ScopedInstall install_{machine_};
  // Owned by the fixture. A test that closes it early sets it to null, or TearDown would close it
  // a second time.
  ps_printer* handle_ = nullptr;
};

// All three settings tried here live in the private record, so a driver without one fails them
// just as a driver that will not store does, but with a different status.
TEST_F(CApiSimTest, AFailingStoreStoresAndAnnouncesNothing) {
  struct Case {
    const char* what;
    sim::DriverOptions driver;
    int status;
  };
  sim::DriverOptions refusing;
  refusing.refuseMerge = true;
  sim::DriverOptions failing;
  failing.failSetPrinter = true;
  sim::DriverOptions noRecord;
  noRecord.privateRecord = false;
  // The first two drivers do have a record and fail at the moment of storing. The third has no
  // place for the value at all, which is reported as an unreachable store and not as a failed one.
  for (const Case& c : {Case{"merge refused", refusing, PS_E_NOT_STORED},
                        Case{"SetPrinter fails", failing, PS_E_NOT_STORED},
                        Case{"no private record", noRecord, PS_E_STORE_UNREACHABLE}}) {
    ps_printer* p = Open(c.driver);
    EXPECT_EQ(ps_set_int(p, "jpeg-quality", 42), c.status) << c.what;
    EXPECT_EQ(ps_set_text(p, "ftp-host-name", "host"), c.status) << c.what;
    EXPECT_EQ(ps_set_text(p, "color-depth", "mono"), c.status) << c.what;
    // The user had no DEVMODE before the calls, so finding none now shows that not even an
    // unchanged copy was written.
    EXPECT_FALSE(machine_.UserDevMode(kPrinter)) << c.what;
    EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), 0) << c.what;
    ps_close(handle_);
    // Cleared so that TearDown, or the next round's Open, starts from no handle. The printer is
    // removed as well because the next round adds one of the same name with another driver.
    handle_ = nullptr;
    machine_.RemovePrinter(kPrinter);
  }
}

TEST_F(CApiSimTest, ARefusedValueCommitsNothing) {
  // The members commit an unchanged DEVMODE here; the C interface does not.
  ps_printer* p = Open();
  EXPECT_EQ(ps_set_text(p, "page-size", "no such paper"), PS_E_NO_SUCH_PAPER);
  EXPECT_EQ(ps_set_int(p, "page-width", 1000), PS_E_NOT_APPLICABLE);
  EXPECT_EQ(ps_set_int(p, "resolution", 11), PS_E_OUT_OF_RANGE);
  // 260 units is one more than the 259 this field holds, so it tests the limit itself: the text is
  // refused whole, not cut to fit.
  EXPECT_EQ(ps_set_text(p, "image-file-name", std::string(260, 'x').c_str()), PS_E_OUT_OF_RANGE);
  EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), 0);
  EXPECT_FALSE(machine_.UserDevMode(kPrinter));
}

// Values the library would not keep as given, and papers whose size is not
// the caller's to set: refused with nothing written, DEVMODE or registry.
TEST_F(CApiSimTest, ACallThatCannotDoWhatItSaysIsRefusedAndWritesNothing) {
  ps_printer* p = Open();
  // The custom papers lie in the machine-wide hive, in its 64-bit view, which is where the checks
  // below look for them.
  const std::string papersKey = std::string("Software\\") + kPrinter + "\\CustomPapers";
  std::size_t count = 0;
  // Done before the loop so that this first write is already in the key list taken ahead of the
  // first case. Otherwise the first refusal would seem to have written it.
  ps_list_papers(p, nullptr, 0, &count);  // builds the catalogue, recording the custom size
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing; the handle
    // reaches them as the argument.
    int (*call)(ps_printer*);
    int status;
  };
  // 32768 is one past the largest signed 16-bit value, 32767. 2147483647 is the largest int, so
  // arithmetic done on it before the range check would overflow.
  const Case cases[] = {
      {"a built-in paper's name",
       [](ps_printer* h) { return ps_add_paper(h, "test page 1s", 1000, 1000, nullptr); },
       PS_E_READ_ONLY},
      {"the custom-size paper's name",
       [](ps_printer* h) {
         return ps_add_paper(h, "\xe8\x87\xaa\xe5\xae\x9a\xe4\xb9\x89\xe5\xa4\xa7\xe5\xb0\x8f",
                             1000, 1000, nullptr);
       },
       PS_E_READ_ONLY},
      {"a width of 0", [](ps_printer* h) { return ps_add_paper(h, "Zero", 0, 1000, nullptr); },
       PS_E_OUT_OF_RANGE},
      {"a width past 16 bits",
       [](ps_printer* h) { return ps_add_paper(h, "Wide", 32768, 1000, nullptr); },
       PS_E_OUT_OF_RANGE},
      {"a height of 2^31 - 1",
       [](ps_printer* h) { return ps_add_paper(h, "Tall", 1000, 2147483647, nullptr); },
       PS_E_OUT_OF_RANGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The user's DEVMODE, the paper keys and the broadcast count are taken afresh before each case
    // and compared after it. The user may have no DEVMODE yet; two empty results compare equal, so
    // the check holds then too.
    const auto devMode = machine_.UserDevMode(kPrinter);
    const auto keys = machine_.SubKeys(sim::Hive::LocalMachine, sim::View::View64, papersKey);
    const int broadcasts = machine_.DevModeChangeCount(kPrinter);
    EXPECT_EQ(c.call(p), c.status);
    EXPECT_EQ(machine_.UserDevMode(kPrinter), devMode);
    EXPECT_EQ(machine_.SubKeys(sim::Hive::LocalMachine, sim::View::View64, papersKey), keys);
    EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), broadcasts);
  }
  // The member refuses the sizes a DEVMODE cannot hold as well.
  CPrinterSettings s(kPrinter);
  // The class reports refusal by returning -1, where the C interface has a status for each reason.
  EXPECT_EQ(s.AddCustomPaper("Zero", 0, 1000, 2), -1);
  EXPECT_EQ(s.AddCustomPaper("Wide", 40000, 1000, 2), -1);
  // The limit applies after conversion: 130 would fit in 16 bits, but 130 inches at 254 tenths of
  // a millimetre each makes 33020, which is over 32767.
  EXPECT_EQ(s.AddCustomPaper("Inches", 130, 10, 0), -1);  // 33020 tenths
  // The return value alone would not show a key created before the size was checked, so the
  // registry is looked at as well.
  EXPECT_FALSE(
      machine_.KeyExists(sim::Hive::LocalMachine, sim::View::View64, papersKey + "\\Zero"));
  EXPECT_FALSE(
      machine_.KeyExists(sim::Hive::LocalMachine, sim::View::View64, papersKey + "\\Wide"));
}

// The colour/compression rule replaces a compression that does not suit the
// depth; the C interface refuses such a value, by number or name, on the
// printer, on an edit and on DEVMODE bytes, and stores only what it is given.
TEST_F(CApiSimTest, ACompressionTheDepthRuleWouldReplaceIsRefused) {
  // Pairs a color depth with the compressions it accepts; the loop tries every compression against
  // it and expects a refusal for each one not listed.
  struct Case {
    const char* depth;
    // One digit per compression, looked up with strchr. In the table below mono's "0123467" lacks
    // 5, so jpeg is refused there, while true-color's "04567" lacks 1, 2 and 3, the three ccitt
    // forms.
    const char* taken;  // the compressions the depth keeps as given, by number
  };
  // Indexed by the compression number, so the order has to follow the COMPRESSION_ constants:
  // entry 5 is jpeg because 5 is its number.
  const char* const kNames[] = {"none", "ccitt-g3-1d", "ccitt-g3-2d", "ccitt-g4",
                                "lzw",  "jpeg",        "packbits",    "flate"};
  const Case cases[] = {
      {"mono", "0123467"},    {"16-colors", "0467"}, {"16-grays", "0467"},
      {"256-colors", "0467"}, {"256-grays", "0467"}, {"true-color", "04567"},
  };
  ps_printer* p = Open();
  for (const Case& c : cases) {
    // Compression goes back to none before the depth changes, since none is the one value in every
    // row of the table. The new depth then has nothing to replace.
    ASSERT_EQ(ps_set_text(p, "compression", "none"), PS_OK);
    ASSERT_EQ(ps_set_text(p, "color-depth", c.depth), PS_OK);
    for (int m = COMPRESSION_NONE; m <= COMPRESSION_FLATE; ++m) {
      SCOPED_TRACE(std::string(c.depth) + ", compression " + std::to_string(m));
      // Adding m to '0' gives its digit. For mono and m = 5 that is '5', not in "0123467", so the
      // calls below must return PS_E_NOT_APPLICABLE and leave none in place.
      const bool taken = std::strchr(c.taken, '0' + m) != nullptr;
      const int status = taken ? PS_OK : PS_E_NOT_APPLICABLE;
      // A DEVMODE is certain to exist here because the two sets above stored one; value() would
      // throw otherwise. It holds compression none, which is what every refusal below is measured
      // against.
      const std::vector<std::uint8_t> before = machine_.UserDevMode(kPrinter).value();
      const int sent = machine_.DevModeChangeCount(kPrinter);

      // First route: an edit on the printer. It is freed without a commit, so the stored DEVMODE
      // still equals the copy in before when the next route starts from it.
      ps_edit* edit = nullptr;
      ASSERT_EQ(ps_edit_begin(p, &edit), PS_OK);
      EXPECT_EQ(ps_edit_set_int(edit, "compression", m), status) << "edit";
      int held = -1;
      EXPECT_EQ(ps_edit_get_int(edit, "compression", &held), PS_OK);
      // After a refusal the edit must still hold none; a substitute chosen by the depth rule would
      // show here.
      EXPECT_EQ(held, taken ? m : COMPRESSION_NONE) << "edit";
      ps_edit_free(edit);

      // Second route: an edit over the bytes alone, with no printer behind it. The depth is read
      // from those bytes, so the same rule must give the same status.
      ASSERT_EQ(ps_devmode_edit_begin(before.data(), before.size(), &edit), PS_OK);
      EXPECT_EQ(ps_edit_set_int(edit, "compression", m), status) << "bytes";
      // Filled with a pattern so that a match with before can come only from bytes the call really
      // wrote.
      std::vector<std::uint8_t> bytes(before.size(), 0xEE);
      EXPECT_EQ(ps_devmode_edit_bytes(edit, bytes.data(), bytes.size(), nullptr), PS_OK);
      if (!taken) {
        EXPECT_EQ(bytes, before) << "bytes";
      }
      ps_edit_free(edit);

      // By name, then by number: a refusal stores and announces nothing.
      EXPECT_EQ(ps_set_text(p, "compression", kNames[m]), status) << "by name";
      // When the value is accepted, the call by name has already stored it and this one sets it
      // again. When it is refused, this call leaves the message that is read just below.
      EXPECT_EQ(ps_set_int(p, "compression", m), status) << "by number";
      if (!taken) {
        EXPECT_NE(std::strstr(ps_last_error_message(), "needs color-depth"), nullptr)
            << ps_last_error_message();
        EXPECT_EQ(machine_.UserDevMode(kPrinter).value(), before);
        EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), sent);
      }
      int stored = -1;
      EXPECT_EQ(ps_get_int(p, "compression", &stored), PS_OK);
      EXPECT_EQ(stored, taken ? m : COMPRESSION_NONE);
      // Back to none, so the next compression starts from the state that the refusal checks
      // assume.
      ASSERT_EQ(ps_set_text(p, "compression", "none"), PS_OK);
    }
  }
}

// After PS_OK an edit holds what is stored, also when it set nothing.
TEST_F(CApiSimTest, ACommitOfNothingReadsWhatAnotherWriterStored) {
  ps_printer* p = Open();
  ps_edit* edit = nullptr;
  // The edit takes its copy here, before the other write, so what it holds is out of date by the
  // time of the commit.
  ASSERT_EQ(ps_edit_begin(p, &edit), PS_OK);
  ASSERT_EQ(ps_set_int(p, "embed-fonts", 2), PS_OK);  // another writer, meanwhile
  // With no changes of its own to merge, the commit still has to renew the edit's copy. Without
  // that the edit would go on showing the embed-fonts value from before the other write.
  EXPECT_EQ(ps_edit_commit(edit), PS_OK);
  int held = -1;
  EXPECT_EQ(ps_edit_get_int(edit, "embed-fonts", &held), PS_OK);
  EXPECT_EQ(held, 2);
  ps_edit_abandon(edit);
}

TEST_F(CApiSimTest, AGoneOrUnreadablePrinterSaysWhich) {
  sim::DriverOptions noRecord;
  noRecord.privateRecord = false;
  ps_printer* p = Open(noRecord);
  // An unlikely starting value, so that the check after the failed read can tell an untouched
  // output from one set to zero.
  int value = -7;
  EXPECT_EQ(ps_get_int(p, "jpeg-quality", &value), PS_E_STORE_UNREACHABLE);
  EXPECT_EQ(value, -7);
  EXPECT_EQ(ps_get_int(p, "orientation", &value), PS_OK);  // the public DEVMODE is there
  // The printer goes while the handle is open. Later calls must notice that and not answer from
  // something remembered, and TearDown then closes a handle whose printer no longer exists.
  machine_.RemovePrinter(kPrinter);
  EXPECT_EQ(ps_get_int(p, "orientation", &value), PS_E_NO_SUCH_PRINTER);
}

TEST_F(CApiSimTest, UnicodeTextLandsAsTheClassStoresItsAnsiEquivalent) {
  // Fixes the code pages, so the result does not depend on the system running the test. In 1252
  // the euro sign is the byte 0x80, as the ANSI literal below has it.
  machine_.SetCodePages(1252, 437);
  ps_printer* p = Open();
  // "Grüße €" in UTF-8 and in code page 1252.
  const char* utf8 =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x82\xAC";
  // Both literals are split before the "e" because a hex escape takes in every hex digit that
  // follows: \xDFe would be read as one escape, not as a byte and a letter.
  const char* ansi =
      "Gr\xFC\xDF"
      "e \x80";
  CPrinterSettings s(kPrinter);
  s.SetImageFileName(ansi);
  const std::u16string byClass = StoredText(BlockField::ImageFileName);
  // Overwrites what the class stored. Without it the comparison below would pass even if the UTF-8
  // call did nothing.
  ASSERT_EQ(ps_set_text(p, "image-file-name", "other"), PS_OK);
  ASSERT_EQ(ps_set_text(p, "image-file-name", utf8), PS_OK);
  EXPECT_EQ(StoredText(BlockField::ImageFileName), byClass);
  // Pins the text itself, since two writers making the same mistake would still agree with each
  // other.
  EXPECT_EQ(byClass, u"Gr\u00FC\u00DFe \u20AC");
  char back[64];
  ASSERT_EQ(ps_get_text(p, "image-file-name", back, sizeof back, nullptr), PS_OK);
  EXPECT_STREQ(back, utf8);
  // A character no ANSI code page of the class could carry goes in whole.
  ASSERT_EQ(ps_set_text(p, "image-file-name", "\xE4\xB8\xAD\xF0\x9F\x98\x80"), PS_OK);
  // The second character lies above U+FFFF and takes a surrogate pair, so the field holds three
  // units for two characters. A conversion by way of the ANSI code page would have lost both.
  EXPECT_EQ(StoredText(BlockField::ImageFileName), u"\u4E2D\U0001F600");
}

TEST_F(CApiSimTest, AnsiStoresRefuseWhatTheCodePageCannotHold) {
  machine_.SetCodePages(1252, 437);
  ps_printer* p = Open();
  // Both special characters exist in 1252, as 0xE9 and 0x80, so this text is accepted. It then
  // serves as the value that the refusals must leave in place.
  ASSERT_EQ(ps_set_text(p, "header-text", "caf\xC3\xA9 \xE2\x82\xAC"), PS_OK);
  // U+4E2D has no place in 1252, and U+0101 only a best fit.
  EXPECT_EQ(ps_set_text(p, "header-text", "\xE4\xB8\xAD"), PS_E_NOT_REPRESENTABLE);
  // A best fit puts a similar-looking letter in place of the real one. It has to be refused like a
  // missing character, or the text read back would differ from the text given.
  EXPECT_EQ(ps_set_text(p, "footer-font", "\xC4\x81"), PS_E_NOT_REPRESENTABLE);
  char back[64];
  ASSERT_EQ(ps_get_text(p, "header-text", back, sizeof back, nullptr), PS_OK);
  EXPECT_STREQ(back, "caf\xC3\xA9 \xE2\x82\xAC");
  tagPageHeader h;
  CPrinterSettings(kPrinter).GetPageHeader(h);
  // Read through the class, the same value appears as the 1252 bytes, which shows the form in
  // which it is kept.
  EXPECT_STREQ(h.content, "caf\xE9 \x80");
  ps_page_band band{};
  std::strcpy(band.content, "\xE4\xB8\xAD");
  // A whole band goes through the same check as a single text, so one field that cannot be held
  // refuses the band.
  EXPECT_EQ(ps_set_page_band(p, PS_BAND_FOOTER, &band), PS_E_NOT_REPRESENTABLE);
  ps_printer* other = nullptr;
  // The printer's name is subject to the code page too, and on refusal the caller's handle is left
  // null.
  EXPECT_EQ(ps_open("Printer \xE4\xB8\xAD", &other), PS_E_NOT_REPRESENTABLE);
  EXPECT_EQ(other, nullptr);
}

// Where the record covers the driver's dither byte (record at area offset 60
// or before), the dither setting is the record's copy: the C interface reads
// it as the class does, not the byte the record's text lies over.
TEST_F(CApiSimTest, DitherReadsAsTheClassReadsItWhereverTheRecordLies) {
  // 60 is the last offset at which the record covers the dither byte and 61 the first at which it
  // does not, so both sides of the boundary are tried.
  for (const std::size_t offset : {0, 58, 60, 61}) {
    SCOPED_TRACE("record at " + std::to_string(offset));
    const std::string name = "Record at " + std::to_string(offset);
    sim::DriverOptions driver;
    driver.recordOffset = offset;
    ASSERT_TRUE(machine_.AddPrinter(name, driver));
    ps_printer* printer = nullptr;
    ASSERT_EQ(ps_open(name.c_str(), &printer), PS_OK);
    // Written first so that the record holds text bytes. Where that text lies over the driver's
    // byte, reading the byte in place of the record's copy would give a wrong number.
    EXPECT_EQ(ps_set_text(printer, "image-file-path", "C:\\abcdef"), PS_OK);
    // A negative value also shows that the sign survives storing and reading.
    EXPECT_EQ(ps_set_int(printer, "dither", -3), PS_OK);
    int read = 12345;
    EXPECT_EQ(ps_get_int(printer, "dither", &read), PS_OK);
    EXPECT_EQ(read, -3);
    EXPECT_EQ(CPrinterSettings(name.c_str()).GetPrinterDither(), -3);
    ps_snapshot* snapshot = nullptr;
    ASSERT_EQ(ps_snapshot_take(printer, &snapshot), PS_OK);
    // Set again because read already holds -3 from the printer's getter; a snapshot call that
    // wrote nothing would otherwise pass.
    read = 12345;
    EXPECT_EQ(ps_snapshot_get_int(snapshot, "dither", &read), PS_OK);
    EXPECT_EQ(read, -3);
    ps_snapshot_free(snapshot);
    ps_close(printer);
  }
}

TEST_F(CApiSimTest, PageBandsAsWholeRecords) {
  ps_printer* p = Open();
  ps_page_band band{};
  // A band with nothing in the registry is a success with empty content and zero size, not an
  // error the caller has to handle.
  ASSERT_EQ(ps_get_page_band(p, PS_BAND_HEADER, &band), PS_OK);  // never written
  EXPECT_STREQ(band.content, "");
  EXPECT_EQ(band.font_size, 0);
  std::strcpy(band.content, "Page &p");
  std::strcpy(band.font_name, "Arial");
  band.font_size = 12;
  band.left_margin = -3;
  // The margin on the page's outer edge. For the footer it becomes bottomMargin in the class and
  // footer-bottom-margin among the named settings, and both are checked below.
  band.edge_margin = 40;
  ASSERT_EQ(ps_set_page_band(p, PS_BAND_FOOTER, &band), PS_OK);
  tagPageFooter f;
  ASSERT_TRUE(CPrinterSettings(kPrinter).GetPageFooter(f));
  EXPECT_STREQ(f.content, "Page &p");
  EXPECT_EQ(f.leftMargin, -3);
  EXPECT_EQ(f.bottomMargin, 40);
  int margin = 0;
  ASSERT_EQ(ps_get_int(p, "footer-bottom-margin", &margin), PS_OK);
  EXPECT_EQ(margin, 40);
  band.font_size = 40000;
  EXPECT_EQ(ps_set_page_band(p, PS_BAND_FOOTER, &band), PS_E_OUT_OF_RANGE);
  // font_size is still 40000 here, so the status also shows that an unknown band is reported ahead
  // of a value out of range.
  EXPECT_EQ(ps_set_page_band(p, 2, &band), PS_E_INVALID_ARGUMENT);
}

TEST_F(CApiSimTest, RegistryValuesAreStoredTogetherOrRefusedWithNoneWritten) {
  ps_printer* p = Open();
  const std::string header = std::string("Software\\") + kPrinter + "\\PageHeader";
  // Stored beforehand in the same band as the header-text given below, to show that setting one
  // field does not rewrite its neighbours with blanks.
  ASSERT_EQ(ps_set_text(p, "header-font", "Kept"), PS_OK);
  // Each entry is a name, a text and a number. A null text means the number is the value; for a
  // text setting the number goes unused.
  const ps_setting_value values[] = {{"header-text", "Top", 0},
                                     {"footer-left-margin", nullptr, -4},
                                     {"force-excel-page", nullptr, 1}};
  ASSERT_EQ(ps_set_registry_values(p, values, std::size(values)), PS_OK);
  tagPageHeader h;
  ASSERT_TRUE(CPrinterSettings(kPrinter).GetPageHeader(h));
  EXPECT_STREQ(h.content, "Top");
  EXPECT_STREQ(h.fontName, "Kept");  // a field not given stays
  tagPageFooter f;
  ASSERT_TRUE(CPrinterSettings(kPrinter).GetPageFooter(f));
  EXPECT_EQ(f.leftMargin, -4);
  EXPECT_TRUE(CPrinterSettings(kPrinter).GetForceExcelPage());
  // A null array is accepted when the count is 0. The same null with a count of 1 is refused at
  // the end of the test.
  EXPECT_EQ(ps_set_registry_values(p, nullptr, 0), PS_OK);

  // One bad entry and the status it must give. The loop submits it together with a good entry, so
  // any of them must refuse the whole call.
  struct Refusal {
    const char* what;
    ps_setting_value bad;
    int status;
  };
  const Refusal refusals[] = {
      {"a DEVMODE setting", {"jpeg-quality", nullptr, 50}, PS_E_INVALID_ARGUMENT},
      {"no such setting", {"header-colour", nullptr, 1}, PS_E_NO_SUCH_SETTING},
      {"a null name", {nullptr, nullptr, 1}, PS_E_INVALID_ARGUMENT},
      {"a number for a text", {"footer-text", nullptr, 1}, PS_E_WRONG_TYPE},
      {"beyond 16 bits", {"header-font-size", nullptr, 40000}, PS_E_OUT_OF_RANGE},
      {"too long",
       {"header-font", "fifty-six bytes and more, far more than a font name holds", 0},
       PS_E_OUT_OF_RANGE},
      {"not UTF-8", {"header-text", "\xFF", 0}, PS_E_INVALID_ARGUMENT},
  };
  for (const Refusal& r : refusals) {
    // The good value comes first: the refusal after it stores it neither.
    const ps_setting_value both[] = {{"header-text", "Never", 0}, r.bad};
    // The good entry can stay unwritten only if the whole list is checked before the first value
    // is stored. Storing while checking would leave "Never" in the header.
    EXPECT_EQ(ps_set_registry_values(p, both, 2), r.status) << r.what;
    EXPECT_NE(std::string(ps_last_error_message()), "") << r.what;
    ASSERT_TRUE(CPrinterSettings(kPrinter).GetPageHeader(h));
    EXPECT_STREQ(h.content, "Top") << r.what;
  }
  EXPECT_EQ(ps_set_registry_values(nullptr, values, 1), PS_E_INVALID_ARGUMENT);
  EXPECT_EQ(ps_set_registry_values(p, nullptr, 1), PS_E_INVALID_ARGUMENT);
  // Page bands are kept per user, unlike the custom papers, which lie under the local machine.
  // Finding the key confirms that the accepted values went to this place.
  EXPECT_TRUE(machine_.KeyExists(sim::Hive::CurrentUser, sim::View::Default, header));
}

// The schema's record entries and the record's layout are one list: each
// entry's capacity and clamp are those of its field and row, and setting
// one through the C interface writes exactly its field's bytes.
TEST_F(CApiSimTest, RecordEntriesWriteTheirOwnFieldOnly) {
  ps_printer* p = Open();
  ASSERT_EQ(ps_set_int(p, "orientation", 2), PS_OK);  // the user has a DEVMODE
  // Index of the record's first byte within the stored DEVMODE; the field offsets below count from
  // here.
  const std::size_t record = platform::kDevModePublicSize + machine_.Driver(kPrinter)->recordOffset;
  for (const schema::Entry& e : schema::Entries()) {
    // Settings kept elsewhere, such as in the public DEVMODE or the registry, have no field in the
    // record to compare with.
    if (e.access != schema::Access::Record) continue;
    const FieldLayout& field = LayoutOf(e.field);
    const RecordSettingRow& row = RowOf(e.field);
    if (e.info.type == PS_TYPE_TEXT) {
      // Capacity counts UTF-16 units and the layout counts bytes, hence the factor of two.
      EXPECT_EQ(e.info.text_capacity * 2u, field.bytes) << e.info.name;
    } else if (row.shape == SettingShape::Integer) {
      // Limits are compared for plain integers alone, so a mismatch for a setting of another shape
      // would not be caught here.
      EXPECT_EQ(e.info.clamp_minimum, row.low) << e.info.name;
      EXPECT_EQ(e.info.clamp_maximum, row.high) << e.info.name;
    }
    // Taken anew for each entry, because the loop does not undo earlier ones: every setting is
    // written on top of the values its predecessors left. The optional is read unchecked, which
    // relies on the orientation stored above.
    const auto before = *machine_.UserDevMode(kPrinter);
    const int status = e.info.type == PS_TYPE_TEXT ? ps_set_text(p, e.info.name, "\xC3\xA9z")
                                                   : ps_set_int(p, e.info.name, 1);
    ASSERT_EQ(status, PS_OK) << e.info.name;
    const auto after = *machine_.UserDevMode(kPrinter);
    // Stops the test if the sizes differ, since the loop below indexes both copies by the length
    // of one.
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      // The field's range is half open: it takes in the first byte at its offset and stops before
      // offset plus bytes. Changes inside it are not judged here, only those outside.
      const bool inField = i >= record + field.offset && i < record + field.offset + field.bytes;
      if (!inField) {
        EXPECT_EQ(before[i], after[i]) << e.info.name << " changed byte " << i;
      }
    }
  }
}

// ---- Edits and snapshots ----------------------------------------------------

TEST_F(CApiSimTest, AnEditStoresEverythingItSetWithOneCommit) {
  ps_printer* p = Open();
  ps_edit* e = nullptr;
  ASSERT_EQ(ps_edit_begin(p, &e), PS_OK);
  EXPECT_EQ(ps_edit_set_int(e, "jpeg-quality", 61), PS_OK);
  EXPECT_EQ(ps_edit_set_text(e, "color-depth", "256-grays"), PS_OK);
  EXPECT_EQ(ps_edit_set_text(e, "ftp-host-name", "h\xc3\xb6st"), PS_OK);
  // Any number other than zero counts as true; the 5 reads back as 1 further down.
  EXPECT_EQ(ps_edit_set_bool(e, "jpeg-progressive", 5), PS_OK);
  EXPECT_EQ(ps_edit_set_text(e, "orientation", "landscape"), PS_OK);
  // Refused values set nothing.
  EXPECT_EQ(ps_edit_set_int(e, "resolution", 11), PS_E_OUT_OF_RANGE);
  EXPECT_EQ(ps_edit_set_text(e, "page-size", "no such paper"), PS_E_NO_SUCH_PAPER);
  EXPECT_EQ(ps_edit_set_int(e, "page-width", 1000), PS_E_NOT_APPLICABLE);
  // Header and footer settings live in the registry, so an edit, which holds just a DEVMODE,
  // cannot take them along in its commit.
  EXPECT_EQ(ps_edit_set_int(e, "header-font-size", 10), PS_E_NOT_IN_DEVMODE);
  EXPECT_EQ(ps_edit_set_text(e, "header-text", "x"), PS_E_NOT_IN_DEVMODE);
  EXPECT_EQ(ps_edit_set_int(e, "no-such-setting", 1), PS_E_NO_SUCH_SETTING);
  EXPECT_EQ(ps_edit_set_text(e, "jpeg-quality", "9"), PS_E_WRONG_TYPE);
  int read = -1;
  EXPECT_EQ(ps_edit_get_int(e, "jpeg-quality", &read), PS_OK);
  EXPECT_EQ(read, 61) << "the getters read the edit's copy";
  // Setting values changes the edit's copy alone; neither the spooler nor other programs see
  // anything before the commit.
  EXPECT_EQ(machine_.Counts(kPrinter).setPrinter, 0);
  EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), 0);

  EXPECT_EQ(ps_edit_commit(e), PS_OK);
  // Counts the settings whose value the driver altered while merging, not those the caller set.
  // Five were set here and all were kept, so it is zero.
  EXPECT_EQ(ps_edit_changed_count(e), 0u);
  // One store and one announcement for five settings, where separate calls on the printer would
  // store one by one.
  EXPECT_EQ(machine_.Counts(kPrinter).setPrinter, 1);
  EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), 1);
  // The commit does not release the edit, so it still has to be let go. Abandoning it now takes
  // back nothing that was stored.
  ps_edit_abandon(e);

  ASSERT_EQ(ps_get_int(p, "jpeg-quality", &read), PS_OK);
  EXPECT_EQ(read, 61);
  ASSERT_EQ(ps_get_bool(p, "jpeg-progressive", &read), PS_OK);
  EXPECT_EQ(read, 1);
  char text[64] = "sentinel";
  ASSERT_EQ(ps_get_text(p, "color-depth", text, sizeof text, nullptr), PS_OK);
  EXPECT_STREQ(text, "256-grays");
  ASSERT_EQ(ps_get_text(p, "orientation", text, sizeof text, nullptr), PS_OK);
  EXPECT_STREQ(text, "landscape");
  EXPECT_EQ(StoredText(BlockField::FtpHostName), u"h\u00f6st");
}

TEST_F(CApiSimTest, AnAbandonedEditStoresNothing) {
  ps_printer* p = Open();
  ps_edit* e = nullptr;
  ASSERT_EQ(ps_edit_begin(p, &e), PS_OK);
  EXPECT_EQ(ps_edit_set_int(e, "jpeg-quality", 42), PS_OK);
  EXPECT_EQ(ps_edit_set_text(e, "image-file-name", "kept nowhere"), PS_OK);
  ps_edit_abandon(e);
  // Null is accepted, so cleanup code need not check whether an edit was ever begun.
  ps_edit_abandon(nullptr);
  EXPECT_EQ(machine_.Counts(kPrinter).setPrinter, 0);
  EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), 0);
  EXPECT_FALSE(machine_.UserDevMode(kPrinter));
}

// A commit the spooler or the driver fails stores nothing, says which of
// them failed, and leaves the edit holding its changes.
TEST_F(CApiSimTest, AFailedCommitStoresNothingSaysWhyAndKeepsTheChanges) {
  // Picks the stage that fails, the driver's merge or the spooler's store. The status is the same
  // for both, so the message is what tells them apart.
  struct Case {
    bool failSetPrinter;
    bool refuseMerge;
    const char* message;
  };
  const Case cases[] = {
      {true, false, "commit: the spooler did not store the DEVMODE; nothing stored"},
      {false, true, "commit: the driver refused the merged DEVMODE; nothing stored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    sim::DriverOptions failing;
    failing.failSetPrinter = c.failSetPrinter;
    failing.refuseMerge = c.refuseMerge;
    ps_printer* p = Open(failing);
    ps_edit* e = nullptr;
    ASSERT_EQ(ps_edit_begin(p, &e), PS_OK);
    EXPECT_EQ(ps_edit_set_int(e, "jpeg-quality", 42), PS_OK);
    EXPECT_EQ(ps_edit_commit(e), PS_E_NOT_STORED);
    EXPECT_STREQ(ps_last_error_message(), c.message);
    EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), 0);
    EXPECT_FALSE(machine_.UserDevMode(kPrinter));
    int read = -1;
    // The change outlives the failed commit, so a caller can try again without setting everything
    // anew.
    EXPECT_EQ(ps_edit_get_int(e, "jpeg-quality", &read), PS_OK);
    EXPECT_EQ(read, 42);
    ps_edit_free(e);
    ps_close(handle_);
    handle_ = nullptr;
    machine_.RemovePrinter(kPrinter);
  }
}

TEST_F(CApiSimTest, ACommitNamesTheSettingsTheDriverChanged) {
  sim::DriverOptions limited;
  // The driver lowers any higher resolution to 600 as it merges, so the 1200 asked for below is
  // stored as 600.
  limited.maxResolution = 600;
  ps_printer* p = Open(limited);
  ps_edit* e = nullptr;
  ASSERT_EQ(ps_edit_begin(p, &e), PS_OK);
  EXPECT_EQ(ps_edit_set_text(e, "resolution", "1200"), PS_OK);
  EXPECT_EQ(ps_edit_set_int(e, "jpeg-quality", 50), PS_OK);
  // A value the driver adjusted is still a success. The caller learns of it from the changed
  // names, not from the status.
  EXPECT_EQ(ps_edit_commit(e), PS_OK);
  // jpeg-quality was set in the same edit but kept as given, so it is not among the names.
  ASSERT_EQ(ps_edit_changed_count(e), 1u);
  EXPECT_STREQ(ps_edit_changed_name(e, 0), "resolution");
  // An index past the last name gives null, which lets a caller loop until null in place of using
  // the count.
  EXPECT_EQ(ps_edit_changed_name(e, 1), nullptr);
  char text[16] = "sentinel";
  EXPECT_EQ(ps_edit_get_text(e, "resolution", text, sizeof text, nullptr), PS_OK);
  EXPECT_STREQ(text, "600") << "the edit goes on from what was stored";
  ps_edit_abandon(e);
}

TEST_F(CApiSimTest, ASnapshotReadsOnceAndAnswersFromWhatItRead) {
  ps_printer* p = Open();
  ASSERT_EQ(ps_set_int(p, "jpeg-quality", 33), PS_OK);
  ASSERT_EQ(ps_set_text(p, "image-file-name", "snap"), PS_OK);
  ps_snapshot* snap = nullptr;
  ASSERT_EQ(ps_snapshot_take(p, &snap), PS_OK);
  // Changes the printer after the snapshot. A getter that went back to the spooler would answer
  // 34, not 33.
  ASSERT_EQ(ps_set_int(p, "jpeg-quality", 34), PS_OK);
  // Counted after the set above, so that any reading done by that call is not charged to the
  // snapshot.
  const int gets = machine_.Counts(kPrinter).getPrinter;
  int read = -1;
  EXPECT_EQ(ps_snapshot_get_int(snap, "jpeg-quality", &read), PS_OK);
  EXPECT_EQ(read, 33);
  size_t needed = 0;
  EXPECT_EQ(ps_snapshot_get_text(snap, "image-file-name", nullptr, 0, &needed),
            PS_E_BUFFER_TOO_SMALL);
  // Four letters and the terminator: the size reported is the buffer to allocate, not the length
  // of the text.
  EXPECT_EQ(needed, 5u);
  char text[8] = "xxxxxxx";
  EXPECT_EQ(ps_snapshot_get_text(snap, "image-file-name", text, sizeof text, nullptr), PS_OK);
  EXPECT_STREQ(text, "snap");
  EXPECT_EQ(ps_snapshot_get_int(snap, "footer-font-size", &read), PS_E_NOT_IN_DEVMODE);
  EXPECT_EQ(machine_.Counts(kPrinter).getPrinter, gets) << "nothing read again";
  ps_snapshot_free(snap);
  ps_snapshot_free(nullptr);

  // An address that is not null but is no snapshot, and is not followed. It shows that the failing
  // call itself sets the output to null.
  ps_snapshot* none = reinterpret_cast<ps_snapshot*>(&read);
  EXPECT_EQ(ps_snapshot_take(nullptr, &none), PS_E_INVALID_ARGUMENT);
  EXPECT_EQ(none, nullptr);
}

// Each refusal stores nothing and says which setting, which value and which
// rule; through the printer and through an edit alike.
TEST_F(CApiSimTest, EachRefusalSaysWhichSettingAndWhyAndStoresNothing) {
  struct Case {
    const char* setting;
    const char* text;  // null: the number goes through ps_set_int
    int number;
    int status;
    const char* message;
  };
  // Has to outlive cases, which keeps a pointer to its characters and not a copy.
  const std::string tooLong(260, 'x');
  // The compression case depends on a new printer starting in true-color; another default depth
  // would change the message. The page-width case likewise needs a selected paper other than the
  // custom-size one.
  const Case cases[] = {
      {"ftp-port", nullptr, 70000, PS_E_OUT_OF_RANGE, "ftp-port: 70000 is outside 0..65535"},
      {"ftp-port", nullptr, -1, PS_E_OUT_OF_RANGE, "ftp-port: -1 is outside 0..65535"},
      {"image-format", "tif", 0, PS_E_OUT_OF_RANGE,
       "image-format: \"tif\" is none of bmp, jpeg, tiff, pdf, png, gif"},
      {"image-file-name", tooLong.c_str(), 0, PS_E_OUT_OF_RANGE,
       "image-file-name: 260 UTF-16 units is longer than the 259 it holds"},
      {"no-such-setting", nullptr, 1, PS_E_NO_SUCH_SETTING,
       "\"no-such-setting\": no setting of that name"},
      {"jpeg-quality", "90", 0, PS_E_WRONG_TYPE,
       "jpeg-quality: an integer, set as a number, not a text"},
      {"page-size", "no such paper", 0, PS_E_NO_SUCH_PAPER,
       "page-size: the paper catalogue has no paper named \"no such paper\""},
      {"page-size", nullptr, 31999, PS_E_NO_SUCH_PAPER,
       "page-size: the paper catalogue has no paper of id 31999"},
      {"page-width", nullptr, 1000, PS_E_NOT_APPLICABLE,
       "page-width: the paper selected is not the custom-size one (id 256); select it first"},
      {"compression", nullptr, 1, PS_E_NOT_APPLICABLE,
       "compression: ccitt-g3-1d needs color-depth mono, and color-depth is true-color; set "
       "color-depth first"},
      {"image-file-name", "\xC3(", 0, PS_E_INVALID_ARGUMENT,
       "image-file-name: a null pointer, or text that is not UTF-8"},
  };
  ps_printer* p = Open();
  ps_edit* e = nullptr;
  ASSERT_EQ(ps_edit_begin(p, &e), PS_OK);
  for (const Case& c : cases) {
    // Each case goes through the printer first and then through the edit, and both must give the
    // same status and the same words.
    const int printer =
        c.text != nullptr ? ps_set_text(p, c.setting, c.text) : ps_set_int(p, c.setting, c.number);
    EXPECT_EQ(printer, c.status) << c.message;
    EXPECT_STREQ(ps_last_error_message(), c.message);
    const int edit = c.text != nullptr ? ps_edit_set_text(e, c.setting, c.text)
                                       : ps_edit_set_int(e, c.setting, c.number);
    EXPECT_EQ(edit, c.status) << c.message;
    EXPECT_STREQ(ps_last_error_message(), c.message) << "through an edit";
  }
  EXPECT_EQ(ps_edit_set_text(e, "header-text", "x"), PS_E_NOT_IN_DEVMODE);
  EXPECT_STREQ(ps_last_error_message(),
               "header-text: kept in the registry, not in the DEVMODE an edit or a snapshot "
               "holds; the printer's own calls read and set it");
  // Had a refused value slipped into the edit, this commit would store it, and the two checks that
  // follow would find it.
  EXPECT_EQ(ps_edit_commit(e), PS_OK) << "the edit holds no change";
  ps_edit_free(e);
  EXPECT_FALSE(machine_.UserDevMode(kPrinter)) << "a refused value stored something";
  EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), 0);

  EXPECT_EQ(ps_set_int(p, "ftp-port", 21), PS_OK);
  // Success clears the message left by the last refusal in the loop, so old text cannot be taken
  // for the result of a newer call.
  EXPECT_STREQ(ps_last_error_message(), "") << "a call that succeeds leaves no message";
  EXPECT_EQ(ps_set_int(p, "ftp-port", 70000), PS_E_OUT_OF_RANGE);
  // Its place matters: it runs between the refusal and the next reading of the message, so a
  // shared buffer would show up as a changed message.
  EXPECT_STREQ(ps_error_text(PS_E_OUT_OF_RANGE), ps_error_text(PS_E_OUT_OF_RANGE));
  EXPECT_STREQ(ps_last_error_message(), "ftp-port: 70000 is outside 0..65535")
      << "ps_error_text leaves the message";
}

TEST_F(CApiSimTest, TheMessageIsEachThreadsOwn) {
  ps_printer* p = Open();
  EXPECT_EQ(ps_set_int(p, "ftp-port", 70000), PS_E_OUT_OF_RANGE);
  std::string other;
  // The new thread starts with no message although this one has just failed, and its own refusal
  // of 80000 must not replace the 70000 text here. Joining at once makes it safe to read other
  // afterwards.
  std::thread([&] {
    other = ps_last_error_message();
    EXPECT_EQ(ps_set_int(p, "ftp-port", 80000), PS_E_OUT_OF_RANGE);
  }).join();
  EXPECT_EQ(other, "");
  EXPECT_STREQ(ps_last_error_message(), "ftp-port: 70000 is outside 0..65535");
}

// A job's DEVMODE is what the driver merged (a clamp included), and storing
// nothing; each failure says which.
TEST_F(CApiSimTest, AJobDevModeIsTheDriversMergeAndStoresNothing) {
  sim::DriverOptions limited;
  limited.maxResolution = 600;
  ps_printer* p = Open(limited);
  ps_edit* e = nullptr;
  ASSERT_EQ(ps_edit_begin(p, &e), PS_OK);
  EXPECT_EQ(ps_edit_set_text(e, "resolution", "1200"), PS_OK);
  std::size_t needed = 0;
  // A first call with no buffer asks for the size. The size includes the driver's private part, so
  // it is at least the public one.
  EXPECT_EQ(ps_edit_job_devmode(e, nullptr, 0, &needed), PS_E_BUFFER_TOO_SMALL);
  ASSERT_GE(needed, platform::kDevModePublicSize);
  // Eight bytes more than needed, filled with a pattern. The first of them is checked below to
  // show that the call writes no further than the size it reports.
  std::vector<std::uint8_t> dm(needed + 8, 0xA5);
  ASSERT_EQ(ps_edit_job_devmode(e, dm.data(), dm.size(), &needed), PS_OK);
  EXPECT_EQ(LoadU16(&dm[offsetof(platform::DevModeA, dmYResolution)]), 600) << "clamped";
  EXPECT_EQ(dm[needed], 0xA5);
  EXPECT_FALSE(machine_.UserDevMode(kPrinter)) << "a job stores nothing";
  EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), 0);
  machine_.RemovePrinter(kPrinter);
  // The merge is done by the driver at each call, so it fails once the printer is gone, although
  // the edit still holds its values.
  EXPECT_EQ(ps_edit_job_devmode(e, dm.data(), dm.size(), &needed), PS_E_NO_SUCH_PRINTER);
  ps_edit_free(e);

  sim::DriverOptions refusing;
  refusing.refuseMerge = true;
  // handle_ is not set to null here because Open assigns it again on the next line.
  ps_close(handle_);
  p = Open(refusing);
  ASSERT_EQ(ps_edit_begin(p, &e), PS_OK);
  EXPECT_EQ(ps_edit_set_int(e, "jpeg-quality", 42), PS_OK);
  // A job stores nothing even when it succeeds, yet a refused merge is reported with the same
  // status as a failed commit.
  EXPECT_EQ(ps_edit_job_devmode(e, dm.data(), dm.size(), &needed), PS_E_NOT_STORED);
  ps_edit_free(e);
}

TEST_F(CApiSimTest, ResetStoresTheDriversDefaultOnce) {
  ps_printer* p = Open();
  int quality = -1;
  ASSERT_EQ(ps_get_int(p, "jpeg-quality", &quality), PS_OK);
  // Picks a value certain to differ from the default: 6 when the default is 5, and 5 in every
  // other case. Otherwise the reset might have nothing to change.
  ASSERT_EQ(ps_set_int(p, "jpeg-quality", quality == 5 ? 6 : 5), PS_OK);
  int changed = -1;
  EXPECT_EQ(ps_reset(p, &changed), PS_OK);
  EXPECT_EQ(changed, 1);
  int after = -1;
  EXPECT_EQ(ps_get_int(p, "jpeg-quality", &after), PS_OK);
  EXPECT_EQ(after, quality);
  // Taken after the first reset, so that the second, with nothing left to change, must leave the
  // count as it is.
  const int announced = machine_.DevModeChangeCount(kPrinter);
  EXPECT_EQ(ps_reset(p, &changed), PS_OK);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), announced) << "nothing to reset, nothing said";
  machine_.RemovePrinter(kPrinter);
  changed = -1;
  EXPECT_EQ(ps_reset(p, &changed), PS_E_NO_SUCH_PRINTER);
  // On failure the output keeps what the caller put there, so it must not be read without checking
  // the status.
  EXPECT_EQ(changed, -1);
}

// The printers as the spooler lists them, the default one, and ps_open(NULL).
TEST_F(CApiSimTest, PrintersAndTheDefaultOne) {
  ASSERT_TRUE(machine_.AddPrinter("First"));
  ASSERT_TRUE(machine_.AddPrinter("Second"));
  // One place more than there are printers, so a count of 2 comes from the list and not from the
  // size of the array.
  ps_printer_entry entries[3];
  std::size_t count = 0;
  ASSERT_EQ(ps_list_printers(entries, 3, &count), PS_OK);
  ASSERT_EQ(count, 2u);
  EXPECT_STREQ(entries[0].name, "First");
  EXPECT_STREQ(entries[1].name, "Second");
  // With no default chosen, neither printer may be marked; the sum covers both flags at once.
  EXPECT_EQ(entries[0].is_default + entries[1].is_default, 0);
  char name[16] = "sentinel";
  std::size_t needed = 0;
  EXPECT_EQ(ps_default_printer(name, sizeof name, &needed), PS_E_NO_SUCH_PRINTER);
  // The caller's buffer is left alone when there is no default printer.
  EXPECT_STREQ(name, "sentinel");
  ps_printer* p = nullptr;
  // A null name asks for the default printer. With none set, it fails like an unknown name, and
  // the message says that the default was meant.
  EXPECT_EQ(ps_open(nullptr, &p), PS_E_NO_SUCH_PRINTER);
  EXPECT_STREQ(ps_last_error_message(),
               "the default printer: no printer of that name can be opened");

  sim::SetDefaultPrinterOf(machine_, "Second");
  ASSERT_EQ(ps_list_printers(entries, 3, &count), PS_OK);
  EXPECT_EQ(entries[0].is_default, 0);
  EXPECT_EQ(entries[1].is_default, 1);
  EXPECT_EQ(ps_default_printer(name, sizeof name, &needed), PS_OK);
  EXPECT_STREQ(name, "Second");
  // Six letters of "Second" and the terminator.
  EXPECT_EQ(needed, 7u);
  ASSERT_EQ(ps_open(nullptr, &p), PS_OK);
  // The handle does not show which printer it belongs to, so a value is stored through it and the
  // two printers are then checked for a DEVMODE.
  EXPECT_EQ(ps_set_int(p, "jpeg-quality", 33), PS_OK);
  ps_close(p);
  EXPECT_TRUE(machine_.UserDevMode("Second")) << "the default printer was opened";
  EXPECT_FALSE(machine_.UserDevMode("First"));

  // A default that names a printer no longer there opens nothing.
  machine_.RemovePrinter("Second");
  EXPECT_EQ(ps_open(nullptr, &p), PS_E_NO_SUCH_PRINTER);
  // p still held the address of the handle closed above, so null here shows that the failed open
  // cleared it.
  EXPECT_EQ(p, nullptr);
}

// A record setting of a DEVMODE without the record reads no value: the
// snapshot and the edit say the record is not held.
TEST_F(CApiSimTest, ASnapshotAndAnEditSayWhetherTheRecordIsHeld) {
  // The same calls on a driver with the record and one without; the statuses differ just for what
  // lies in the record.
  for (const bool record : {true, false}) {
    sim::DriverOptions driver;
    driver.privateRecord = record;
    const std::string name = record ? "With Record" : "Without Record";
    ASSERT_TRUE(machine_.AddPrinter(name, driver));
    ps_printer* p = nullptr;
    ASSERT_EQ(ps_open(name.c_str(), &p), PS_OK);
    ps_snapshot* snap = nullptr;
    ASSERT_EQ(ps_snapshot_take(p, &snap), PS_OK);
    ps_edit* edit = nullptr;
    ASSERT_EQ(ps_edit_begin(p, &edit), PS_OK);
    int held = -1;
    EXPECT_EQ(ps_snapshot_has_private_record(snap, &held), PS_OK);
    EXPECT_EQ(held, record ? 1 : 0);
    held = -1;
    EXPECT_EQ(ps_edit_has_private_record(edit, &held), PS_OK);
    EXPECT_EQ(held, record ? 1 : 0);
    int quality = -1;
    // Without the record the read fails and does not hand out a zero or a default that could be
    // taken for a stored quality.
    EXPECT_EQ(ps_snapshot_get_int(snap, "jpeg-quality", &quality),
              record ? PS_OK : PS_E_STORE_UNREACHABLE);
    EXPECT_EQ(ps_snapshot_get_int(snap, "orientation", &quality), PS_OK) << "public, held";
    ps_edit_abandon(edit);
    ps_snapshot_free(snap);
    ps_close(p);
  }
  int held = -1;
  EXPECT_EQ(ps_snapshot_has_private_record(nullptr, &held), PS_E_INVALID_ARGUMENT);
  EXPECT_EQ(ps_edit_has_private_record(nullptr, &held), PS_E_INVALID_ARGUMENT);
  // A null snapshot or edit is refused before the output is touched.
  EXPECT_EQ(held, -1);
}

// ---- DEVMODE bytes ----

TEST_F(CApiSimTest, DevModeBytesAreReadAndEditedWithNoPrinter) {
  ps_printer* p = Open();
  ASSERT_EQ(ps_set_int(p, "jpeg-quality", 33), PS_OK);
  ASSERT_EQ(ps_set_text(p, "page-size", "test page 3s"), PS_OK);
  const std::vector<std::uint8_t> stored = machine_.UserDevMode(kPrinter).value();
  // The counts and the stored bytes are kept from here, so the end of the test can show that work
  // on bytes leaves the spooler and the printer alone.
  const sim::SpoolerCounts calls = machine_.Counts(kPrinter);
  const int sent = machine_.DevModeChangeCount(kPrinter);

  ps_snapshot* snap = nullptr;
  ASSERT_EQ(ps_snapshot_from_devmode(stored.data(), stored.size(), &snap), PS_OK);
  int read = -1;
  EXPECT_EQ(ps_snapshot_get_int(snap, "jpeg-quality", &read), PS_OK);
  EXPECT_EQ(read, 33);
  char text[32] = "sentinel";
  EXPECT_EQ(ps_snapshot_get_text(snap, "page-size", text, sizeof text, nullptr), PS_OK);
  EXPECT_STREQ(text, "test page 3s");
  ps_snapshot_free(snap);

  ps_edit* edit = nullptr;
  ASSERT_EQ(ps_devmode_edit_begin(stored.data(), stored.size(), &edit), PS_OK);
  EXPECT_EQ(ps_edit_set_int(edit, "jpeg-quality", 44), PS_OK);
  // Without a printer there is no paper catalogue to check against, so an id is taken as it comes.
  // Through a printer an id missing from its catalogue is refused.
  EXPECT_EQ(ps_edit_set_int(edit, "page-size", 300), PS_OK) << "an id by its number";
  EXPECT_EQ(ps_edit_get_text(edit, "page-size", text, sizeof text, nullptr), PS_OK);
  // No name is known for this id, so its text is the number itself.
  EXPECT_STREQ(text, "300");
  EXPECT_EQ(ps_edit_set_text(edit, "page-size", "Label"), PS_E_NO_SUCH_PAPER);
  EXPECT_EQ(ps_edit_set_int(edit, "footer-font-size", 9), PS_E_NOT_IN_DEVMODE);
  size_t needed = 0;
  EXPECT_EQ(ps_devmode_edit_bytes(edit, nullptr, 0, &needed), PS_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(needed, stored.size());
  // One byte short of what is needed. The pattern must survive, since half a DEVMODE would be
  // worse for the caller than none.
  std::vector<std::uint8_t> out(stored.size() - 1, 0xEE);
  EXPECT_EQ(ps_devmode_edit_bytes(edit, out.data(), out.size(), nullptr), PS_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(out, std::vector<std::uint8_t>(stored.size() - 1, 0xEE)) << "left untouched";
  out.assign(stored.size(), 0xEE);
  EXPECT_EQ(ps_devmode_edit_bytes(edit, out.data(), out.size(), nullptr), PS_OK);
  // An edit begun from bytes has no printer to commit to; its result is taken with
  // ps_devmode_edit_bytes.
  EXPECT_EQ(ps_edit_commit(edit), PS_E_NOT_STORED);
  ps_edit_abandon(edit);

  // The edited bytes go back in as a new snapshot, so the result has to be a DEVMODE the library
  // itself accepts, with both changes in it.
  ASSERT_EQ(ps_snapshot_from_devmode(out.data(), out.size(), &snap), PS_OK);
  EXPECT_EQ(ps_snapshot_get_int(snap, "jpeg-quality", &read), PS_OK);
  EXPECT_EQ(read, 44);
  EXPECT_EQ(ps_snapshot_get_int(snap, "page-size", &read), PS_OK);
  EXPECT_EQ(read, 300);
  ps_snapshot_free(snap);
  EXPECT_EQ(machine_.UserDevMode(kPrinter).value(), stored) << "nothing stored";
  EXPECT_EQ(machine_.Counts(kPrinter), calls) << "no spooler call";
  EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), sent) << "nothing announced";
}

TEST_F(CApiSimTest, BytesThatAreNoDevModeOrHoldNoRecordSaySo) {
  ASSERT_EQ(ps_set_int(Open(), "jpeg-quality", 33), PS_OK);
  std::vector<std::uint8_t> stored = machine_.UserDevMode(kPrinter).value();
  ps_snapshot* snap = reinterpret_cast<ps_snapshot*>(&stored);
  // One byte less than the 156 of the public DEVMODEA. snap starts out as an address that is no
  // snapshot, to show that the refusal sets it to null.
  EXPECT_EQ(ps_snapshot_from_devmode(stored.data(), 155, &snap), PS_E_NOT_A_DEVMODE);
  EXPECT_EQ(snap, nullptr);
  // Long enough for the public part, but one byte less than the whole, so a check of the public
  // size alone would let it pass.
  EXPECT_EQ(ps_snapshot_from_devmode(stored.data(), stored.size() - 1, &snap), PS_E_NOT_A_DEVMODE);
  // A null pointer counts as a wrong argument, kept apart from bytes that were read and found to
  // be no DEVMODE.
  EXPECT_EQ(ps_snapshot_from_devmode(nullptr, 0, &snap), PS_E_INVALID_ARGUMENT);
  ps_edit* edit = nullptr;
  EXPECT_EQ(ps_devmode_edit_begin(stored.data(), 100, &edit), PS_E_NOT_A_DEVMODE);
  EXPECT_EQ(edit, nullptr);
  EXPECT_STRNE(ps_error_text(PS_E_NOT_A_DEVMODE), "unknown status");

  // The record's marker gone: its settings cannot be had, the public ones can.
  stored[platform::kDevModePublicSize + machine_.Driver(kPrinter)->recordOffset] = 0x76;
  // Bytes without a recognisable record are still a DEVMODE, so the snapshot succeeds. The lack
  // shows later, for each record setting asked for.
  ASSERT_EQ(ps_snapshot_from_devmode(stored.data(), stored.size(), &snap), PS_OK);
  int read = -1;
  EXPECT_EQ(ps_snapshot_get_int(snap, "jpeg-quality", &read), PS_E_STORE_UNREACHABLE);
  char text[8];
  EXPECT_EQ(ps_snapshot_get_text(snap, "ftp-host-name", text, sizeof text, nullptr),
            PS_E_STORE_UNREACHABLE);
  EXPECT_EQ(ps_snapshot_get_int(snap, "orientation", &read), PS_OK);
  ps_snapshot_free(snap);
  ASSERT_EQ(ps_devmode_edit_begin(stored.data(), stored.size(), &edit), PS_OK);
  // Writing is refused too, so the edit does not put a value into an area it cannot recognise as
  // the record.
  EXPECT_EQ(ps_edit_set_int(edit, "jpeg-quality", 50), PS_E_STORE_UNREACHABLE);
  ps_edit_abandon(edit);
}

}  // namespace
}  // namespace ps::test
