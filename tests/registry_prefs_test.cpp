// The page header, page footer and "ForceExcelPage" flag kept in the current
// user's registry branch under the printer's name.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "printer_settings.h"
#include "support/test_machine.h"

namespace ps::test {
namespace {

// Drives the page header, page footer and flag accessors of CPrinterSettings against the registry
// a test machine holds, planting or inspecting raw values under the printer's branch. The band
// tests are written once and run for header and footer through two adapter types that differ in
// key name, margin name and accessor calls. Getters run over a record prefilled with sentinel
// bytes, and the result is compared whole with a zeroed record built by hand. Fixtures delete the
// printer's branch before each test, because several tests depend on a key being absent. Later
// fixtures cover which printer names are accepted and how the flag is read.
constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;
// Nonzero, so a byte that a getter fails to clear differs from the zeroed record it is compared
// with.
constexpr unsigned char kSentinel = 0xA5;

// What the tests need of a band (header or footer): its key, the name of its
// own third number and of the other band's, and its accessors.
struct HeaderBand {
  using Record = tagPageHeader;
  static constexpr const char* kLeaf = "PageHeader";
  // These margin names are registry value names. Tests write or look for the other band's name to
  // show that a band keeps to its own.
  static constexpr const char* kOwnMargin = "TopMargin";
  static constexpr const char* kOtherMargin = "BottomMargin";
  static bool Get(CPrinterSettings& s, Record& r) { return s.GetPageHeader(r); }
  // Static forwarders give both bands one signature, so a typed test can call TypeParam::Set
  // without knowing which member it reaches.
  static void Set(CPrinterSettings& s, const char* content, short size, const char* font,
                  short left, short own) {
    s.SetPageHeader(content, size, font, left, own);
  }
};

// Mirrors HeaderBand member for member with the two margin names exchanged; a member added to one
// is needed in the other as soon as a typed test uses it.
struct FooterBand {
  using Record = tagPageFooter;
  static constexpr const char* kLeaf = "PageFooter";
  static constexpr const char* kOwnMargin = "BottomMargin";
  static constexpr const char* kOtherMargin = "TopMargin";
  static bool Get(CPrinterSettings& s, Record& r) { return s.GetPageFooter(r); }
  static void Set(CPrinterSettings& s, const char* content, short size, const char* font,
                  short left, short own) {
    s.SetPageFooter(content, size, font, left, own);
  }
};

// A REG_SZ as the machine stores it: UTF-16LE, here of ASCII text.
RegValue WideText(const std::string& ascii, bool terminated) {
  RegValue v{kRegSz, {}};
  for (char c : ascii) {
    v.bytes.push_back(static_cast<std::uint8_t>(c));
    v.bytes.push_back(0);
  }
  // Leaving out the final zero pair produces a REG_SZ whose data simply ends, which the getter
  // must bound by the returned length.
  if (terminated) v.bytes.insert(v.bytes.end(), {0, 0});
  return v;
}

// The string serves as a byte container. A std::string made from a bare literal stops at its first
// zero byte, so data with inner zeros needs an explicit length, as in std::string("ab\0cd", 5).
RegValue Bytes(std::uint32_t type, const std::string& bytes) {
  return RegValue{type, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

template <class Record>
Record Sentinel() {
  Record r;
  // Fills the whole object, any padding included, so the later byte comparison also covers bytes
  // that belong to no field.
  std::memset(&r, kSentinel, sizeof r);
  return r;
}

// The two record types name their third number differently; these overloads let the templates
// below set and read it without knowing the band.
void SetOwnMargin(tagPageHeader& r, int v) { r.topMargin = v; }
void SetOwnMargin(tagPageFooter& r, int v) { r.bottomMargin = v; }
int OwnMarginOf(const tagPageHeader& r) { return r.topMargin; }
int OwnMarginOf(const tagPageFooter& r) { return r.bottomMargin; }

// The record a getter should produce: zeroed, then the texts and numbers.
template <class Record>
Record Expected(const std::string& content, const std::string& font, int size, int left, int own) {
  Record r;
  // memset rather than member-wise initialisation, because ExpectRecord compares with memcmp and
  // any padding must be zero too.
  std::memset(&r, 0, sizeof r);
  // Copies no terminator: the zeroed record supplies it. The text must therefore be shorter than
  // the field; the longest used here are 259 characters for content and 55 for the font.
  std::memcpy(r.content, content.data(), content.size());
  std::memcpy(r.fontName, font.data(), font.size());
  r.fontSize = size;
  r.leftMargin = left;
  SetOwnMargin(r, own);
  return r;
}

// Builds the failure message. strnlen bounds each text by its field, since a record that failed
// the comparison may hold no terminator at all.
template <class Record>
std::string Dump(const Record& r) {
  return "content \"" + std::string(r.content, strnlen(r.content, sizeof r.content)) +
         "\" font \"" + std::string(r.fontName, strnlen(r.fontName, sizeof r.fontName)) +
         "\" numbers " + std::to_string(r.fontSize) + " " + std::to_string(r.leftMargin) + " " +
         std::to_string(OwnMarginOf(r));
}

// Byte-for-byte, so that a stray write past a terminator or a field shows.
template <class Record>
void ExpectRecord(const Record& got, const Record& want, const std::string& what) {
  EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
      << what << ": got " << Dump(got) << ", want " << Dump(want);
}

// Runs each test for both bands. The base class depends on the template parameter, so test bodies
// must reach inherited members through this->.
template <class Band>
class PageBandTest : public MachineTest {
 protected:
  using Record = typename Band::Record;

  void SetUp() override {
    MachineTest::SetUp();
    printer_ = machine().AddVirtualPrinter("Prefs Printer");
    // Removes the whole branch, not only the band's key, so nothing left under this printer name
    // can make a missing-key test pass or fail wrongly.
    machine().DeleteTree(Root::CurrentUser, View::Default, "Software\\" + printer_);
  }
  std::string KeyPath() const { return "Software\\" + printer_ + "\\" + Band::kLeaf; }
  void Write(const std::string& name, const RegValue& v) {
    machine().WriteValue(Root::CurrentUser, View::Default, KeyPath(), name, v);
  }
  // An absent value comes back as an empty optional, which tests use to show that something was
  // not written.
  std::optional<RegValue> Read(const std::string& name) {
    return machine().ReadValue(Root::CurrentUser, View::Default, KeyPath(), name);
  }
  // Runs the getter over a sentinel record.
  Record Get(bool expectFound = true) {
    CPrinterSettings s(printer_.c_str());
    Record r = Sentinel<Record>();
    // EXPECT rather than ASSERT, because the fatal macros return without a value and so cannot be
    // used in a function that returns a record.
    EXPECT_EQ(Band::Get(s, r), expectFound);
    return r;
  }

  std::string printer_;
};

using Bands = ::testing::Types<HeaderBand, FooterBand>;
// GoogleTest calls GetName for each type to label the suite, so failures read
// PageBandTest/PageHeader or PageBandTest/PageFooter instead of a bare index.
class BandNames {
 public:
  template <class T>
  static std::string GetName(int) {
    return T::kLeaf;
  }
};
TYPED_TEST_SUITE(PageBandTest, Bands, BandNames);

// A false result still has an effect on the caller's record: the sentinel bytes must all have been
// replaced by zeros.
TYPED_TEST(PageBandTest, MissingKeyIsFalseWithTheRecordZeroed) {
  using Record = typename TypeParam::Record;
  ExpectRecord(this->Get(false), Expected<Record>("", "", 0, 0, 0), "no key");
}

TYPED_TEST(PageBandTest, OnlyContentLeavesTheRestZero) {
  using Record = typename TypeParam::Record;
  this->Write("Content", WideText("Quarterly report", true));
  ExpectRecord(this->Get(), Expected<Record>("Quarterly report", "", 0, 0, 0), "content only");
}

// The result depends on the key existing, not on any value in it: an empty key gives true with a
// zeroed record.
TYPED_TEST(PageBandTest, EmptyKeyIsStillFound) {
  using Record = typename TypeParam::Record;
  this->machine().CreateKey(Root::CurrentUser, View::Default, this->KeyPath());
  ExpectRecord(this->Get(), Expected<Record>("", "", 0, 0, 0), "empty key");
}

// Each number as a sign-extended REG_DWORD, the texts as REG_SZ; then read back.
TYPED_TEST(PageBandTest, SetterStoresWhatTheGetterReads) {
  using Record = typename TypeParam::Record;
  struct Case {
    short size, left, own;
  };
  // The cases reach both ends of the short range and mix signs, so a truncated or zero-extended
  // number shows up in at least one of them.
  for (const Case c :
       {Case{-1, 12, 34}, Case{10, -300, 7}, Case{32767, 0, -32768}, Case{-32768, 32767, -1}}) {
    CPrinterSettings s(this->printer_.c_str());
    TypeParam::Set(s, "Page text", c.size, "Courier New", c.left, c.own);
    const struct {
      const char* name;
      short value;
    } numbers[] = {{"FontSize", c.size}, {"LeftMargin", c.left}, {TypeParam::kOwnMargin, c.own}};
    for (const auto& n : numbers) {
      auto v = this->Read(n.name);
      ASSERT_TRUE(v) << n.name;
      EXPECT_EQ(v->type, kRegDword) << n.name;
      // Widening to a signed 32-bit value first keeps the sign: -300 becomes 0xFFFFFED4, stored
      // little-endian as D4 FE FF FF. Converting through an unsigned 16-bit type would give D4 FE
      // 00 00.
      const std::uint32_t bits = static_cast<std::uint32_t>(std::int32_t{n.value});
      EXPECT_EQ(v->bytes,
                (std::vector<std::uint8_t>{
                    static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                    static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)}))
          << n.name << " " << n.value;
    }
    EXPECT_EQ(this->Read("Content")->type, kRegSz);
    EXPECT_EQ(this->Read("FontName")->type, kRegSz);
    EXPECT_FALSE(this->Read(TypeParam::kOtherMargin)) << "wrote the other band's margin";
    ExpectRecord(this->Get(), Expected<Record>("Page text", "Courier New", c.size, c.left, c.own),
                 "round trip " + std::to_string(c.size));
  }
}

// Follows -1 both ways: the setter must store 0xFFFFFFFF, not 0x0000FFFF, and the getter must turn
// it back into -1.
TYPED_TEST(PageBandTest, FontSizeMinusOneIsAllBitsSet) {
  CPrinterSettings s(this->printer_.c_str());
  TypeParam::Set(s, "x", -1, "Arial", 0, 0);
  EXPECT_EQ(
      this->machine().ReadDword(Root::CurrentUser, View::Default, this->KeyPath(), "FontSize"),
      0xFFFFFFFFu);
  EXPECT_EQ(this->Get().fontSize, -1);
}

TYPED_TEST(PageBandTest, OtherBandsMarginIsIgnored) {
  using Record = typename TypeParam::Record;
  // Plants 77 only under the other band's margin name; the getter must still find the key and
  // report its own margin as 0.
  this->machine().WriteDword(Root::CurrentUser, View::Default, this->KeyPath(),
                             TypeParam::kOtherMargin, 77);
  ExpectRecord(this->Get(), Expected<Record>("", "", 0, 0, 0), TypeParam::kOtherMargin);
}

// A null text is stored as an empty one, replacing what was there.
TYPED_TEST(PageBandTest, NullTextsAreStoredEmpty) {
  using Record = typename TypeParam::Record;
  CPrinterSettings s(this->printer_.c_str());
  // Stores real texts first, so a setter that merely skipped null arguments would leave them
  // behind and fail the checks below.
  TypeParam::Set(s, "Old content", 9, "Old font", 1, 2);
  TypeParam::Set(s, nullptr, 10, nullptr, 3, 4);
  for (const char* name : {"Content", "FontName"}) {
    auto v = this->Read(name);
    ASSERT_TRUE(v) << name;
    EXPECT_EQ(v->type, kRegSz) << name;
    // An empty REG_SZ: nothing but its terminator.
    EXPECT_TRUE(v->bytes == std::vector<std::uint8_t>({0, 0}) ||
                v->bytes == std::vector<std::uint8_t>({0}))
        << name << " holds " << v->bytes.size() << " bytes";
  }
  ExpectRecord(this->Get(), Expected<Record>("", "", 10, 3, 4), "null texts");
  // Null in one text must not affect the other: the font is stored beside an empty content here,
  // and the reverse follows.
  TypeParam::Set(s, nullptr, 11, "Font", 5, 6);
  ExpectRecord(this->Get(), Expected<Record>("", "Font", 11, 5, 6), "null content only");
  TypeParam::Set(s, "Text", 12, nullptr, 7, 8);
  ExpectRecord(this->Get(), Expected<Record>("Text", "", 12, 7, 8), "null font only");
}

// Stored texts the getter must bound by the bytes returned and cut to fit.
TYPED_TEST(PageBandTest, StoredTextsAreBoundedAndCut) {
  using Record = typename TypeParam::Record;
  struct Case {
    const char* what;
    RegValue stored;
    std::string content;  // what the content field should hold
    std::string font;     // the same value stored as the font name
  };
  // Longer than both fields but short enough to be queried, so the text is cut, not dropped.
  // Stored wide with its terminator it takes 802 bytes and is still read, while 522 binary bytes
  // are refused; the limit on a REG_SZ thus applies to its narrow form.
  const std::string a400(400, 'a');
  // 521 bytes is the longest binary value expected to be read; the 522-byte case below must give
  // an empty text.
  const std::string b521(521, 'b');
  const Case cases[] = {
      {"400 characters", WideText(a400, true), std::string(259, 'a'), std::string(55, 'a')},
      {"REG_SZ without terminator", WideText("abc", false), "abc", "abc"},
      {"REG_BINARY without terminator", Bytes(kRegBinary, "abc"), "abc", "abc"},
      {"REG_BINARY filling the query buffer", Bytes(kRegBinary, b521), std::string(259, 'b'),
       std::string(55, 'b')},
      {"REG_BINARY with an inner terminator", Bytes(kRegBinary, std::string("ab\0cd", 5)), "ab",
       "ab"},
      {"REG_DWORD taken as its bytes", Bytes(kRegDword, "ABC\0"), "ABC", "ABC"},
      {"REG_BINARY too long for the query buffer", Bytes(kRegBinary, std::string(522, 'c')), "",
       ""},
      {"REG_SZ too long for the query buffer", WideText(std::string(600, 'd'), true), "", ""},
      {"empty REG_BINARY", Bytes(kRegBinary, ""), "", ""},
  };
  for (const Case& c : cases) {
    // Starts each case from an absent key, so the record reflects just the two values written
    // next.
    this->machine().DeleteTree(Root::CurrentUser, View::Default, this->KeyPath());
    this->Write("Content", c.stored);
    this->Write("FontName", c.stored);
    // Get expects true here even for values too long to query: an unreadable text is left empty
    // and does not make the band count as missing.
    ExpectRecord(this->Get(), Expected<Record>(c.content, c.font, 0, 0, 0), c.what);
  }
}

// Numbers: the bytes returned, at most four, little-endian.
TYPED_TEST(PageBandTest, StoredNumbersAreBounded) {
  struct Case {
    const char* what;
    RegValue stored;
    int expected;
  };
  // A short value fills the low bytes and the rest stay zero, so 34 12 reads as 0x1234. Eight
  // bytes give 0, not the first four as 0x04030201: an oversized value is refused, not cut as a
  // text would be.
  const Case cases[] = {
      {"REG_DWORD", Bytes(kRegDword, std::string("\x78\x56\x34\x12", 4)), 0x12345678},
      {"two bytes", Bytes(kRegBinary, std::string("\x34\x12", 2)), 0x1234},
      {"eight bytes", Bytes(kRegBinary, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)), 0},
  };
  for (const Case& c : cases) {
    this->Write("FontSize", c.stored);
    this->Write("LeftMargin", c.stored);
    this->Write(TypeParam::kOwnMargin, c.stored);
    const auto r = this->Get();
    EXPECT_EQ(r.fontSize, c.expected) << c.what;
    EXPECT_EQ(r.leftMargin, c.expected) << c.what;
    EXPECT_EQ(OwnMarginOf(r), c.expected) << c.what;
  }
}

// ---- Printer names these members refuse or accept ----

class PrefsNameTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    base_ = machine().AddVirtualPrinter("Prefs Names");
    machine().DeleteTree(Root::CurrentUser, View::Default, "Software\\" + base_);
  }
  bool Exists(const std::string& path) {
    return machine().KeyExists(Root::CurrentUser, View::Default, path);
  }
  // The setters on a name: true when they wrote into the name's branch.
  // Nothing may appear anywhere else below the base printer's branch.
  void ExpectSettersWrite(const std::string& name, bool accepted) {
    // The name is joined in unchecked, so for a name with a backslash this is the nested key that
    // the setters must not create.
    const std::string branch = "Software\\" + name;
    CPrinterSettings s(name.c_str());
    s.SetPageHeader("H", 1, "F", 2, 3);
    s.SetPageFooter("H", 1, "F", 2, 3);
    s.SetForceExcelPage(true);
    if (accepted) {
      EXPECT_TRUE(Exists(branch + "\\PageHeader")) << name;
      EXPECT_TRUE(Exists(branch + "\\PageFooter")) << name;
      EXPECT_EQ(machine().ReadDword(Root::CurrentUser, View::Default, branch, "ForceExcelPage"), 1u)
          << name;
    } else {
      // Checks for the base printer's whole branch, so it relies on that branch being absent
      // beforehand; SetUp and the end of ExpectGettersRead see to that.
      EXPECT_FALSE(Exists("Software\\" + base_)) << name;
    }
  }
  // The getters on a name whose branch holds a header, a footer and the flag.
  void ExpectGettersRead(const std::string& name, bool accepted) {
    const std::string branch = "Software\\" + name;
    // Plants values even for names that should be refused. Without them a getter could return
    // false merely because the key is missing, and the refusal would go untested.
    machine().WriteString(Root::CurrentUser, View::Default, branch + "\\PageHeader", "Content",
                          "stored");
    machine().WriteString(Root::CurrentUser, View::Default, branch + "\\PageFooter", "Content",
                          "stored");
    machine().WriteDword(Root::CurrentUser, View::Default, branch, "ForceExcelPage", 1);
    CPrinterSettings s(name.c_str());
    tagPageHeader h = Sentinel<tagPageHeader>();
    tagPageFooter f = Sentinel<tagPageFooter>();
    EXPECT_EQ(s.GetPageHeader(h), accepted) << name;
    EXPECT_EQ(s.GetPageFooter(f), accepted) << name;
    EXPECT_EQ(s.GetForceExcelPage(), accepted) << name;
    const std::string text = accepted ? "stored" : "";
    ExpectRecord(h, Expected<tagPageHeader>(text, "", 0, 0, 0), "header of " + name);
    ExpectRecord(f, Expected<tagPageFooter>(text, "", 0, 0, 0), "footer of " + name);
    // Clears the base branch, which also removes keys nested below it. A name that only extends
    // the base name, such as a copy, is a sibling key and is left to the caller to delete.
    machine().DeleteTree(Root::CurrentUser, View::Default, "Software\\" + base_);
  }

  std::string base_;
};

// "Software\<name>\PageHeader" must fit 256 bytes with its terminator, and
// "Software\<name>\" 256 units.
TEST_F(PrefsNameTest, PathsMustFitTheirBuffers) {
  // Long enough for substr to cut a name of each tested length, all starting with the base
  // printer's name.
  const std::string pad = base_ + std::string(300, 'n');
  struct Case {
    std::size_t length;
    bool header, flag;
  };
  // "Software\" is 9 characters and "\PageHeader" 11, so 9 + 235 + 11 + 1 is exactly 256 and 236
  // is one too many. The flag's path adds a single backslash: 9 + 245 + 1 + 1 is 256, and 246
  // fails. Between 236 and 245 the flag works while the bands do not.
  for (const Case c : {Case{235, true, true}, Case{236, false, true}, Case{245, false, true},
                       Case{246, false, false}, Case{255, false, false}}) {
    const std::string name = pad.substr(0, c.length);
    const std::string branch = "Software\\" + name;
    machine().DeleteTree(Root::CurrentUser, View::Default, branch);
    CPrinterSettings s(name.c_str());
    s.SetPageHeader("H", 1, "F", 2, 3);
    s.SetPageFooter("H", 1, "F", 2, 3);
    s.SetForceExcelPage(true);
    EXPECT_EQ(Exists(branch + "\\PageHeader"), c.header) << c.length;
    EXPECT_EQ(Exists(branch + "\\PageFooter"), c.header) << c.length;
    EXPECT_EQ(
        machine().ReadDword(Root::CurrentUser, View::Default, branch, "ForceExcelPage").has_value(),
        c.flag)
        << c.length;

    // Written past the setters, so that for overlong names the data exists and only the length
    // check can make the getters return false.
    machine().WriteString(Root::CurrentUser, View::Default, branch + "\\PageHeader", "Content",
                          "stored");
    machine().WriteDword(Root::CurrentUser, View::Default, branch, "ForceExcelPage", 1);
    tagPageHeader h = Sentinel<tagPageHeader>();
    EXPECT_EQ(s.GetPageHeader(h), c.header) << c.length;
    if (!c.header) ExpectRecord(h, Expected<tagPageHeader>("", "", 0, 0, 0), "overlong name");
    EXPECT_EQ(s.GetForceExcelPage(), c.flag) << c.length;
    // Each length is a separate key directly under Software, so every one has to be deleted here.
    machine().DeleteTree(Root::CurrentUser, View::Default, branch);
  }
}

// A backslash would let the name reach a key outside its own branch.
TEST_F(PrefsNameTest, NamesWithABackslashAreRefused) {
  // Names whose paths would be well formed: each would address a key of
  // the base printer's branch.
  for (const std::string& name : {base_ + "\\Nested", base_ + "\\PageHeader"}) {
    ExpectSettersWrite(name, false);
    ExpectGettersRead(name, false);
  }
  // And names whose paths would hold empty parts.
  for (const std::string& name : {base_ + "\\", "\\" + base_, base_ + "\\\\x", std::string("\\")}) {
    ExpectSettersWrite(name, false);
    // Nothing is planted for these names, so this part checks only that the getters return false
    // and still zero the record.
    CPrinterSettings s(name.c_str());
    tagPageHeader h = Sentinel<tagPageHeader>();
    tagPageFooter f = Sentinel<tagPageFooter>();
    EXPECT_FALSE(s.GetPageHeader(h)) << name;
    EXPECT_FALSE(s.GetPageFooter(f)) << name;
    EXPECT_FALSE(s.GetForceExcelPage()) << name;
    ExpectRecord(h, Expected<tagPageHeader>("", "", 0, 0, 0), "header of " + name);
    ExpectRecord(f, Expected<tagPageFooter>("", "", 0, 0, 0), "footer of " + name);
  }
}

// Uses an empty and a null name. The planted keys are where a path with an empty name could end
// up, so both reading them and overwriting them would be noticed.
TEST_F(PrefsNameTest, EmptyAndMissingNamesAreRefused) {
  // An empty name has no branch of its own: its paths would hold an empty
  // part, "Software\\PageHeader", which a registry may well read as these keys.
  for (const char* key : {"Software\\PageHeader", "Software\\PageFooter"}) {
    machine().WriteString(Root::CurrentUser, View::Default, key, "Content", "stored");
  }
  CPrinterSettings empty("");
  CPrinterSettings none(nullptr);
  for (CPrinterSettings* s : {&empty, &none}) {
    s->SetPageHeader("H", 1, "F", 2, 3);
    s->SetPageFooter("H", 1, "F", 2, 3);
    s->SetForceExcelPage(true);
    tagPageHeader h = Sentinel<tagPageHeader>();
    tagPageFooter f = Sentinel<tagPageFooter>();
    const std::string what = s == &empty ? "empty name" : "no name";
    EXPECT_FALSE(s->GetPageHeader(h)) << what;
    EXPECT_FALSE(s->GetPageFooter(f)) << what;
    EXPECT_FALSE(s->GetForceExcelPage()) << what;
    ExpectRecord(h, Expected<tagPageHeader>("", "", 0, 0, 0), what);
    ExpectRecord(f, Expected<tagPageFooter>("", "", 0, 0, 0), what);
  }
  for (const char* key : {"Software\\PageHeader", "Software\\PageFooter"}) {
    auto v = machine().ReadValue(Root::CurrentUser, View::Default, key, "Content");
    // "stored" is 6 characters plus a terminator at 2 bytes each, so 14 bytes. The "H" passed to
    // the setters would have left 4.
    EXPECT_TRUE(v && v->bytes.size() == 14) << key << " was overwritten";
    EXPECT_FALSE(machine().ReadValue(Root::CurrentUser, View::Default, key, "FontName")) << key;
    machine().DeleteTree(Root::CurrentUser, View::Default, key);
  }
  // With an empty name the flag's branch would shrink to Software itself, so a stray write would
  // land there.
  EXPECT_FALSE(machine().ReadValue(Root::CurrentUser, View::Default, "Software", "ForceExcelPage"));
}

TEST_F(PrefsNameTest, OrdinaryNamesAreAccepted) {
  // A forward slash does not separate registry keys, so it is an ordinary character here. The name
  // with %s%n would come out altered if it were ever used as a printf format rather than as an
  // argument.
  for (const std::string& name : {base_, base_ + " (copy 2)", base_ + "/slash", base_ + "%s%n"}) {
    ExpectSettersWrite(name, true);
    // The setters left numbers and a font name in the branch; they must go, because
    // ExpectGettersRead expects those fields to be zero.
    machine().DeleteTree(Root::CurrentUser, View::Default, "Software\\" + name);
    ExpectGettersRead(name, true);
    machine().DeleteTree(Root::CurrentUser, View::Default, "Software\\" + name);
  }
}

// ---- The spreadsheet-page flag ----

class ForceExcelPageTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    printer_ = machine().AddVirtualPrinter("Prefs Flag");
    branch_ = "Software\\" + printer_;
    machine().DeleteTree(Root::CurrentUser, View::Default, branch_);
  }
  std::string printer_;
  std::string branch_;
};

TEST_F(ForceExcelPageTest, FalseWithoutKeyThenAsSet) {
  CPrinterSettings s(printer_.c_str());
  EXPECT_FALSE(s.GetForceExcelPage());
  // Checked after the getter has run: reading the flag must not create the branch.
  EXPECT_FALSE(machine().KeyExists(Root::CurrentUser, View::Default, branch_));

  s.SetForceExcelPage(true);
  auto v = machine().ReadValue(Root::CurrentUser, View::Default, branch_, "ForceExcelPage");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->type, kRegDword);
  EXPECT_EQ(v->bytes, (std::vector<std::uint8_t>{1, 0, 0, 0}));
  EXPECT_TRUE(s.GetForceExcelPage());

  s.SetForceExcelPage(false);
  // Turning the flag off stores a zero; the value itself stays in the registry.
  EXPECT_EQ(machine().ReadDword(Root::CurrentUser, View::Default, branch_, "ForceExcelPage"), 0u);
  EXPECT_FALSE(s.GetForceExcelPage());
}

TEST_F(ForceExcelPageTest, StoredValues) {
  struct Case {
    const char* what;
    RegValue stored;
    bool expected;
  };
  // The flag is true when any bit of the value is set, hence the case with only the top byte
  // nonzero. One byte is enough, but five do not fit and read as false although all are nonzero.
  const Case cases[] = {
      {"2", Bytes(kRegDword, std::string("\x02\0\0\0", 4)), true},
      {"high byte only", Bytes(kRegDword, std::string("\0\0\0\x80", 4)), true},
      {"one byte", Bytes(kRegBinary, "\x01"), true},
      {"zero", Bytes(kRegDword, std::string(4, '\0')), false},
      {"too long for four bytes", Bytes(kRegBinary, "\x01\x01\x01\x01\x01"), false},
  };
  // One object serves all the cases, so each call must read the registry afresh; a remembered
  // first answer would fail at the zero case.
  CPrinterSettings s(printer_.c_str());
  for (const Case& c : cases) {
    machine().WriteValue(Root::CurrentUser, View::Default, branch_, "ForceExcelPage", c.stored);
    EXPECT_EQ(s.GetForceExcelPage(), c.expected) << c.what;
  }
  machine().DeleteTree(Root::CurrentUser, View::Default, branch_);
  machine().CreateKey(Root::CurrentUser, View::Default, branch_);
  EXPECT_FALSE(s.GetForceExcelPage()) << "key without the value";
}

// The flag and the two bands share the branch without touching each other.
TEST_F(ForceExcelPageTest, FlagAndBandsShareTheBranch) {
  // The flag is set between the two bands, so a setter that recreated the branch would lose what
  // was written before it. The bands use different numbers, 1 2 3 and 4 5 6, so that a mix-up
  // shows.
  CPrinterSettings s(printer_.c_str());
  s.SetPageHeader("Head", 1, "Font", 2, 3);
  s.SetForceExcelPage(true);
  s.SetPageFooter("Foot", 4, "Font", 5, 6);
  EXPECT_TRUE(s.GetForceExcelPage());
  tagPageHeader h = Sentinel<tagPageHeader>();
  tagPageFooter f = Sentinel<tagPageFooter>();
  ASSERT_TRUE(s.GetPageHeader(h));
  ASSERT_TRUE(s.GetPageFooter(f));
  ExpectRecord(h, Expected<tagPageHeader>("Head", "Font", 1, 2, 3), "header");
  ExpectRecord(f, Expected<tagPageFooter>("Foot", "Font", 4, 5, 6), "footer");
}

}  // namespace
}  // namespace ps::test
