// The paper catalogue, custom paper maintenance and paper selection, on
// whichever machine the tests run on: the stand-in or the real registry and
// spooler.
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devmode/heap_buffer.h"
#include "papers/custom_papers.h"
#include "papers/paper_catalogue.h"
#include "platform/le_bytes.h"
#include "platform/scoped_key.h"
#include "platform/types.h"
#include "printer_settings.h"
#include "support/select_paper.h"
#include "support/test_machine.h"

namespace ps::test {
namespace {

using papers::BuildPaperCatalogue;
using papers::PaperCatalogue;
using platform::DevModeA;

// Custom papers live under the machine root, one subkey each below the printer's CustomPapers key.
// The user root matters for the custom size alone, which is recorded there when the user has that
// key.
constexpr Root kLM = Root::LocalMachine;
constexpr Root kCU = Root::CurrentUser;

// Copies each char to one UTF-16 unit, so the result is right for ASCII alone. A string holding
// other bytes would come out as wrong characters.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The catalogue's three built-in papers and the custom-size entry, as the
// driver documents them.
struct DocumentedPaper {
  // Width and height are in centimetres, as the catalogue lists them. The DEVMODE and the registry
  // hold hundredfold integers, so 39.7 here is 3970 there.
  int id;
  double width;
  double height;
  std::u16string name;
};
// The order matters: tests compare catalogue entry i with element i, since the built-in papers
// take the first three places in the list.
const DocumentedPaper kDocumentedBuiltIns[] = {
    {257, 32.0, 59.4, u"test page 1s"},
    {258, 39.7, 42.0, u"test page 2s"},
    {259, 41.0, 29.7, u"test page 3s"},
};
// The name listed with id 256. That entry appears only when a CustomPapers key exists, and it
// comes after the built-in and the custom papers.
const std::u16string kCustomSizeName = u"\u81EA\u5B9A\u4E49\u5927\u5C0F";

// Gives each test a printer of its own and a settings object bound to it. Tests write paper keys
// straight into the registry or add papers through the settings, then look at the other end: a
// freshly built catalogue, the raw registry values or the DEVMODE the machine holds. Checking the
// stored state rather than the settings' own getters shows what was really committed.
class PaperTest : public MachineTest {
 protected:
  // The order is fixed: the base fixture first, then the printer, then the settings object that
  // opens it by name. The returned name is the one kept, because the registry paths below are
  // built from it.
  void SetUp() override {
    MachineTest::SetUp();
    printer_ = machine().AddVirtualPrinter("Paper Printer");
    settings_ = std::make_unique<CPrinterSettings>(printer_.c_str());
  }

  // The settings object goes first, so that the buffer count is taken with it gone. Catalogues are
  // locals of the test bodies and have been destroyed by then.
  void TearDown() override {
    settings_.reset();
    // An expectation rather than an assertion: a fatal failure would return from here and leave
    // the printer's keys behind.
    EXPECT_EQ(HeapBuffer::LiveCountForTesting(), 0) << "a catalogue was not freed";
    // The library creates keys of its own below the printer's branch.
    for (View v : {View::Default, View::View64}) machine().DeleteTree(kLM, v, PrinterKey());
    // A user key left behind would be preferred over the machine's when a custom size is recorded,
    // and so could change the result of a later test that uses the same printer name.
    machine().DeleteTree(kCU, View::Default, PrinterKey());
    MachineTest::TearDown();
  }

  CPrinterSettings& settings() { return *settings_; }
  std::string PrinterKey() const { return "Software\\" + printer_; }
  std::string PapersKey() const { return PrinterKey() + "\\CustomPapers"; }
  // The name is joined on unchecked, so a test can pass a path such as "Alpha\\Inner" to reach a
  // key nested below a paper.
  std::string PaperKey(const std::string& name) const { return PapersKey() + "\\" + name; }

  // A paper subkey in the 64-bit view, with the values given.
  void WritePaper(const std::string& name, std::optional<std::uint32_t> id,
                  std::optional<std::uint32_t> width, std::optional<std::uint32_t> height) {
    // Created on its own first, so that the key exists even if no value is given. A paper with
    // neither id nor size depends on this.
    machine().CreateKey(kLM, View::View64, PaperKey(name));
    if (id) machine().WriteDword(kLM, View::View64, PaperKey(name), "ID", *id);
    if (width) machine().WriteDword(kLM, View::View64, PaperKey(name), "Width", *width);
    if (height) machine().WriteDword(kLM, View::View64, PaperKey(name), "Height", *height);
  }
  // Empty when the value is absent, which is how tests show that something was not written.
  std::optional<std::uint32_t> PaperValue(const std::string& name, const std::string& value) {
    return machine().ReadDword(kLM, View::View64, PaperKey(name), value);
  }

  // Builds a new catalogue on each call, so it reflects the registry at that moment. Building can
  // also write: see the tests on recording the custom size.
  PaperCatalogue Catalogue() { return BuildPaperCatalogue(Wide(printer_).c_str()); }

  // The user's DEVMODE with another paper in it.
  void SelectInDevMode(std::int16_t id, std::int16_t width, std::int16_t length) {
    // The qualification is needed because this member hides the function of the same name in the
    // namespace.
    test::SelectInDevMode(machine(), printer_, id, width, length);
  }
  // Sizes in tenths of a millimetre, as the DEVMODE stores them. The defaulted comparison lets a
  // test check id, width and length in one expectation.
  struct Paper {
    int id, width, length;
    bool operator==(const Paper&) const = default;
  };
  // Reads the fields by offset from the machine's copy of the DEVMODE. The values are signed
  // 16-bit, so a size above 32767 comes back negative.
  Paper StoredPaper() {
    const auto dm = machine().CurrentDevMode(printer_);
    return {LoadI16(dm.data() + offsetof(DevModeA, dmPaperSize)),
            LoadI16(dm.data() + offsetof(DevModeA, dmPaperWidth)),
            LoadI16(dm.data() + offsetof(DevModeA, dmPaperLength))};
  }

  std::string printer_;
  // Held by pointer so that it can be made after the printer exists and destroyed before the
  // buffer count is checked.
  std::unique_ptr<CPrinterSettings> settings_;
};

// EXPECT_DOUBLE_EQ allows a few units in the last place, so a size computed from a stored integer,
// such as 1234 to 12.34, need not match the literal bit for bit.
void ExpectEntry(const papers::PaperEntry& e, const DocumentedPaper& d) {
  EXPECT_EQ(e.id, d.id);
  EXPECT_DOUBLE_EQ(e.width, d.width) << d.id;
  EXPECT_DOUBLE_EQ(e.height, d.height) << d.id;
  EXPECT_EQ(std::u16string(e.name), d.name) << d.id;
}

// ---- Catalogue ----

using PaperCatalogueTest = PaperTest;

// Without the CustomPapers key there is no custom-size entry either, hence three entries and not
// four. Listing the papers must not create the key as a side effect.
TEST_F(PaperCatalogueTest, WithoutCustomPapersKeyOnlyTheBuiltIns) {
  const PaperCatalogue c = Catalogue();
  ASSERT_TRUE(c.built());
  ASSERT_EQ(c.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) ExpectEntry(c[i], kDocumentedBuiltIns[i]);
  EXPECT_FALSE(machine().KeyExists(kLM, View::View64, PapersKey())) << "building wrote a key";
}

// "Beta" is written first but expected second: papers are listed by name without regard to case,
// not in order of creation or by byte value, where "B" precedes "a". The count is three built-ins,
// two papers and the custom size.
TEST_F(PaperCatalogueTest, TwoPapersGiveSixEntriesWithTheCustomSizeLast) {
  WritePaper("Beta", 301, 2100, 2970);
  WritePaper("alpha", 300, 1000, 1500);
  const PaperCatalogue c = Catalogue();
  ASSERT_EQ(c.size(), 6u);
  for (std::size_t i = 0; i < 3; ++i) ExpectEntry(c[i], kDocumentedBuiltIns[i]);
  ExpectEntry(c[3], {300, 10.0, 15.0, u"alpha"});
  ExpectEntry(c[4], {301, 21.0, 29.7, u"Beta"});
  EXPECT_EQ(c[5].id, 256);
  EXPECT_EQ(std::u16string(c[5].name), kCustomSizeName);
}

// 0x0001012C keeps 0x012C, which is 300; 0xFFFF becomes -1 and 0x8000 becomes -32768. This matches
// the signed 16-bit field of the DEVMODE that the id ends up in.
TEST_F(PaperCatalogueTest, IdsAreTheLowSixteenBitsSignExtended) {
  struct Case {
    std::string name;
    std::uint32_t stored;
    int listed;
  };
  // The names sort in the order of the array, which the check of entry 3 + i relies on. A new case
  // needs a name that keeps this order.
  const Case cases[] = {
      {"p1", 0x0001012C, 300}, {"p2", 0x0000FFFF, -1}, {"p3", 0x00018000, -32768}};
  for (const Case& c : cases) WritePaper(c.name, c.stored, 100, 100);
  const PaperCatalogue catalogue = Catalogue();
  ASSERT_EQ(catalogue.size(), 3u + std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(catalogue[3 + i].id, cases[i].listed) << cases[i].name;
}

// The shortened name is the paper's name for lookups too: asking for the first 31 characters finds
// id 300, while the full 40 characters match no entry.
TEST_F(PaperCatalogueTest, LongSubkeyNameIsListedWithItsFirst31Characters) {
  const std::string forty = "Forty characters of paper name abcdefghi";
  ASSERT_EQ(forty.size(), 40u);
  WritePaper(forty, 300, 1000, 1000);
  const PaperCatalogue c = Catalogue();
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(std::u16string(c[3].name), Wide(forty.substr(0, 31)));
  EXPECT_EQ(settings().QueryCustomPaper(forty.substr(0, 31).c_str()), 300);
  EXPECT_EQ(settings().QueryCustomPaper(forty.c_str()), -1);
}

TEST_F(PaperCatalogueTest, MissingValuesListAsIdZeroAnd22Centimetres) {
  WritePaper("a none", std::nullopt, std::nullopt, std::nullopt);
  WritePaper("b width only", 300, 1234, std::nullopt);
  WritePaper("c height only", 301, std::nullopt, 1234);
  const PaperCatalogue c = Catalogue();
  ASSERT_EQ(c.size(), 7u);
  ExpectEntry(c[3], {0, 22.0, 22.0, u"a none"});
  ExpectEntry(c[4], {300, 12.34, 22.0, u"b width only"});
  ExpectEntry(c[5], {301, 22.0, 12.34, u"c height only"});
}

// Values are read with a four-byte buffer, whatever their type: fewer bytes
// are zero-extended, more read as missing.
TEST_F(PaperCatalogueTest, PaperValuesAreTheBytesTheyHold) {
  // Puts the same bytes in all three values, so one call checks the reading of the id and of both
  // dimensions.
  const auto write = [&](const std::string& paper, std::vector<std::uint8_t> bytes) {
    for (const char* value : {"ID", "Width", "Height"})
      machine().WriteValue(kLM, View::View64, PaperKey(paper), value,
                           RegValue{platform::kRegBinary, bytes});
  };
  // Little-endian 0x012C is 300, so the paper lists with id 300 and 3.0 by 3.0 centimetres.
  write("a two bytes", {0x2C, 0x01});
  // Starts with the same two bytes as the paper before it. Cutting the value to four bytes would
  // also give 300, so the defaults 0 and 22 prove that it was treated as missing.
  write("b eight bytes", {0x2C, 0x01, 0, 0, 0, 0, 0, 0});
  const PaperCatalogue c = Catalogue();
  ASSERT_EQ(c.size(), 6u);
  ExpectEntry(c[3], {300, 3.0, 3.0, u"a two bytes"});
  ExpectEntry(c[4], {0, 22.0, 22.0, u"b eight bytes"});
}

// Width and Height here belong to the CustomPapers key itself, not to a paper below it. The two
// views hold different sizes, so 15 by 25 can only have come from the default view.
TEST_F(PaperCatalogueTest, CustomSizeComesFromTheDefaultViewWhenItHasTheKey) {
  if (machine().SingleRegistryView()) GTEST_SKIP() << "one view: the same key";
  machine().CreateKey(kLM, View::View64, PapersKey());
  machine().WriteDword(kLM, View::View64, PapersKey(), "Width", 1000);
  machine().WriteDword(kLM, View::View64, PapersKey(), "Height", 1000);
  machine().WriteDword(kLM, View::Default, PapersKey(), "Width", 1500);
  machine().WriteDword(kLM, View::Default, PapersKey(), "Height", 2500);
  const PaperCatalogue c = Catalogue();
  ASSERT_EQ(c.size(), 4u);
  ExpectEntry(c[3], {256, 15.0, 25.0, kCustomSizeName});
  EXPECT_EQ(machine().ReadDword(kLM, View::View64, PapersKey(), "Width"), 1000u)
      << "the custom size was recorded though it was read from the default view";
}

// Here building the catalogue has a side effect: the size it lists, defaults included, is written
// back. A width of 1234 without a height lists as 12.34 by 22 and is recorded as 1234 and 2200.
TEST_F(PaperCatalogueTest, DefaultViewWithoutTheKeyRecordsTheCustomSize) {
  if (machine().SingleRegistryView()) GTEST_SKIP() << "one view: it always has the key";
  struct Case {
    const char* what;
    std::optional<std::uint32_t> width, height;  // in the 64-bit view's key
    bool userKey;                                // the user has a key of their own
    double listedWidth, listedHeight;
    std::uint32_t recordedWidth, recordedHeight;
  };
  const Case cases[] = {
      {"no dimensions", std::nullopt, std::nullopt, false, 22.0, 22.0, 2200, 2200},
      {"both dimensions", 1234, 2345, false, 12.34, 23.45, 1234, 2345},
      {"width only", 1234, std::nullopt, false, 12.34, 22.0, 1234, 2200},
      {"user key", std::nullopt, std::nullopt, true, 22.0, 22.0, 2200, 2200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each build records a size, so both branches are cleared first. Otherwise the dimensions or
    // the user key of one case would feed the next.
    machine().DeleteTree(kLM, View::View64, PrinterKey());
    machine().DeleteTree(kCU, View::Default, PrinterKey());
    machine().CreateKey(kLM, View::View64, PapersKey());
    if (c.width) machine().WriteDword(kLM, View::View64, PapersKey(), "Width", *c.width);
    if (c.height) machine().WriteDword(kLM, View::View64, PapersKey(), "Height", *c.height);
    if (c.userKey) machine().CreateKey(kCU, View::Default, PapersKey());

    const PaperCatalogue catalogue = Catalogue();
    ASSERT_EQ(catalogue.size(), 4u);
    ExpectEntry(catalogue[3], {256, c.listedWidth, c.listedHeight, kCustomSizeName});

    // StoreCustomPaperSize(width, height): the user's key when there is one,
    // else the machine's 64-bit view.
    const Root where = c.userKey ? kCU : kLM;
    const View view = c.userKey ? View::Default : View::View64;
    EXPECT_EQ(machine().ReadDword(where, view, PapersKey(), "Width"), c.recordedWidth);
    EXPECT_EQ(machine().ReadDword(where, view, PapersKey(), "Height"), c.recordedHeight);
    if (c.userKey) {
      // With a user key the machine's key stays as it was, still without dimensions.
      EXPECT_FALSE(machine().ReadDword(kLM, View::View64, PapersKey(), "Height"));
    }
    // Recording must not create the key in the default view, since a later build would then take
    // the size from there instead of from the 64-bit view.
    EXPECT_FALSE(machine().KeyExists(kLM, View::Default, PapersKey()));
  }
}

// ---- Recording the custom size ----

using StoreCustomPaperSizeTest = PaperTest;

// The two destinations are alternatives: once the user's key takes the size, the machine's key is
// not even created.
TEST_F(StoreCustomPaperSizeTest, UserKeyIsWrittenAloneAndReportsSuccess) {
  machine().CreateKey(kCU, View::Default, PapersKey());
  EXPECT_TRUE(papers::StoreCustomPaperSize(printer_.c_str(), 1111, 2222));
  EXPECT_EQ(machine().ReadDword(kCU, View::Default, PapersKey(), "Width"), 1111u);
  EXPECT_EQ(machine().ReadDword(kCU, View::Default, PapersKey(), "Height"), 2222u);
  EXPECT_FALSE(machine().KeyExists(kLM, View::View64, PapersKey()));
}

// The missing key is created in the machine's 64-bit view, not under the user. It gets the two
// dimensions alone, because units and an id belong to the subkeys of single papers.
TEST_F(StoreCustomPaperSizeTest, WithoutUserKeyTheMachinesIsCreated) {
  EXPECT_TRUE(papers::StoreCustomPaperSize(printer_.c_str(), 1111, 2222));
  EXPECT_FALSE(machine().KeyExists(kCU, View::Default, PapersKey()));
  EXPECT_EQ(machine().ReadDword(kLM, View::View64, PapersKey(), "Width"), 1111u);
  EXPECT_EQ(machine().ReadDword(kLM, View::View64, PapersKey(), "Height"), 2222u);
  EXPECT_FALSE(machine().ReadDword(kLM, View::View64, PapersKey(), "Units"));
  EXPECT_FALSE(machine().ReadDword(kLM, View::View64, PapersKey(), "ID"));
}

// ---- Adding and deleting custom papers ----

using CustomPaperTest = PaperTest;

// A new paper takes the lowest free id from 300 up. After "First" is deleted, 300 is free while
// "Second" still holds 301, so "Third" gets 300.
TEST_F(CustomPaperTest, IdsStartAt300AndADeletedOneIsReused) {
  EXPECT_EQ(settings().AddCustomPaper("First", 10.0, 20.0, 2), 300);
  EXPECT_EQ(settings().AddCustomPaper("Second", 10.0, 20.0, 2), 301);
  EXPECT_EQ(PaperValue("First", "ID"), 300u);
  EXPECT_EQ(PaperValue("Second", "ID"), 301u);

  // The result is 9 for refused and missing names as well, so it says nothing about whether a key
  // was removed. The checks on the key do.
  EXPECT_EQ(settings().DeleteCustomPaper("First"), 9);
  EXPECT_FALSE(machine().KeyExists(kLM, View::View64, PaperKey("First")));
  EXPECT_EQ(settings().QueryCustomPaper("First"), -1);
  EXPECT_EQ(settings().QueryCustomPaper("Second"), 301);

  EXPECT_EQ(settings().AddCustomPaper("Third", 10.0, 20.0, 2), 300);
}

TEST_F(CustomPaperTest, DimensionsAreStoredInTenthsOfAMillimetre) {
  struct Case {
    const char* name;
    double width, height;
    int units;
    std::uint32_t storedWidth, storedHeight;
  };
  // Units of 2 mean tenths of a millimetre; 0, 1 and 7 are all taken as inches, at 254 tenths
  // each. Fractions are cut, not rounded: 8.5 inches give 2159, 0.004 inches give 1.016 and so 1,
  // and 2100.9 tenths give 2100.
  const Case cases[] = {
      {"Letter inches", 8.5, 11.0, 1, 2159, 2794},
      {"Letter units 0", 8.5, 11.0, 0, 2159, 2794},
      {"Odd inches", 1.0, 0.004, 7, 254, 1},
      {"Tenths", 2100.9, 2970.2, 2, 2100, 2970},
      {"Smallest and largest", 1.7, 32767.2, 2, 1, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The papers pile up over the loop, so the id differs from case to case and only its lower
    // bound is checked.
    EXPECT_GE(settings().AddCustomPaper(c.name, c.width, c.height, c.units), 300);
    EXPECT_EQ(PaperValue(c.name, "Width"), c.storedWidth);
    EXPECT_EQ(PaperValue(c.name, "Height"), c.storedHeight);
    EXPECT_EQ(PaperValue(c.name, "Units"), 2u) << "the key always records tenths of a millimetre";
  }
}

TEST_F(CustomPaperTest, AddingAnExistingNameInOtherCaseKeepsItsIdAndWritesNoId) {
  ASSERT_EQ(settings().AddCustomPaper("Wide Sheet", 100.0, 200.0, 2), 300);
  // The id is read whatever its type: one that is not a REG_DWORD shows
  // whether it was written again.
  machine().WriteValue(kLM, View::View64, PaperKey("Wide Sheet"), "ID",
                       RegValue{platform::kRegBinary, {0x2C, 0x01, 0x00, 0x00}});
  // A value no add would store, so reading 2 afterwards proves that the units were written again,
  // unlike the id.
  machine().WriteDword(kLM, View::View64, PaperKey("Wide Sheet"), "Units", 77);

  EXPECT_EQ(settings().AddCustomPaper("WIDE sheet", 8.5, 11.0, 1), 300);
  // Registry key names ignore case, so the second add must land in the first paper's key, which
  // keeps its original spelling.
  EXPECT_EQ(machine().SubKeys(kLM, View::View64, PapersKey()).size(), 1u);
  EXPECT_EQ(PaperValue("Wide Sheet", "Units"), 2u);
  EXPECT_EQ(PaperValue("Wide Sheet", "Width"), 2159u);
  EXPECT_EQ(PaperValue("Wide Sheet", "Height"), 2794u);
  const auto id = machine().ReadValue(kLM, View::View64, PaperKey("Wide Sheet"), "ID");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->type, platform::kRegBinary) << "\"ID\" was written again";
}

// -1 is the refusal, which writes nothing: a key whose id reads as -1 is
// left as it is.
TEST_F(CustomPaperTest, KeyWhoseIdReadsAsMinusOneIsRefusedAndKept) {
  // The low sixteen bits are 0xFFFF, which read as -1. Returning that as a valid id could not be
  // told from a refusal.
  WritePaper("Odd Id", 0x0001FFFF, 1000, 2000);
  EXPECT_EQ(settings().AddCustomPaper("Odd Id", 30, 40, 2), -1);
  EXPECT_EQ(PaperValue("Odd Id", "Width"), 1000u);
  EXPECT_EQ(PaperValue("Odd Id", "Height"), 2000u);
  EXPECT_FALSE(PaperValue("Odd Id", "Units"));
}

// A deleted paper the user's DEVMODE still selects keeps its id from a new
// paper, which would otherwise take its place on the page.
TEST_F(CustomPaperTest, NewPaperDoesNotGetTheIdTheUserStillSelects) {
  ASSERT_EQ(settings().AddCustomPaper("Temp", 900, 900, 2), 300);
  ASSERT_TRUE(settings().SetPaperByName("Temp"));
  EXPECT_EQ(settings().DeleteCustomPaper("Temp"), 9);
  // 300 is free in the registry at this point, but the DEVMODE still names it, so the next id is
  // taken.
  EXPECT_EQ(settings().AddCustomPaper("NewOne", 500, 500, 2), 301);
  EXPECT_EQ(settings().GetPageSize(), 300);
  // The size was copied into the DEVMODE on selection, so it outlives the paper's key.
  EXPECT_EQ(settings().GetPageWidth(), 900);
  // Once another paper is selected the id is free again.
  ASSERT_EQ(settings().SetPageSize(257), 257);
  // "NewOne" holds 301 and the DEVMODE now names 257, which leaves 300 as the lowest free id.
  EXPECT_EQ(settings().AddCustomPaper("Later", 500, 500, 2), 300);
}

// The name is looked up in the whole catalogue, so a built-in paper counts as existing and its id
// is returned. The key is still created with its dimensions, but as its id is not written, the
// catalogue lists that entry with id 0.
TEST_F(CustomPaperTest, NameOfABuiltInPaperReturnsItsIdAndWritesNoId) {
  EXPECT_EQ(settings().AddCustomPaper("test page 1s", 10.0, 20.0, 2), 257);
  EXPECT_TRUE(machine().KeyExists(kLM, View::View64, PaperKey("test page 1s")));
  EXPECT_FALSE(PaperValue("test page 1s", "ID"));
  EXPECT_EQ(PaperValue("test page 1s", "Width"), 10u);
  EXPECT_EQ(settings().AddCustomPaper("TEST PAGE 3S", 10.0, 20.0, 2), 259);
  EXPECT_FALSE(PaperValue("TEST PAGE 3S", "ID"));
  // The built-in entries come first, so the names still answer with them.
  EXPECT_EQ(settings().QueryCustomPaper("test page 1s"), 257);
}

TEST_F(CustomPaperTest, RefusedAddsReturnMinusOneAndWriteNothing) {
  // 31 characters is the longest name the catalogue lists in full. A paper with a longer name
  // could be stored but not found again by that name, so 32 are refused.
  const std::string name31(31, 'n');
  const std::string name32(32, 'n');
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  struct Case {
    const char* what;
    const char* name;
    double width, height;
    int units;
  };
  // The limits apply to the converted and cut number: 0.7 tenths and 0.001 inches (0.254 tenths)
  // become 0, and 129.1 inches are 32791 tenths, above 32767. The size of 2^31 does not fit a
  // 32-bit int at all, so it has to be caught before any conversion to one.
  const Case cases[] = {
      {"null name", nullptr, 10, 10, 2},
      {"empty name", "", 10, 10, 2},
      {"backslash", "Outer\\Inner", 10, 10, 2},
      {"trailing backslash", "Outer\\", 10, 10, 2},
      {"32 characters", name32.c_str(), 10, 10, 2},
      {"NaN width", "n", nan, 10, 2},
      {"infinite height", "n", 10, inf, 1},
      {"negative width", "n", -0.5, 10, 2},
      {"negative height in inches", "n", 10, -1.0, 1},
      {"zero tenths", "n", 0.0, 10, 2},
      {"below one tenth", "n", 10, 0.7, 2},
      {"below one tenth from inches", "n", 0.001, 10, 1},
      {"above 32767 tenths", "n", 32768.0, 10, 2},
      {"above 2^31 - 1 tenths", "n", 2147483648.0, 10, 2},
      {"above 32767 tenths from inches", "n", 10, 129.1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settings().AddCustomPaper(c.name, c.width, c.height, c.units), -1) << c.what;
    // The parent key itself must be absent, so a refusal has to be decided before any key is
    // created. This holds across the loop because no case succeeds.
    EXPECT_FALSE(machine().KeyExists(kLM, View::View64, PapersKey())) << c.what;
    EXPECT_FALSE(machine().KeyExists(kLM, View::View64, "Software\\Outer")) << c.what;
  }
  // The largest that still fit a DEVMODE's 16 bits.
  EXPECT_EQ(settings().AddCustomPaper(name31.c_str(), 32767.9, 32767.0, 2), 300);
  // 32767.9 is accepted because it is cut to 32767 before it is compared with the limit.
  EXPECT_EQ(PaperValue(name31, "Width"), 32767u);
  EXPECT_EQ(settings().AddCustomPaper("inches", 129.0, 1, 1), 301);
  // 129 inches times 254 is 32766, just inside the limit.
  EXPECT_EQ(PaperValue("inches", "Width"), 32766u);
  EXPECT_EQ(settings().QueryCustomPaper(name31.c_str()), 300);
}

TEST_F(CustomPaperTest, PrinterNameWithABackslashReachesNoKey) {
  // The printer's branch holds what "<printer>\Sub" would reach.
  const std::string inner = PrinterKey() + "\\Sub\\CustomPapers\\Kept";
  machine().CreateKey(kLM, View::View64, inner);
  // Pasted into a registry path, this name would lead exactly to the key made above. The add,
  // delete and lookup that follow must all stay away from it.
  CPrinterSettings odd((printer_ + "\\Sub").c_str());
  EXPECT_EQ(odd.AddCustomPaper("New", 10, 10, 2), -1);
  EXPECT_EQ(odd.DeleteCustomPaper("Kept"), 9);
  EXPECT_TRUE(machine().KeyExists(kLM, View::View64, inner));
  EXPECT_EQ(odd.QueryCustomPaper("Kept"), -1);
  EXPECT_EQ(odd.QueryCustomPaper("test page 1s"), 257) << "the built-in papers need no key";
  // One check for two things: "Kept" was not deleted and "New" was not added.
  EXPECT_EQ(machine().SubKeys(kLM, View::View64, PrinterKey() + "\\Sub\\CustomPapers"),
            std::vector<std::string>{"Kept"});
}

TEST_F(CustomPaperTest, DeleteRemovesOnlyThePaperItNames) {
  WritePaper("Alpha", 300, 100, 100);
  machine().CreateKey(kLM, View::View64, PaperKey("Alpha\\Inner"));
  WritePaper("Beta", 301, 100, 100);
  struct Case {
    const char* what;
    const char* name;
  };
  // "Alpha\\Inner" exists, so it survives because the name is refused and not because nothing was
  // found. "Beta" is checked as well, since an empty name joined to the path would stand for the
  // parent of all papers.
  const Case refused[] = {
      {"null", nullptr}, {"empty", ""}, {"backslash", "Alpha\\Inner"}, {"missing", "Gamma"}};
  for (const Case& c : refused) {
    EXPECT_EQ(settings().DeleteCustomPaper(c.name), 9) << c.what;
    EXPECT_TRUE(machine().KeyExists(kLM, View::View64, PaperKey("Alpha\\Inner"))) << c.what;
    EXPECT_TRUE(machine().KeyExists(kLM, View::View64, PaperKey("Beta"))) << c.what;
  }
  // Names are matched without regard to case, and the key goes although it has a subkey of its
  // own.
  EXPECT_EQ(settings().DeleteCustomPaper("ALPHA"), 9);
  EXPECT_FALSE(machine().KeyExists(kLM, View::View64, PaperKey("Alpha")));
  EXPECT_EQ(machine().SubKeys(kLM, View::View64, PapersKey()), std::vector<std::string>{"Beta"});
}

TEST_F(CustomPaperTest, DeleteKeyTreeRemovesNestedKeys) {
  machine().CreateKey(kLM, View::View64, PaperKey("Deep\\One\\Two"));
  machine().CreateKey(kLM, View::View64, PaperKey("Deep\\One\\Two b"));
  machine().CreateKey(kLM, View::View64, PaperKey("Deep\\Other"));
  machine().CreateKey(kLM, View::View64, PaperKey("Kept"));
  platform::ScopedKey parent;
  // The handle and the deletes below name the same 64-bit view; otherwise they could look at
  // different branches. Fatal on failure, because the loop needs an open handle.
  ASSERT_EQ(parent.OpenW(platform::kHkeyLocalMachine, Wide(PapersKey()).c_str(),
                         platform::kKeyRead | platform::kKeyWow64_64Key),
            0);
  struct Case {
    const char* subKey;
    long result;
  };
  // The successful case comes last, so that the failing ones run while the tree is still complete.
  const Case cases[] = {{nullptr, platform::kErrorBadKey},
                        {"", platform::kErrorBadKey},
                        {"Missing", platform::kErrorFileNotFound},
                        {"Deep", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(papers::DeleteKeyTree(parent.get(), c.subKey, platform::kKeyWow64_64Key), c.result)
        << (c.subKey ? c.subKey : "null");
  EXPECT_FALSE(machine().KeyExists(kLM, View::View64, PaperKey("Deep")));
  EXPECT_EQ(machine().SubKeys(kLM, View::View64, PapersKey()), std::vector<std::string>{"Kept"});
}

// ---- Choosing the page size ----

using PageSizeTest = PaperTest;

TEST_F(PageSizeTest, IdNotInTheCatalogueChangesNothingButStillCommits) {
  SelectInDevMode(258, 3970, 4200);
  // Counted after the paper is put in place, so that only the call under test can add to it.
  const int before = machine().DevModeChangeCount(printer_);
  // Paper 9 is in no catalogue here. That also makes it a handy neutral starting paper for the
  // tests that follow.
  EXPECT_EQ(settings().SetPageSize(9), -1);
  EXPECT_EQ(StoredPaper(), (Paper{258, 3970, 4200}));
  EXPECT_EQ(machine().DevModeChangeCount(printer_), before + 1);
}

TEST_F(PageSizeTest, BuiltInIdsSelectTheirSizes) {
  struct Case {
    int id;
    Paper stored;
  };
  const Case cases[] = {
      {257, {257, 3200, 5940}}, {258, {258, 3970, 4200}}, {259, {259, 4100, 2970}}};
  for (const Case& c : cases) {
    // Back to a foreign paper each time, so that a selection that did nothing cannot pass on
    // values left by the case before.
    SelectInDevMode(9, 2100, 2970);
    EXPECT_EQ(settings().SetPageSize(c.id), c.id);
    EXPECT_EQ(StoredPaper(), c.stored) << c.id;
    EXPECT_EQ(settings().GetPageSize(), c.stored.id);
    EXPECT_EQ(settings().GetPageWidth(), c.stored.width);
    EXPECT_EQ(settings().GetPageHeight(), c.stored.length);
  }
}

TEST_F(PageSizeTest, CustomPaperIdSelectsItsRegistrySize) {
  WritePaper("Card", 300, 1050, 1480);
  SelectInDevMode(9, 2100, 2970);
  EXPECT_EQ(settings().SetPageSize(300), 300);
  EXPECT_EQ(StoredPaper(), (Paper{300, 1050, 1480}));
}

TEST_F(PageSizeTest, CustomSizeIdNeedsTheCustomPapersKey) {
  SelectInDevMode(9, 2100, 2970);
  // Without the key the catalogue has no entry 256, so the id is as unknown as any other and the
  // old paper stays.
  EXPECT_EQ(settings().SetPageSize(256), -1);
  EXPECT_EQ(StoredPaper(), (Paper{9, 2100, 2970}));
  // The same size in both views, so that either view gives it.
  for (View v : {View::Default, View::View64}) {
    machine().WriteDword(kLM, v, PapersKey(), "Width", 1500);
    machine().WriteDword(kLM, v, PapersKey(), "Height", 2500);
  }
  EXPECT_EQ(settings().SetPageSize(256), 256);
  EXPECT_EQ(StoredPaper(), (Paper{256, 1500, 2500}));
}

TEST_F(PageSizeTest, PaperByNameIgnoresTheCaseOfAsciiLetters) {
  SelectInDevMode(9, 2100, 2970);
  EXPECT_TRUE(settings().SetPaperByName("TEST PAGE 2S"));
  EXPECT_EQ(StoredPaper(), (Paper{258, 3970, 4200}));
  // Taken after the successful selection, so the single change counted below belongs to the failed
  // one.
  const int before = machine().DevModeChangeCount(printer_);
  EXPECT_FALSE(settings().SetPaperByName("test page 9s"));
  EXPECT_EQ(StoredPaper(), (Paper{258, 3970, 4200}));
  EXPECT_EQ(machine().DevModeChangeCount(printer_), before + 1) << "a missing name still commits";
}

// The DEVMODE never names a paper other than the one it selects: the form
// name follows every selection.
TEST_F(PageSizeTest, FormNameIsTheSelectedPapersName) {
  WritePaper("Card", 300, 1050, 1480);
  // Reads at most 32 characters, so a form name that fills its field without a terminator does not
  // run on into the next field.
  const auto formName = [&] {
    const auto dm = machine().CurrentDevMode(printer_);
    const auto* at = dm.data() + offsetof(DevModeA, dmFormName);
    return std::string(reinterpret_cast<const char*>(at),
                       strnlen(reinterpret_cast<const char*>(at), 32));
  };
  SelectInDevMode(9, 2100, 2970);
  EXPECT_EQ(settings().SetPageSize(258), 258);
  EXPECT_EQ(formName(), "test page 2s");
  EXPECT_EQ(settings().SetPageSize(300), 300);
  EXPECT_EQ(formName(), "Card");
  EXPECT_TRUE(settings().SetPaperByName("TEST PAGE 3S"));
  EXPECT_EQ(formName(), "test page 3s") << "the name as the catalogue lists it";
  EXPECT_EQ(settings().SetPageSize(9), -1);
  EXPECT_EQ(formName(), "test page 3s") << "a paper not found changes no name";
}

TEST_F(PageSizeTest, SelectedSizeIsTheTenthsTheKeyHolds) {
  // Sizes whose hundredth of a centimetre lies just below the stored tenth.
  ASSERT_EQ(settings().AddCustomPaper("Odd", 1606, 2900, 2), 300);
  // The catalogue lists 29 tenths as 0.29 centimetres, and in doubles 0.29 * 100 comes out just
  // below 29. Cutting that product would select 28, so the way back to tenths has to round.
  ASSERT_EQ(settings().AddCustomPaper("Tiny", 29, 57, 2), 301);
  EXPECT_TRUE(settings().SetPaperByName("Odd"));
  EXPECT_EQ(StoredPaper(), (Paper{300, 1606, 2900}));
  EXPECT_EQ(settings().SetPageSize(301), 301);
  EXPECT_EQ(StoredPaper(), (Paper{301, 29, 57}));
}

// A network printer's name cannot be one key of the registry: it has no
// custom papers, but the built-in ones need no key.
TEST_F(PageSizeTest, PrinterNameWithBackslashesListsTheBuiltInPapersAlone) {
  // Plants papers and a size under "Software\\server", where parts of the network name might lead.
  // None of them may show up in the answers.
  machine().CreateKey(kLM, View::View64, "Software\\server\\CustomPapers\\Kept");
  for (View v : {View::Default, View::View64})
    machine().WriteDword(kLM, v, "Software\\server\\CustomPapers", "Width", 1500);
  CPrinterSettings network("\\\\server\\queue");
  EXPECT_EQ(network.QueryCustomPaper("test page 2s"), 258);
  EXPECT_EQ(network.QueryCustomPaper("TEST PAGE 3S"), 259);
  EXPECT_EQ(network.QueryCustomPaper("Kept"), -1);
  int width = -1;
  int height = -1;
  EXPECT_TRUE(network.QueryCustomPaperSize("test page 1s", &width, &height));
  // The query gives whole centimetres, cut and not rounded: 59.4 becomes 59.
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 59);
  const PaperCatalogue c = BuildPaperCatalogue("\\\\server\\queue");
  ASSERT_EQ(c.size(), 3u) << "no custom-size entry without a custom-paper key";
  for (std::size_t i = 0; i < 3; ++i) ExpectEntry(c[i], kDocumentedBuiltIns[i]);
  // These keys lie outside the fixture printer's branch, so TearDown would not remove them.
  for (View v : {View::Default, View::View64}) machine().DeleteTree(kLM, v, "Software\\server");
}

TEST_F(PageSizeTest, QueriesAnswerFromTheCatalogue) {
  WritePaper("Card", 300, 1050, 1480);
  const std::string tooLong(300, 'x');
  struct Case {
    const char* name;
    int id;
    int width, height;  // whole centimetres
  };
  // Sizes are cut to whole centimetres, so 29.7 gives 29 and 14.8 gives 14. Null, empty and
  // overlong names count as not found.
  const Case cases[] = {
      {"test page 1s", 257, 32, 59},
      {"Test Page 3S", 259, 41, 29},
      {"card", 300, 10, 14},
      {"no such paper", -1, 0, 0},
      {"", -1, 0, 0},
      {nullptr, -1, 0, 0},
      {tooLong.c_str(), -1, 0, 0},
  };
  for (const Case& c : cases) {
    const char* what = c.name ? c.name : "null";
    EXPECT_EQ(settings().QueryCustomPaper(c.name), c.id) << what;
    // Two different marker values: they show that a failed query leaves both outputs alone, and
    // that a successful one fills each with its own dimension.
    int width = -777;
    int height = -888;
    EXPECT_EQ(settings().QueryCustomPaperSize(c.name, &width, &height), c.id != -1) << what;
    EXPECT_EQ(width, c.id != -1 ? c.width : -777) << what;
    EXPECT_EQ(height, c.id != -1 ? c.height : -888) << what;
  }
  int width = -777;
  // Either output pointer may be null, and the result still tells whether the paper exists.
  EXPECT_TRUE(settings().QueryCustomPaperSize("test page 1s", &width, nullptr));
  EXPECT_EQ(width, 32);
  EXPECT_TRUE(settings().QueryCustomPaperSize("test page 1s", nullptr, nullptr));
}

// Unlike a well-formed name that matches no paper, which still commits once, a null or overlong
// name returns before the commit.
TEST_F(PageSizeTest, NamesThatCannotBeConvertedFindNothingAndCommitNothing) {
  const std::string tooLong(300, 'x');
  const int before = machine().DevModeChangeCount(printer_);
  EXPECT_FALSE(settings().SetPaperByName(tooLong.c_str()));
  EXPECT_FALSE(settings().SetPaperByName(nullptr));
  EXPECT_EQ(machine().DevModeChangeCount(printer_), before);
}

TEST_F(PageSizeTest, WidthAndHeightChangeOnlyTheCustomSizePaper) {
  struct Case {
    const char* what;
    bool height;  // SetPageHeight, else SetPageWidth
    int value;
    Paper before, after;
    std::optional<std::uint32_t> recordedWidth, recordedHeight;
  };
  // The DEVMODE keeps the low sixteen bits as a signed number, while the registry records the full
  // value: 40000 is stored as 40000 - 65536 = -25536, and 70000 as 70000 - 65536 = 4464. The
  // dimension that was not set is recorded from the DEVMODE. Empty braces mean that nothing may be
  // recorded.
  const Case cases[] = {
      {"width, paper 9", false, 2500, {9, 2100, 2970}, {9, 2100, 2970}, {}, {}},
      {"height, paper 257", true, 2500, {257, 3200, 5940}, {257, 3200, 5940}, {}, {}},
      {"width, custom size", false, 2500, {256, 1000, 2000}, {256, 2500, 2000}, 2500, 2000},
      {"height, custom size", true, 2500, {256, 1000, 2000}, {256, 1000, 2500}, 1000, 2500},
      {"width above 32767", false, 40000, {256, 1000, 2000}, {256, -25536, 2000}, 40000, 2000},
      {"height above 32767", true, 70000, {256, 1000, 2000}, {256, 1000, 4464}, 1000, 70000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes what the previous case recorded, so that an absent value proves that this call wrote
    // nothing.
    machine().DeleteTree(kLM, View::View64, PrinterKey());
    SelectInDevMode(static_cast<std::int16_t>(c.before.id),
                    static_cast<std::int16_t>(c.before.width),
                    static_cast<std::int16_t>(c.before.length));
    const int broadcasts = machine().DevModeChangeCount(printer_);
    if (c.height)
      settings().SetPageHeight(c.value);
    else
      settings().SetPageWidth(c.value);
    EXPECT_EQ(StoredPaper(), c.after);
    EXPECT_EQ(settings().GetPageWidth(), c.after.width);
    // One commit is expected even for papers 9 and 257, whose size does not change.
    EXPECT_EQ(machine().DevModeChangeCount(printer_), broadcasts + 1);
    EXPECT_EQ(machine().ReadDword(kLM, View::View64, PapersKey(), "Width"), c.recordedWidth);
    EXPECT_EQ(machine().ReadDword(kLM, View::View64, PapersKey(), "Height"), c.recordedHeight);
  }
}

}  // namespace
}  // namespace ps::test
