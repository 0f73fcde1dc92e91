// Edits, snapshots, jobs and reset over the stand-in, where the calls they
// make can be counted and the store made to fail.
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/le_bytes.h"
#include "platform/sim/machine.h"
#include "printer_settings.h"
#include "settings/record_settings.h"
#include "settings_fixture.h"
#include "sim/nothing_left.h"

namespace ps::test {
namespace {

// Checks how edits, snapshots, jobs and resets of CPrinterSettings behave towards the spooler, by
// counting simulated calls and comparing stored DEVMODE bytes. EditSimTest owns a machine with one
// printer and installs it for the library, so the library and the assertions look at the same
// state. A typical case prepares the stored settings, clears the counters, runs one operation and
// reads counts, bytes and values back. The point at which the counters are cleared decides which
// calls are charged to the operation, so keep that order when changing a case.
constexpr const char* kPrinter = "Edit Printer";

class EditSimTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(machine_.AddPrinter(kPrinter)); }
  // Runs once the test body's locals are gone, so an edit still in scope at the end of a case has
  // already let go of its printer. Buffers are not part of this check.
  void TearDown() override { ExpectNothingLeft(machine_, {.printers = "", .keys = ""}); }
  // Works on a copy of the printer's present options and writes the whole set back, so options
  // that the callback leaves alone keep their values. The printer must exist, since the result of
  // Driver is dereferenced.
  void SetDriver(void (*change)(sim::DriverOptions&)) {
    auto driver = *machine_.Driver(kPrinter);
    change(driver);
    machine_.SetDriver(kPrinter, driver);
  }

  // Declared before install_, which refers to it: members are destroyed in reverse order, so the
  // installation ends while the machine still exists.
  sim::Machine machine_;
  sim::ScopedInstall install_{machine_};
};

TEST_F(EditSimTest, OneEditOfEverySettingIsOneStoreOneMergeOneBroadcast) {
  CPrinterSettings s(kPrinter);
  // Cleared before BeginEdit, so the one open that the edit needs is part of the counts below.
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
  // A copy taken before the commit keeps the setters' share apart from the commit's: nothing
  // merged or stored yet.
  const sim::SpoolerCounts afterSetters = machine_.Counts(kPrinter);
  EXPECT_EQ(afterSetters.setPrinter, 0);
  EXPECT_EQ(afterSetters.mergeCalls, 0);
  EXPECT_EQ(afterSetters.openPrinter, 1) << "the edit's one read";
  EXPECT_EQ(machine_.OpenPrinterCount(), 1) << "the edit holds its printer for the commit";

  EXPECT_EQ(e.Commit().status, COMMIT_STORED);
  // These totals still run from before BeginEdit, so openPrinter staying at 1 means the commit
  // added none.
  const sim::SpoolerCounts c = machine_.Counts(kPrinter);
  EXPECT_EQ(c.stored, 1);
  EXPECT_EQ(c.setPrinter, 1);
  EXPECT_EQ(c.mergeCalls, 1);
  EXPECT_EQ(c.openPrinter, 1) << "the commit opened the printer again";
  EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), 1);
  // The expected value is what the edit itself reports, not a literal 7, so the check does not
  // assume that each setting reads back the number it was given.
  for (const NumericSetting& n : RecordNumericSettings())
    EXPECT_EQ(n.get(s), NumericSettingOf(n.field).getView(e)) << n.name;
  for (const TextSetting& t : RecordTextSettings()) EXPECT_STREQ(t.get(s), "seven") << t.name;
  EXPECT_EQ(s.GetPageSize(), 259);
}

// Every spooler call the stand-in counts, one number.
int Calls(const sim::SpoolerCounts& c) {
  // The stored count is left out: the test above expects one commit to show both setPrinter 1 and
  // stored 1, so adding it would count the same store twice.
  return c.openPrinter + c.getPrinter + c.setPrinter + c.sizeQueries + c.outCalls + c.mergeCalls;
}

// A commit makes no spooler call a setter does not make, and no more of any:
// the edit's printer is open, the record's size is known, and the driver's
// changes are told from the bytes. The same when the fresh read finds what
// another writer stored, when the edit committed before, and when the
// record proves larger than the edit's DEVMODE.
TEST_F(EditSimTest, ACommitMakesNoMoreSpoolerCallsThanOneSetter) {
  CPrinterSettings s(kPrinter);
  s.SetJPEGQuality(10);  // the user has a DEVMODE of their own
  machine_.ResetCounts();
  // The yardstick for the commits below: a real change, 10 to 20, made while the user already has
  // a stored DEVMODE, as is so in each case.
  s.SetJPEGQuality(20);
  const sim::SpoolerCounts setter = machine_.Counts(kPrinter);

  struct Case {
    const char* name;
    // Runs after the edit's setters and before the counters are cleared, so its own spooler calls
    // are not charged to the commit.
    void (*between)(CPrinterSettingsEdit& e, sim::Machine& m);
    int getPrinter;  // the commit's GetPrinterA calls
  };
  const Case cases[] = {
      {"nothing", [](CPrinterSettingsEdit&, sim::Machine&) {}, 1},
      {"another writer's store",
       [](CPrinterSettingsEdit&, sim::Machine&) { CPrinterSettings(kPrinter).SetFtpPort(2121); },
       1},
      {"a commit of the edit",
       [](CPrinterSettingsEdit& e, sim::Machine&) {
         // A failed ASSERT returns from this lambda alone; the loop below would still go on to its
         // own commit.
         ASSERT_EQ(e.Commit().status, COMMIT_STORED);
         e.SetJPEGQuality(6);
         e.SetJPEGQuality(7);
       },
       1},
      {"a longer DEVMODE stored by a program without the library",
       [](CPrinterSettingsEdit&, sim::Machine& m) {
         // The dereference relies on the SetJPEGQuality(10) above having stored a DEVMODE for the
         // user.
         auto longer = *m.UserDevMode(kPrinter);
         longer.resize(longer.size() + 1000, 0xA5);
         m.SetUserDevMode(kPrinter, longer);
       },
       2},
  };
  for (const Case& c : cases) {
    // From the second case on, the stored settings largely hold these same values already, and
    // each commit is still expected to store once.
    auto e = s.BeginEdit();
    for (const NumericSetting& n : RecordNumericSettings()) n.setEdit(e, 7);
    for (const TextSetting& t : RecordTextSettings()) EXPECT_TRUE(t.setEdit(e, "seven")) << t.name;
    c.between(e, machine_);
    machine_.ResetCounts();
    EXPECT_EQ(e.Commit().status, COMMIT_STORED) << c.name;
    const sim::SpoolerCounts commit = machine_.Counts(kPrinter);
    EXPECT_EQ(commit.openPrinter, 0) << c.name;
    // One read is enough while the stored DEVMODE fits the edit's; the one grown by 1000 bytes
    // takes a second.
    EXPECT_EQ(commit.getPrinter, c.getPrinter) << c.name;
    EXPECT_EQ(commit.outCalls, 0) << c.name;
    EXPECT_LE(commit.sizeQueries, setter.sizeQueries) << c.name;
    EXPECT_EQ(commit.mergeCalls, setter.mergeCalls) << c.name;
    EXPECT_EQ(commit.setPrinter, setter.setPrinter) << c.name;
    EXPECT_EQ(commit.stored, 1) << c.name;
    // Bounds the sum as well: the second read of the longer DEVMODE has to be made up for by calls
    // the commit saves elsewhere.
    EXPECT_LE(Calls(commit), Calls(setter)) << c.name;
    EXPECT_EQ(s.GetJPEGQuality(), 7) << c.name;
    EXPECT_STREQ(s.GetFtpHostName(), "seven") << c.name;
  }
  EXPECT_EQ(s.GetFtpPort(), 7) << "the edits set it after the other writer";
}

TEST_F(EditSimTest, AnEditHoldsItsPrinterUntilItEnds) {
  CPrinterSettings s(kPrinter);
  {
    auto e = s.BeginEdit();
    EXPECT_EQ(machine_.OpenPrinterCount(), 1);
    e.SetJPEGQuality(40);
    EXPECT_EQ(e.Commit().status, COMMIT_STORED);
    EXPECT_EQ(machine_.OpenPrinterCount(), 1);
  }
  EXPECT_EQ(machine_.OpenPrinterCount(), 0);
  // Kept in a named variable so that the snapshot is still alive when the open printers are
  // counted.
  const auto snap = s.TakeSnapshot();
  EXPECT_EQ(machine_.OpenPrinterCount(), 0) << "a snapshot holds no printer";
}

// The printer the edit holds no longer serves once its queue was removed;
// one of the same name added since is opened by name, as a commit of an
// edit that holds none would.
TEST_F(EditSimTest, ACommitAfterThePrinterWasAddedAgainStoresOnTheNewOne) {
  CPrinterSettings s(kPrinter);
  auto e = s.BeginEdit();
  e.SetJPEGQuality(41);
  // Removing the queue makes the edit's handle stale, and the new queue of the same name starts
  // without the old one's stored settings.
  ASSERT_TRUE(machine_.RemovePrinter(kPrinter));
  ASSERT_TRUE(machine_.AddPrinter(kPrinter));
  machine_.ResetCounts();
  EXPECT_EQ(e.Commit().status, COMMIT_STORED);
  EXPECT_EQ(machine_.Counts(kPrinter).openPrinter, 1);
  EXPECT_EQ(s.GetJPEGQuality(), 41);
  // A second round on the same edit tells a handle that was replaced from one opened for a single
  // commit: the first commit opens once, this one not at all.
  e.SetJPEGQuality(42);
  machine_.ResetCounts();
  EXPECT_EQ(e.Commit().status, COMMIT_STORED);
  EXPECT_EQ(machine_.Counts(kPrinter).openPrinter, 0) << "the printer opened again is held";
  EXPECT_EQ(s.GetJPEGQuality(), 42);
}

TEST_F(EditSimTest, ASnapshotIsOneReadOfTheDevMode) {
  CPrinterSettings s(kPrinter);
  s.SetJPEGQuality(44);
  machine_.ResetCounts();
  const auto snap = s.TakeSnapshot();
  // The results are dropped on purpose; the reads are here so that any spooler call they made
  // would show in the counts.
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

// A snapshot converts its texts together, an edit each on its own: both
// give every text field as its own conversion to the OEM code page would,
// whatever the neighbouring fields hold (characters the page lacks, lone
// surrogates, a field full to its end, a text too long for the getter's
// buffer once converted, which reads as empty).
TEST_F(EditSimTest, ASnapshotReadsEachTextAsItsOwnConversionWould) {
  const std::u16string cases[] = {
      u"",
      u"C:\\out\\plain",
      u"h\u00E9llo",
      u"\u8272\u5F69 colour",
      std::u16string{u'a', char16_t{0xD800}},
      u"\U0001F600x",
      std::u16string(300, u'x'),       // cut to the field: full, no terminator
      std::u16string(250, u'\u8272'),  // past the buffer in UTF-8 and 936, not in 437
  };
  constexpr std::size_t kCases = std::size(cases);
  const std::vector<TextSetting>& texts = RecordTextSettings();
  // Where the private record starts in the DEVMODE: after the public part, plus the driver's own
  // offset within the extra bytes.
  const std::size_t record = platform::kDevModePublicSize + machine_.Driver(kPrinter)->recordOffset;
  for (const std::uint32_t oem : {65001u, 437u, 1252u, 936u}) {
    machine_.SetCodePages(1252, oem);
    // Rotates the eight texts through the fields, so each field meets each text and its neighbours
    // change with it. At turn 7, field 0 takes case 7 and field 1 takes case (1 + 7) % 8 = 0.
    for (std::size_t turn = 0; turn < kCases; ++turn) {
      std::vector<std::uint8_t> dm = machine_.DriverDefault(kPrinter);
      std::vector<std::string> expected;
      for (std::size_t i = 0; i < texts.size(); ++i) {
        // A text of at least the field's capacity fills it without a terminator; the reader has to
        // stop at the field's end.
        const std::u16string text = cases[(i + turn) % kCases].substr(0, texts[i].capacity);
        const std::size_t at = record + LayoutOf(texts[i].field).offset;
        // Writes the whole field, zeros after the text, so nothing of the driver's default text
        // remains behind a shorter one.
        for (std::size_t u = 0; u < texts[i].capacity; ++u)
          StoreU16(&dm[at + 2 * u], u < text.size() ? text[u] : 0);
        char narrow[kTextResultBytes];
        // Length -1 converts up to and including the terminator, so narrow is a complete string on
        // success. A buffer that is too small gives 0, hence the empty expectation. Where a field
        // holds 250 of U+8272, that is 750 bytes in UTF-8 and 500 in 936, but 250 in 437.
        const int n = machine_.CodePages().WideCharToMultiByte(
            platform::kCpOemCp, 0, text.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
        expected.push_back(n > 0 ? std::string(narrow) : std::string());
      }
      machine_.SetUserDevMode(kPrinter, dm);
      CPrinterSettings s(kPrinter);
      const auto snap = s.TakeSnapshot();
      auto edit = s.BeginEdit();
      for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string what = std::string(texts[i].name) + " on page " + std::to_string(oem) +
                                 ", turn " + std::to_string(turn);
        EXPECT_EQ(texts[i].getView(snap), expected[i]) << what;
        EXPECT_EQ(texts[i].getView(snap), expected[i]) << what << ", read again";
        EXPECT_EQ(texts[i].getView(edit), expected[i]) << what << ", through an edit";
      }
    }
  }
}

TEST_F(EditSimTest, AFailingStoreLeavesEverySettingAndSaysSo) {
  CPrinterSettings s(kPrinter);
  s.SetJPEGQuality(30);
  // The whole stored DEVMODE is kept for comparison, so a change in a byte that no getter reads
  // would show too.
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
  // The failed commit leaves the edit's changes pending instead of dropping them.
  EXPECT_TRUE(e.HasChanges());
  EXPECT_FALSE(CPrinterJobDevMode(e).IsValid());
}

TEST_F(EditSimTest, TheCustomSizeGoesToTheRegistryOnlyWithTheCommit) {
  const std::string key = std::string("Software\\") + kPrinter + "\\CustomPapers";
  // The key has to exist before the edit begins, and 256 has to be selected, for the size to have
  // a place to be recorded.
  machine_.CreateKey(sim::Hive::LocalMachine, sim::View::View64, key);
  CPrinterSettings s(kPrinter);
  auto e = s.BeginEdit();
  ASSERT_EQ(e.SetPageSize(256), 256);
  // Reads the registry anew at each call; the result is empty while the value is absent, so it is
  // tested before use.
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
  // Cleared after BeginEdit, so the merges counted are those of building the job.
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
  // Having no DEVMODE counts as default already; so does, at the end, having one that equals the
  // driver's.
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
  // One more than before both resets: the failed one sent no change message.
  EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), sent + 1);
  EXPECT_EQ(s.GetJPEGQuality(), 75);
  EXPECT_EQ(s.GetPageOrientation(), ORIENTATION_PORTRAIT);
  EXPECT_EQ(s.ResetToPrinterDefaults(), RESET_ALREADY_DEFAULT);
  EXPECT_EQ(machine_.DevModeChangeCount(kPrinter), sent + 1);
}

}  // namespace
}  // namespace ps::test
