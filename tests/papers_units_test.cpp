// The paper code's plain arithmetic and look-ups, without a machine: unit
// conversion, the free-id search, name comparison and what selecting a
// paper writes into a DEVMODE.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "papers/custom_papers.h"
#include "papers/paper_catalogue.h"
#include "papers/paper_names.h"
#include "papers/paper_selection.h"

namespace ps::test {
namespace {

using papers::PaperCatalogue;
using papers::PaperEntry;
using platform::DevModeA;

// The entries differ in id alone. The one extra place makes an empty id list ask for a catalogue
// of size 1 rather than 0.
PaperCatalogue WithIds(std::initializer_list<int> ids) {
  PaperCatalogue c(ids.size() + 1);
  for (int id : ids) c.Append(PaperEntry{static_cast<std::int16_t>(id), 1.0, 1.0, u"p"});
  return c;
}

TEST(FindFreePaperId, SmallestUnusedFromTheStart) {
  struct Case {
    std::initializer_list<int> ids;
    int start;
    int free;
    int taken = -1;  // an id in use outside the catalogue
  };
  // Order in the catalogue does not matter: with 302, 300, 301 and 304 in use, a search from 300
  // passes three ids and stops at 303. An id taken outside counts like a listed one, so 300 and
  // 301 listed plus 302 taken also give 303. The search ends at 32767, the largest signed 16-bit
  // id, and answers -1 past it.
  const Case cases[] = {
      {{}, 300, 300},
      {{257, 258, 259, 256}, 300, 300},
      {{300, 301}, 300, 302},
      {{301, 302}, 300, 300},
      {{302, 300, 301, 304}, 300, 303},
      {{-1, 0, 299, 300}, 300, 301},
      {{32767}, 32767, -1},
      {{}, 32768, -1},
      {{}, 300, 301, 300},
      {{300, 301}, 300, 303, 302},
      {{}, 300, 300, 299},
      {{}, 300, 300, 40000},
      {{}, 32767, -1, 32767},
  };
  for (const Case& c : cases) {
    const PaperCatalogue catalogue = WithIds(c.ids);
    EXPECT_EQ(papers::FindFreePaperId(c.start, catalogue, c.taken), c.free)
        << c.start << " taken " << c.taken;
  }
}

TEST(FindFreePaperId, NoneLeftWhenEveryIdIsUsed) {
  // Sized for 32468 papers, one for each id from 300 to 32767, so the loop leaves the search no
  // gap.
  PaperCatalogue c(32768 - 300);
  for (int id = 300; id <= 32767; ++id)
    c.Append(PaperEntry{static_cast<std::int16_t>(id), 1.0, 1.0, u"p"});
  EXPECT_EQ(papers::FindFreePaperId(300, c), -1);
}

TEST(ToStoredTenths, TruncatesTenthsAndRoundsInches) {
  struct Case {
    double value;
    int units;
    bool ok;
    std::int32_t tenths;
  };
  // Unit 1 takes inches at 254 tenths each, so 8.5 gives 2159, while unit 2 takes tenths and drops
  // the fraction. 0.002 inches is 0.508 and rounds up to 1; 0.001 is 0.254 and falls to the
  // refused 0. The range is judged after the conversion: 32767.9 passes as 32767, but 129.1 inches
  // makes 32791 and is refused.
  const Case cases[] = {
      {8.5, 1, true, 2159},        {11.0, 1, true, 2794},       {11.0, 0, true, 2794},
      {0.001, 1, false, 0},  // 0 tenths: no DEVMODE paper is that small
      {0.002, 1, true, 1},         {2100.9, 2, true, 2100},     {0.0, 2, false, 0},
      {-0.0, 2, false, 0},         {0.9, 2, false, 0},          {1.0, 2, true, 1},
      {32767.9, 2, true, 32767},  // the largest a DEVMODE's 16 bits hold
      {32768.0, 2, false, 0},      {2147483647.9, 2, false, 0}, {129.0, 1, true, 32766},
      {129.1, 1, false, 0},        {-0.01, 2, false, 0},        {-0.001, 1, false, 0},
      {std::nan(""), 2, false, 0}, {HUGE_VAL, 1, false, 0},     {-HUGE_VAL, 2, false, 0},
  };
  for (const Case& c : cases) {
    // A value that no row expects, to show that a refused input leaves the output as it was.
    std::int32_t tenths = -12345;
    EXPECT_EQ(papers::ToStoredTenths(c.value, c.units, &tenths), c.ok) << c.value;
    EXPECT_EQ(tenths, c.ok ? c.tenths : -12345) << c.value;
  }
}

TEST(SamePaperName, FoldsOnlyAsciiLetters) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool same;
  };
  // @ and ` lie 0x20 apart in ASCII, as do [ and {, just like the two cases of a letter. A fold
  // that flips that bit without checking for a letter first would make these pairs equal.
  const Case cases[] = {
      {u"Letter", u"LETTER", true},
      {u"test page 1s", u"TEST PAGE 1S", true},
      {u"Letter", u"Letter ", false},
      {u"Letter", u"Lette", false},
      {u"\u00E9", u"\u00C9", false},
      {u"@[`{", u"@[`{", true},
      {u"@", u"`", false},
      {u"[", u"{", false},
      {u"", u"", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(papers::SamePaperName(c.a, c.b), c.same);
    EXPECT_EQ(papers::SamePaperName(c.b, c.a), c.same);
  }
}

TEST(KeyName, RefusesWhatCannotNameOneKey) {
  // The stand-in's default code page and Windows' both map ASCII one to one.
  struct Case {
    const char* text;
    bool ok;
  };
  // The limit sits between these two: 255 characters name a key, 256 do not. A backslash would
  // split the name into two keys, but a forward slash is an ordinary character in a key name.
  const std::string longest(255, 'k');
  const std::string tooLong(256, 'k');
  const Case cases[] = {{"Paper", true},
                        {nullptr, false},
                        {"", false},
                        {"a\\b", false},
                        {"\\", false},
                        {"ab\\", false},
                        {longest.c_str(), true},
                        {tooLong.c_str(), false},
                        {"a/b", true}};
  for (const Case& c : cases) {
    const papers::KeyName name(c.text);
    EXPECT_EQ(name.ok(), c.ok) << (c.text ? c.text : "null");
  }
}

TEST(WidePath, HoldsTheLongestNames) {
  // Two parts of 255 make a path of 9 + 255 + 14 + 255 = 533 characters.
  const std::u16string name(255, u'n');
  const papers::WidePath path(name.c_str(), name.c_str());
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(std::u16string(path.get()), u"Software\\" + name + u"\\CustomPapers\\" + name);
  const papers::WidePath root(u"P");
  EXPECT_EQ(std::u16string(root.get()), u"Software\\P\\CustomPapers");
}

// A DEVMODE whose paper fields hold distinct values.
DevModeA DevModeWith(std::uint32_t fields) {
  DevModeA dm;
  std::memset(&dm, 0x5A, sizeof dm);
  dm.dmFields = fields;
  dm.dmPaperSize = 9;
  dm.dmPaperWidth = 2100;
  dm.dmPaperLength = 2970;
  return dm;
}

TEST(SelectPaper, ByIdMarksTheFormNameAndByNameDoesNot) {
  const PaperCatalogue c = WithIds({});
  PaperCatalogue catalogue(2);
  catalogue.Append(PaperEntry{300, 21.0, 29.7, u"Sheet"});
  catalogue.Append(PaperEntry{301, 10.0, 15.0, u"Card"});
  struct Case {
    bool byName;
    std::uint32_t fieldsBefore, fieldsAfter;
  };
  // 0xE is the paper size, length and width bits, and 0x10000 the form name bit. They are added to
  // the bits already there, so 0x1 becomes 0x1000F by id; by name the form name bit stays as it
  // was found, set or clear.
  const Case cases[] = {
      {false, 0, 0x1000E}, {true, 0, 0xE}, {false, 0x1, 0x1000F}, {true, 0x10001, 0x1000F}};
  for (const Case& k : cases) {
    DevModeA dm = DevModeWith(k.fieldsBefore);
    const DevModeA untouched = dm;
    const bool found = k.byName ? papers::SelectPaperByName(dm, catalogue, u"CARD")
                                : papers::SelectPaperById(dm, catalogue, 301);
    ASSERT_TRUE(found);
    EXPECT_EQ(dm.dmFields, k.fieldsAfter);
    EXPECT_EQ(dm.dmPaperSize, 301);
    EXPECT_EQ(dm.dmPaperWidth, 1000);
    EXPECT_EQ(dm.dmPaperLength, 1500);
    EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmFormName), "Card");
    // Nothing else of the record moves.
    DevModeA rest = dm;
    std::memcpy(rest.dmFormName, untouched.dmFormName, sizeof rest.dmFormName);
    rest.dmFields = untouched.dmFields;
    rest.dmPaperSize = untouched.dmPaperSize;
    rest.dmPaperWidth = untouched.dmPaperWidth;
    rest.dmPaperLength = untouched.dmPaperLength;
    EXPECT_EQ(std::memcmp(&rest, &untouched, sizeof rest), 0);
  }
  // A failed look-up must leave the record alone. Id 300 is asked of the empty catalogue, not the
  // filled one.
  DevModeA dm = DevModeWith(0);
  EXPECT_FALSE(papers::SelectPaperById(dm, catalogue, 9));
  EXPECT_FALSE(papers::SelectPaperByName(dm, catalogue, u"Sheet "));
  EXPECT_FALSE(papers::SelectPaperById(dm, c, 300));
  EXPECT_EQ(dm.dmFields, 0u);
  EXPECT_EQ(dm.dmPaperSize, 9);
}

TEST(CentimetresToDevMode, TimesOneHundredRoundedToSixteenBits) {
  struct Case {
    double cm;
    int tenths;
  };
  // 400.0 cm is 40000 tenths, past the signed 16 bits, and wraps to 40000 - 65536 = -25536 instead
  // of being clamped. NaN and infinity have no integer value and give 0.
  const Case cases[] = {{32.0, 3200},      {59.4, 5940},    {29.7, 2970}, {0.019, 2},
                        {327.67, 32767},   {400.0, -25536}, {0.0, 0},     {-1.005, -100},
                        {std::nan(""), 0}, {HUGE_VAL, 0}};
  for (const Case& c : cases) EXPECT_EQ(papers::CentimetresToDevMode(c.cm), c.tenths) << c.cm;
  // The largest a registry value can list as.
  EXPECT_EQ(papers::CentimetresToDevMode(papers::TenthsToCentimetres(0xFFFFFFFFu)), -1);
  EXPECT_EQ(papers::WholeCentimetres(59.4), 59);
  EXPECT_EQ(papers::WholeCentimetres(papers::TenthsToCentimetres(0xFFFFFFFFu)), 42949672);
}

// The catalogue lists a key's tenths as centimetres; selecting the paper
// must give back the very tenths the key holds, and the whole centimetres
// those tenths make.
TEST(CentimetresToDevMode, EveryStoredTenthComesBackAsItWentIn) {
  int wrong = 0;
  // Going past 32767 covers the wrapped values as well: 39999 is expected back as -25537.
  for (std::uint32_t tenths = 0; tenths < 40000; ++tenths) {
    // Hundredths are seldom exact in binary: 0.29 times 100 falls just short of 29, so a
    // conversion that truncated would lose a tenth there.
    const double cm = papers::TenthsToCentimetres(tenths);
    const auto expected = static_cast<std::int16_t>(static_cast<std::uint16_t>(tenths));
    if (papers::CentimetresToDevMode(cm) != expected ||
        papers::WholeCentimetres(cm) != static_cast<int>(tenths / 100)) {
      if (++wrong <= 5)
        ADD_FAILURE() << tenths << " tenths come back as " << papers::CentimetresToDevMode(cm)
                      << ", " << papers::WholeCentimetres(cm) << " cm";
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(ResizeCustomPaper, OnlyTheCustomSizePaperChanges) {
  // 256 is the custom size id; its neighbour 257 and other ids such as 300 must be refused, with
  // the paper width, the field bits and the reported width left alone.
  for (int id : {9, 257, 300}) {
    DevModeA dm = DevModeWith(0);
    dm.dmPaperSize = static_cast<std::int16_t>(id);
    int w = -1;
    int h = -1;
    EXPECT_FALSE(papers::ResizeCustomPaper(dm, papers::PaperSide::Width, 2500, &w, &h));
    EXPECT_EQ(dm.dmPaperWidth, 2100);
    EXPECT_EQ(dm.dmFields, 0u);
    EXPECT_EQ(w, -1);
  }
  DevModeA dm = DevModeWith(0x1);
  dm.dmPaperSize = 256;
  int w = -1;
  int h = -1;
  ASSERT_TRUE(papers::ResizeCustomPaper(dm, papers::PaperSide::Length, 70000, &w, &h));
  // The record keeps the low 16 bits, 70000 - 65536 = 4464, while the caller is told the full
  // 70000. The side that was not resized is reported too.
  EXPECT_EQ(dm.dmPaperLength, 4464);
  EXPECT_EQ(dm.dmPaperWidth, 2100);
  EXPECT_EQ(dm.dmFields, 0x1000Fu);
  EXPECT_EQ(w, 2100);
  EXPECT_EQ(h, 70000);
}

}  // namespace
}  // namespace ps::test
