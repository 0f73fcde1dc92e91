// DEVMODE bytes with no printer behind them, on every machine: a snapshot
// over them answers every getter as a printer holding them would, whatever
// the bytes (cut, the record anywhere, another dmSize, no record); an edit
// over them changes only its copy and gives the changed bytes back; and a
// job's DEVMODE reads back as the edit it was made from.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/le_bytes.h"
#include "settings_fixture.h"

namespace ps::test {
namespace {

// Offsets into the raw DEVMODEA bytes. The tests patch and read single fields through these with
// the little-endian helpers, not through a struct pointer, because a byte vector can be cut
// shorter than the struct.
constexpr std::size_t kPublic = platform::kDevModePublicSize;
constexpr std::size_t kDmSizeAt = offsetof(platform::DevModeA, dmSize);
constexpr std::size_t kDriverExtraAt = offsetof(platform::DevModeA, dmDriverExtra);
constexpr std::size_t kPaperSizeAt = offsetof(platform::DevModeA, dmPaperSize);
constexpr std::size_t kPaperWidthAt = offsetof(platform::DevModeA, dmPaperWidth);
constexpr std::size_t kFormNameAt = offsetof(platform::DevModeA, dmFormName);

// The bytes in a heap block of exactly their size, so that a read past them
// is one the sanitizers see.
class ExactBytes {
 public:
  // An empty input still gets a non-null pointer, since new[] of size 0 returns one, so the
  // "empty" case differs from a call with nullptr and 0. The copy is skipped then because data()
  // of an empty vector may be null.
  explicit ExactBytes(const Bytes& bytes) : size_(bytes.size()), data_(new std::uint8_t[size_]) {
    if (size_ > 0) std::memcpy(data_.get(), bytes.data(), size_);
  }
  const std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }

 private:
  // Must stay declared before data_: members are initialised in declaration order, and data_ is
  // allocated with size_.
  std::size_t size_;
  std::unique_ptr<std::uint8_t[]> data_;
};

// What every getter of a view answers: the public fields' and the record's.
struct Readings {
  // Kept apart from the record's answers because DEVMODE bytes without a record still answer these
  // from the bytes, while the record's getters fall back.
  std::vector<int> publicPart;
  std::vector<int> recordNumbers;
  std::vector<std::string> recordTexts;
  bool operator==(const Readings&) const = default;
};

// Takes the base view, so a snapshot and an edit go through the same getters and their results can
// be compared. Texts are copied into strings: equality is then by content, not by pointer, and a
// result outlives a temporary snapshot passed in.
Readings Read(const CPrinterSettingsView& v) {
  Readings r;
  r.publicPart = {v.GetPageOrientation(),    v.GetResolution(), v.QueryPrintQuality(),
                  v.QueryPrintYResolution(), v.GetPageSize(),   v.GetPageWidth(),
                  v.GetPageHeight()};
  r.recordNumbers = {v.GetColorDepth(), v.GetCompressionMethod(), v.GetPrinterDither(),
                     v.GetDitherColorThreshold()};
  for (const NumericSetting& n : RecordNumericSettings()) r.recordNumbers.push_back(n.getView(v));
  for (const TextSetting& t : RecordTextSettings()) r.recordTexts.emplace_back(t.getView(v));
  return r;
}

// Needs bytes that reach past dmDriverExtra; there is no length check here.
std::uint16_t DriverExtraOf(const Bytes& dm) { return LoadU16(&dm[kDriverExtraAt]); }

// Stores recognisable settings on the fixture's printer, then keeps its DEVMODE in whole_ as the
// model that the tests cut, patch and compare against. recordAt_ counts from the start of the
// DEVMODE, not from the start of the driver-extra area.
class DevModeBytesTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    CPrinterSettings s(printer_.c_str());
    // The tests below expect 17 and 259 literally, both as values read back and as what a refused
    // change leaves, so changing them here means changing them there.
    s.SetJPEGQuality(17);
    s.SetPageSize(259);
    s.SetPrinterDither(DITHER_ORDERED);
    // Texts of their own: a field of the pattern is no text that fits.
    for (const TextSetting& t : RecordTextSettings()) t.set(s, t.name);
    whole_ = Stored();
    recordAt_ = kPublic + recordOffset_;
    // The cases rely on this exact fit: dropping one byte, or claiming 64 more, only makes the
    // bytes cut if the stored DEVMODE has no slack at its end. A failure here keeps the test body
    // from running.
    ASSERT_EQ(whole_.size(), kPublic + DriverExtraOf(whole_));
  }

  Bytes whole_;
  std::size_t recordAt_ = 0;
};

// Bytes carry the same settings as the printer's own snapshot but no printer, hence the null name.
TEST_F(DevModeBytesTest, TheWholeStoredDevModeReadsAsThePrintersSnapshot) {
  CPrinterSettings s(printer_.c_str());
  const ExactBytes bytes(whole_);
  const auto fromBytes = CPrinterSettingsSnapshot::FromDevMode(bytes.data(), bytes.size());
  ASSERT_TRUE(fromBytes.IsValid());
  EXPECT_EQ(fromBytes.GetPrinterName(), nullptr);
  EXPECT_EQ(Read(fromBytes), Read(s.TakeSnapshot()));
  EXPECT_EQ(fromBytes.GetJPEGQuality(), 17);
  EXPECT_EQ(fromBytes.GetPageSize(), 259);
}

// Each case is the stored DEVMODE changed; what the library must make of it.
struct BytesCase {
  const char* name;
  // A function of the stored bytes, not the bytes themselves, because the table is built before
  // any fixture has set up a printer to read them from.
  std::function<Bytes(const Bytes& whole, std::size_t recordAt)> make;
  DEVMODE_BYTES check;
  bool recordHeld;  // when the check passes
};

// The size must not exceed b.size(), or the end iterator runs past the vector.
Bytes Cut(const Bytes& b, std::size_t size) { return Bytes(b.begin(), b.begin() + size); }
// dmDriverExtra has 16 bits, so a larger size would be truncated by the cast.
void SetDriverExtra(Bytes& b, std::size_t extra) {
  StoreU16(&b[kDriverExtraAt], static_cast<std::uint16_t>(extra));
}
// `count` bytes of its own before the record, the area grown to hold them.
Bytes ShiftRecord(const Bytes& b, std::size_t recordAt, std::size_t count) {
  // With recordAt 200 and count 3, bytes 0 to 199 stay, A0 A1 A2 follow, and the record starts at
  // 203. The odd counts used in the table also put it at an odd distance from its old place, so it
  // has to be found and read without relying on alignment.
  Bytes shifted(b.begin(), b.begin() + recordAt);
  for (std::size_t i = 0; i < count; ++i) shifted.push_back(static_cast<std::uint8_t>(0xA0 + i));
  shifted.insert(shifted.end(), b.begin() + recordAt, b.end());
  // Without the larger claim, the last `count` bytes of the record's area would lie outside the
  // driver-extra size.
  SetDriverExtra(shifted, DriverExtraOf(b) + count);
  return shifted;
}

// The check is about length only: too short means less than the public part, cut means fewer bytes
// than the DEVMODE claims. Bytes that keep their claim pass even when they hold no usable record,
// and recordHeld then tells the two outcomes apart.
const BytesCase kCases[] = {
    {"whole", [](const Bytes& b, std::size_t) { return b; }, DEVMODE_BYTES_OK, true},
    {"empty", [](const Bytes&, std::size_t) { return Bytes(); }, DEVMODE_BYTES_TOO_SHORT, false},
    {"shorter than the public part",
     [](const Bytes& b, std::size_t) { return Cut(b, kPublic - 1); }, DEVMODE_BYTES_TOO_SHORT,
     false},
    {"cut at the public part", [](const Bytes& b, std::size_t) { return Cut(b, kPublic); },
     DEVMODE_BYTES_CUT, false},
    {"the public part alone, claiming no extra",
     [](const Bytes& b, std::size_t) {
       Bytes c = Cut(b, kPublic);
       SetDriverExtra(c, 0);
       return c;
     },
     DEVMODE_BYTES_OK, false},
    {"cut inside the record", [](const Bytes& b, std::size_t at) { return Cut(b, at + 100); },
     DEVMODE_BYTES_CUT, false},
    {"cut inside the record, its size saying so",
     [](const Bytes& b, std::size_t at) {
       // Claim and length agree here, so the check passes, but only the first 100 bytes of the
       // record are left and it must not be read as one.
       Bytes c = Cut(b, at + 100);
       SetDriverExtra(c, c.size() - kPublic);
       return c;
     },
     DEVMODE_BYTES_OK, false},
    {"one byte short of what it claims",
     [](const Bytes& b, std::size_t) { return Cut(b, b.size() - 1); }, DEVMODE_BYTES_CUT, false},
    {"the record one byte later",
     [](const Bytes& b, std::size_t at) { return ShiftRecord(b, at, 1); }, DEVMODE_BYTES_OK, true},
    {"the record three bytes later",
     [](const Bytes& b, std::size_t at) { return ShiftRecord(b, at, 3); }, DEVMODE_BYTES_OK, true},
    {"the record seven bytes later",
     [](const Bytes& b, std::size_t at) { return ShiftRecord(b, at, 7); }, DEVMODE_BYTES_OK, true},
    {"bytes past what it claims",
     [](const Bytes& b, std::size_t) {
       Bytes c = b;
       c.insert(c.end(), 13, 0x77);
       return c;
     },
     DEVMODE_BYTES_OK, true},
    // The driver-extra area starts at byte 156 whatever dmSize says.
    {"an older, shorter dmSize",
     [](const Bytes& b, std::size_t) {
       Bytes c = b;
       StoreU16(&c[kDmSizeAt], 68);
       return c;
     },
     DEVMODE_BYTES_OK, true},
    {"a longer dmSize, its bytes given",
     [](const Bytes& b, std::size_t) {
       // 220 is 64 more than the public part's 156, so 64 bytes are appended to meet the claim.
       // The record stays where it was, before them.
       Bytes c = b;
       StoreU16(&c[kDmSizeAt], 220);
       c.insert(c.end(), 64, 0x5A);
       return c;
     },
     DEVMODE_BYTES_OK, true},
    {"a longer dmSize, its bytes not given",
     [](const Bytes& b, std::size_t) {
       // The same claim without those 64 bytes: the DEVMODE says it is longer than what is given.
       Bytes c = b;
       StoreU16(&c[kDmSizeAt], 220);
       return c;
     },
     DEVMODE_BYTES_CUT, false},
    {"no record",
     [](const Bytes& b, std::size_t at) {
       Bytes c = b;
       // Changes the record's first byte, so the lengths still agree but nothing is recognised as
       // a record.
       c[at] = 0x76;
       return c;
     },
     DEVMODE_BYTES_OK, false},
};

TEST_F(DevModeBytesTest, ATableOfDevModesReadsAsAPrinterHoldingThemWould) {
  const ExactBytes wholeBytes(whole_);
  const Readings whole =
      Read(CPrinterSettingsSnapshot::FromDevMode(wholeBytes.data(), wholeBytes.size()));
  // An invalid snapshot supplies the fallback answers, so the table compares against the library's
  // own defaults and repeats none of them.
  const auto none = CPrinterSettingsSnapshot::FromDevMode(nullptr, 0);
  const Readings fallbacks = Read(none);
  for (const BytesCase& c : kCases) {
    const ExactBytes bytes(c.make(whole_, recordAt_));
    EXPECT_EQ(CheckDevModeBytes(bytes.data(), bytes.size()), c.check) << c.name;
    const auto snap = CPrinterSettingsSnapshot::FromDevMode(bytes.data(), bytes.size());
    auto edit = CPrinterSettingsEdit::OverDevMode(bytes.data(), bytes.size());
    const bool valid = c.check == DEVMODE_BYTES_OK;
    EXPECT_EQ(snap.IsValid(), valid) << c.name;
    EXPECT_EQ(edit.IsValid(), valid) << c.name;
    const Readings got = Read(snap);
    // Compared before any setter runs; from line to line below, the edit and the snapshot would
    // otherwise differ.
    EXPECT_EQ(Read(edit), got) << c.name;
    if (!valid) {
      EXPECT_EQ(got, fallbacks) << c.name;
      EXPECT_EQ(edit.DevMode(), nullptr) << c.name;
      EXPECT_EQ(edit.DevModeSize(), 0u) << c.name;
      continue;
    }
    EXPECT_EQ(got.publicPart, whole.publicPart) << c.name;
    EXPECT_EQ(got.recordNumbers, c.recordHeld ? whole.recordNumbers : fallbacks.recordNumbers)
        << c.name;
    EXPECT_EQ(got.recordTexts, c.recordHeld ? whole.recordTexts : fallbacks.recordTexts) << c.name;
    // Setters of the record change nothing without it.
    edit.SetJPEGQuality(55);
    EXPECT_EQ(edit.GetJPEGQuality(), c.recordHeld ? 55 : none.GetJPEGQuality()) << c.name;
    EXPECT_EQ(edit.HasChanges(), c.recordHeld) << c.name;
    // The size is that of all bytes given, including any past the claim, such as the 13 trailing
    // ones.
    ASSERT_EQ(edit.DevModeSize(), bytes.size()) << c.name;
  }
}

TEST_F(DevModeBytesTest, ASnapshotKeepsItsOwnCopy) {
  Bytes given = whole_;
  const auto snap = CPrinterSettingsSnapshot::FromDevMode(given.data(), given.size());
  // Patches one field of the record and one of the public part after the snapshot was made; a
  // snapshot that pointed at the caller's bytes would answer 99 and landscape.
  StoreU32(&given[At(BlockField::JpegQuality)], 99);
  StoreU16(&given[kOrientationAt], 2);
  EXPECT_EQ(snap.GetJPEGQuality(), 17);
  EXPECT_EQ(snap.GetPageOrientation(), ORIENTATION_PORTRAIT);
}

TEST_F(DevModeBytesTest, AnEditChangesOnlyItsCopyAndGivesTheChangedBytesBack) {
  const Bytes given = whole_;
  const int sent = Broadcasts();
  auto e = CPrinterSettingsEdit::OverDevMode(given.data(), given.size());
  ASSERT_TRUE(e.IsValid());
  e.SetJPEGQuality(42);
  e.SetPageOrientation(ORIENTATION_LANDSCAPE);
  EXPECT_TRUE(e.SetFtpHostName("bytes.example"));
  // The refused password is also left out of the ranges allowed to change below, so a partly
  // written field would fail the test.
  EXPECT_FALSE(e.SetFtpPassword("twenty characters!!!")) << "as on a printer: too long";
  const auto* out = static_cast<const std::uint8_t*>(e.DevMode());
  ASSERT_NE(out, nullptr);
  // Copied out because DevMode() points at bytes the edit owns, and the edit is used again
  // afterwards.
  const Bytes changed(out, out + e.DevModeSize());
  // Setting the orientation touches two public fields: the two-byte value itself and the four
  // bytes of dmFields.
  ExpectOnlyChanged(whole_, changed,
                    {RangeOf(BlockField::JpegQuality), RangeOf(BlockField::FtpHostName),
                     One(kOrientationAt, 2), One(kFieldsAt, 4)},
                    "edit over bytes");
  EXPECT_EQ(given, whole_) << "the caller's bytes are not touched";
  // The changed bytes read back as what was set.
  const auto back = CPrinterSettingsSnapshot::FromDevMode(changed.data(), changed.size());
  EXPECT_EQ(back.GetJPEGQuality(), 42);
  EXPECT_EQ(back.GetPageOrientation(), ORIENTATION_LANDSCAPE);
  EXPECT_STREQ(back.GetFtpHostName(), "bytes.example");
  // No printer: nothing stored, nothing announced.
  EXPECT_EQ(e.Commit().status, COMMIT_PRINTER_GONE);
  EXPECT_EQ(Stored(), whole_);
  EXPECT_EQ(Broadcasts(), sent);
  EXPECT_TRUE(e.HasChanges());
}

TEST_F(DevModeBytesTest, AnEditOverBytesSelectsPapersWithoutACatalogue) {
  CPrinterSettings s(printer_.c_str());
  // The printer has a custom paper; bytes with no printer cannot know it.
  ASSERT_EQ(s.AddCustomPaper("Label", 10.0, 20.0, 2), 300);
  // One selection and what it must leave in the paper id, width and form name. Built-in papers
  // fill in all three; another id stores its number, empties the form name and keeps the old
  // width; a refused selection changes nothing. So 300 is accepted as a number though "Label" is
  // not known by name, and 40000 is refused because dmPaperSize is a signed 16-bit field.
  struct PaperCase {
    const char* name;
    std::function<bool(CPrinterSettingsEdit&)> select;
    bool selected;
    int id;
    int width;         // -1: kept as it was
    const char* form;  // null: kept as it was
  };
  const int widthBefore = LoadI16(&whole_[kPaperWidthAt]);
  const PaperCase cases[] = {
      {"built-in by id", [](CPrinterSettingsEdit& e) { return e.SetPageSize(258) == 258; }, true,
       258, 3970, "test page 2s"},
      {"built-in by name", [](CPrinterSettingsEdit& e) { return e.SetPaperByName("TEST PAGE 1S"); },
       true, 257, 3200, "test page 1s"},
      {"another id by its number",
       [](CPrinterSettingsEdit& e) { return e.SetPageSize(300) == 300; }, true, 300, -1, ""},
      {"a standard id by its number", [](CPrinterSettingsEdit& e) { return e.SetPageSize(9) == 9; },
       true, 9, -1, ""},
      {"a custom paper's name", [](CPrinterSettingsEdit& e) { return e.SetPaperByName("Label"); },
       false, 259, -1, nullptr},
      {"id 0", [](CPrinterSettingsEdit& e) { return e.SetPageSize(0) == 0; }, false, 259, -1,
       nullptr},
      {"an id past 16 bits", [](CPrinterSettingsEdit& e) { return e.SetPageSize(40000) == 40000; },
       false, 259, -1, nullptr},
  };
  for (const PaperCase& c : cases) {
    // A fresh edit for each case, so that one selection cannot show up in the next case's
    // HasChanges() or fields.
    auto e = CPrinterSettingsEdit::OverDevMode(whole_.data(), whole_.size());
    EXPECT_EQ(c.select(e), c.selected) << c.name;
    EXPECT_EQ(e.HasChanges(), c.selected) << c.name;
    const auto* dm = static_cast<const std::uint8_t*>(e.DevMode());
    EXPECT_EQ(LoadI16(dm + kPaperSizeAt), c.id) << c.name;
    EXPECT_EQ(LoadI16(dm + kPaperWidthAt), c.width < 0 ? widthBefore : c.width) << c.name;
    // Bounded by the field's 32 bytes, since a form name that fills it need not have a terminator.
    const std::string form(reinterpret_cast<const char*>(dm + kFormNameAt),
                           strnlen(reinterpret_cast<const char*>(dm + kFormNameAt), 32));
    const std::string formBefore(reinterpret_cast<const char*>(&whole_[kFormNameAt]),
                                 strnlen(reinterpret_cast<const char*>(&whole_[kFormNameAt]), 32));
    EXPECT_EQ(form, c.form != nullptr ? std::string(c.form) : formBefore) << c.name;
  }
}

// The edit is not committed, so values such as quality 42 and paper 258 can only come from the
// job's bytes; the printer still holds 17 and 259.
TEST_F(DevModeBytesTest, AJobsBytesReadBackAsTheEditItWasMadeFrom) {
  CPrinterSettings s(printer_.c_str());
  auto e = s.BeginEdit();
  e.SetPageOrientation(ORIENTATION_LANDSCAPE);
  e.SetResolution(RESOLUTION_300);
  e.SetJPEGQuality(42);
  e.SetCurImageFileFormat(IMAGE_FORMAT_PNG);
  EXPECT_TRUE(e.SetImageFileName("job-%d.png"));
  EXPECT_TRUE(e.SetFtpHostName("job.example"));
  EXPECT_EQ(e.SetPageSize(258), 258);
  const CPrinterJobDevMode job(e);
  ASSERT_TRUE(job.IsValid());
  const Bytes jobBytes(static_cast<const std::uint8_t*>(job.DevMode()),
                       static_cast<const std::uint8_t*>(job.DevMode()) + job.Size());
  const ExactBytes bytes(jobBytes);
  const auto decoded = CPrinterSettingsSnapshot::FromDevMode(bytes.data(), bytes.size());
  ASSERT_TRUE(decoded.IsValid());
  EXPECT_EQ(decoded.GetPageOrientation(), ORIENTATION_LANDSCAPE);
  EXPECT_EQ(decoded.GetResolution(), RESOLUTION_300);
  EXPECT_EQ(decoded.GetJPEGQuality(), 42);
  EXPECT_EQ(decoded.GetCurImageFileFormat(), IMAGE_FORMAT_PNG);
  EXPECT_STREQ(decoded.GetImageFileName(), "job-%d.png");
  EXPECT_STREQ(decoded.GetFtpHostName(), "job.example");
  EXPECT_EQ(decoded.GetPageSize(), 258);
}

}  // namespace
}  // namespace ps::test
