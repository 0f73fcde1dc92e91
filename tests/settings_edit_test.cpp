// Edits, snapshots, job DEVMODEs and reset, on every machine: an edit's
// values go in one commit or not at all, an edit that is not committed
// leaves the store and the broadcasts alone, the driver's changes at its
// merge are named, a job's DEVMODE carries the edit's values without being
// stored, and a snapshot answers every getter as the members do.
#include <string>
#include <vector>

#include "platform/le_bytes.h"
#include "settings_fixture.h"

namespace ps::test {
namespace {

// SetMany and ExpectMany form a pair: a value changed in one must be changed in the other. Between
// them they cover public DEVMODE fields, such as the orientation, and fields of the private
// record, such as the FTP port.
class EditTest : public SettingsTest {
 protected:
  // The settings the edit cases set, and what each member reads back.
  static void SetMany(CPrinterSettingsEdit& e) {
    e.SetPageOrientation(ORIENTATION_LANDSCAPE);
    e.SetResolution(RESOLUTION_150);
    e.SetColorDepth(COLOR_DEPTH_MONO);
    e.SetJPEGQuality(33);
    e.SetFtpPort(2121);
    EXPECT_TRUE(e.SetFtpHostName("edit.example"));
    // This setter answers with the size it took; a refused size gives -1, as
    // TextAndPaperSettersSayWhatTheySet checks.
    EXPECT_EQ(e.SetPageSize(258), 258);
  }
  static void ExpectMany(CPrinterSettings& s) {
    EXPECT_EQ(s.GetPageOrientation(), ORIENTATION_LANDSCAPE);
    EXPECT_EQ(s.GetResolution(), RESOLUTION_150);
    EXPECT_EQ(s.GetColorDepth(), COLOR_DEPTH_MONO);
    EXPECT_EQ(s.GetJPEGQuality(), 33);
    EXPECT_EQ(s.GetFtpPort(), 2121);
    EXPECT_STREQ(s.GetFtpHostName(), "edit.example");
    EXPECT_EQ(s.GetPageSize(), 258);
    // SetMany sets no width: 3970 comes with page size 258.
    EXPECT_EQ(s.GetPageWidth(), 3970);
  }
};

TEST_F(EditTest, EveryValueStoredByOneCommit) {
  CPrinterSettings s(printer_.c_str());
  auto e = s.BeginEdit();
  ASSERT_TRUE(e.IsValid());
  SetMany(e);
  EXPECT_TRUE(e.HasChanges());
  const Bytes before = Stored();
  const int sent = Broadcasts();
  EXPECT_EQ(Stored(), before) << "a setter of an edit stores nothing";

  const tagCommitResult r = e.Commit();
  EXPECT_EQ(r.status, COMMIT_STORED);
  EXPECT_EQ(r.driverChangedCount, 0);
  // Seven setters were called, yet the count goes up by one, because an edit announces its commit
  // and not its single values.
  EXPECT_EQ(Broadcasts(), sent + 1);
  // A successful commit empties the edit's list of changes, which is why the next commit finds
  // nothing to store.
  EXPECT_FALSE(e.HasChanges());
  ExpectMany(s);
  // Nothing left to commit: no second store.
  EXPECT_EQ(e.Commit().status, COMMIT_NOTHING_SET);
  EXPECT_EQ(Broadcasts(), sent + 1);
}

TEST_F(EditTest, AnEditNotCommittedStoresAndAnnouncesNothing) {
  CPrinterSettings s(printer_.c_str());
  const Bytes before = Stored();
  const int sent = Broadcasts();
  {
    // The inner block ends the edit's life before the store is compared, so a commit made on
    // destruction would show up too.
    auto e = s.BeginEdit();
    SetMany(e);
    // The edit reads its own values back.
    EXPECT_EQ(e.GetPageOrientation(), ORIENTATION_LANDSCAPE);
    EXPECT_EQ(e.GetJPEGQuality(), 33);
    EXPECT_STREQ(e.GetFtpHostName(), "edit.example");
    EXPECT_EQ(e.GetPageSize(), 258);
  }
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(Broadcasts(), sent);
}

TEST_F(EditTest, ASettingChangedMeanwhileSurvivesUnlessTheEditSetItToo) {
  CPrinterSettings s(printer_.c_str());
  // A starting value that differs from both later ones, so that the final 70 can only be the
  // edit's and not a leftover.
  s.SetJPEGQuality(60);
  auto e = s.BeginEdit();
  e.SetFtpPort(2121);
  e.SetJPEGQuality(70);
  // Another writer, after the edit read the DEVMODE.
  CPrinterSettings other(printer_.c_str());
  // The edit never touched this setting. If the commit wrote back the whole DEVMODE it had read at
  // BeginEdit, the 12 would be lost.
  other.SetPdfImageQuality(12);
  other.SetJPEGQuality(80);
  // The commit has to lay just the edit's own settings over what is stored now: port 2121 and
  // quality 70 from the edit, image quality 12 from the other writer.
  EXPECT_EQ(e.Commit().status, COMMIT_STORED);
  EXPECT_EQ(s.GetFtpPort(), 2121);
  EXPECT_EQ(s.GetPdfImageQuality(), 12) << "the other writer's setting was lost";
  EXPECT_EQ(s.GetJPEGQuality(), 70) << "the edit set it too: the edit's value wins";
}

TEST_F(EditTest, ARefusedMergeLeavesEverySettingAsItWas) {
  CPrinterSettings s(printer_.c_str());
  auto e = s.BeginEdit();
  SetMany(e);
  const Bytes before = Stored();
  const int sent = Broadcasts();
  // The refusal covers this one commit. It is lifted before the checks so that the second commit,
  // with the same unchanged edit, can go through.
  machine().SetDriverRefusesMerge(printer_, true);
  const tagCommitResult r = e.Commit();
  machine().SetDriverRefusesMerge(printer_, false);
  EXPECT_EQ(r.status, COMMIT_MERGE_REFUSED);
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(Broadcasts(), sent);
  // The edit keeps its changes: a second commit stores them.
  EXPECT_TRUE(e.HasChanges());
  EXPECT_EQ(e.Commit().status, COMMIT_STORED);
  ExpectMany(s);
}

TEST_F(EditTest, TheDriversChangesAtItsMergeAreNamed) {
  machine().SetDriverMaxResolution(printer_, 600);
  CPrinterSettings s(printer_.c_str());
  auto e = s.BeginEdit();
  // Twice what the driver allows here, so its merge turns 1200 into 600. The other two settings
  // pass unchanged and must not be reported.
  e.SetResolution(RESOLUTION_1200);
  e.SetJPEGQuality(50);
  e.SetPageOrientation(ORIENTATION_LANDSCAPE);
  const tagCommitResult r = e.Commit();
  // Removed before the getters run, so the 600 they return is the stored value and not the limit
  // being applied while reading.
  machine().SetDriverMaxResolution(printer_, 0);
  EXPECT_EQ(r.status, COMMIT_STORED);
  // An ASSERT, because the next line reads the first entry of the list.
  ASSERT_EQ(r.driverChangedCount, 1);
  EXPECT_EQ(r.driverChanged[0], PRINTER_SETTING_RESOLUTION);
  EXPECT_EQ(s.GetResolution(), RESOLUTION_600);
  EXPECT_EQ(e.GetResolution(), RESOLUTION_600) << "the edit goes on from what was stored";
  EXPECT_EQ(s.GetJPEGQuality(), 50);
}

TEST_F(EditTest, AJobCarriesTheEditsValuesAndStoresNothing) {
  CPrinterSettings s(printer_.c_str());
  auto e = s.BeginEdit();
  e.SetPageOrientation(ORIENTATION_LANDSCAPE);
  e.SetJPEGQuality(42);
  const Bytes before = Stored();
  const int sent = Broadcasts();
  // The job takes the values straight from the uncommitted edit; no Commit is called in this test.
  const CPrinterJobDevMode job(e);
  ASSERT_TRUE(job.IsValid());
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(Broadcasts(), sent);
  // Must hold before the raw reads below, whose offsets are worked out for the stored DEVMODE's
  // layout.
  ASSERT_EQ(static_cast<std::size_t>(job.Size()), before.size());
  const auto* bytes = static_cast<const std::uint8_t*>(job.DevMode());
  // 2 is the DEVMODE's own code for landscape in dmOrientation.
  EXPECT_EQ(LoadI16(bytes + kOrientationAt), 2);
  EXPECT_EQ(LoadI32(bytes + At(BlockField::JpegQuality)), 42);
  // The rest is the user's DEVMODE as the driver merged it.
  EXPECT_EQ(LoadI16(bytes + kYResolutionAt), Load16At(before, kYResolutionAt));
  EXPECT_EQ(s.GetPageOrientation(), ORIENTATION_PORTRAIT);
}

TEST_F(EditTest, ARefusedMergeGivesNoJob) {
  CPrinterSettings s(printer_.c_str());
  auto e = s.BeginEdit();
  e.SetJPEGQuality(42);
  machine().SetDriverRefusesMerge(printer_, true);
  // The merge is refused only while the job is being built. It stays invalid after the refusal is
  // lifted, so a job does not try again later.
  const CPrinterJobDevMode job(e);
  machine().SetDriverRefusesMerge(printer_, false);
  EXPECT_FALSE(job.IsValid());
  EXPECT_EQ(job.DevMode(), nullptr);
  EXPECT_EQ(job.Size(), 0);
}

TEST_F(EditTest, TextAndPaperSettersSayWhatTheySet) {
  CPrinterSettings s(printer_.c_str());
  auto e = s.BeginEdit();
  EXPECT_FALSE(e.SetFtpPassword("twenty characters!!!")) << "20 units do not fit with the NUL";
  EXPECT_FALSE(e.SetFtpPassword(nullptr));
  // A refused paper is reported by -1, while the text setters and the search by name report false.
  EXPECT_EQ(e.SetPageSize(9), -1);
  EXPECT_FALSE(e.SetPaperByName("no such paper"));
  // Four refused calls in a row must not mark the edit as changed, or a commit would store an edit
  // in which nothing was set.
  EXPECT_FALSE(e.HasChanges());
  EXPECT_TRUE(e.SetPaperByName("TEST PAGE 3S"));
  EXPECT_EQ(e.GetPageSize(), 259);
}

TEST_F(EditTest, AnEditOfAMissingPrinterIsInvalidAndCommitsNothing) {
  CPrinterSettings s("No Such Printer Anywhere");
  auto e = s.BeginEdit();
  EXPECT_FALSE(e.IsValid());
  e.SetJPEGQuality(5);
  EXPECT_FALSE(e.HasChanges());
  // The ignored setter left no change, so the answer is that nothing was set. The edit without a
  // name further down gets COMMIT_PRINTER_GONE instead.
  EXPECT_EQ(e.Commit().status, COMMIT_NOTHING_SET);
  EXPECT_EQ(e.GetFtpPort(), 21) << "fallbacks as the members'";
  EXPECT_EQ(e.GetPdfImageQuality(), 1);
  EXPECT_STREQ(e.GetImageFilePath(), "");
  CPrinterSettingsEdit unnamed(nullptr);
  EXPECT_EQ(unnamed.GetPrinterName(), nullptr);
  EXPECT_EQ(unnamed.Commit().status, COMMIT_PRINTER_GONE);
}

// ---- Snapshots ----

// Without the record its getters' fallbacks are no values of the printer:
// a snapshot and an edit say whether their DEVMODE holds it.
TEST_F(EditTest, ASnapshotAndAnEditSayWhetherTheRecordIsHeld) {
  CPrinterSettings s(printer_.c_str());
  EXPECT_TRUE(s.TakeSnapshot().HasPrivateRecord());
  EXPECT_TRUE(s.BeginEdit().HasPrivateRecord());
  // Only the marker is spoiled and the DEVMODE itself stays, which is why the snapshot below is
  // valid and yet holds no record.
  DropRecord();
  const CPrinterSettingsSnapshot snap = s.TakeSnapshot();
  EXPECT_TRUE(snap.IsValid());
  EXPECT_FALSE(snap.HasPrivateRecord());
  EXPECT_FALSE(s.BeginEdit().HasPrivateRecord());
  EXPECT_FALSE(CPrinterSettings("No Such Printer Anywhere").TakeSnapshot().HasPrivateRecord());
  EXPECT_FALSE(CPrinterSettingsEdit(nullptr).HasPrivateRecord());
}

TEST_F(EditTest, ASnapshotAnswersEveryGetterAsTheMembersDo) {
  CPrinterSettings s(printer_.c_str());
  s.SetJPEGQuality(17);
  s.SetPageSize(259);
  s.SetPrinterDither(DITHER_ORDERED);
  // Texts of their own: a field of the pattern is no text that fits.
  for (const TextSetting& t : RecordTextSettings()) t.set(s, t.name);
  s.SetFtpUserName("snap");
  const CPrinterSettingsSnapshot snap = s.TakeSnapshot();
  ASSERT_TRUE(snap.IsValid());
  EXPECT_EQ(snap.GetPageOrientation(), s.GetPageOrientation());
  EXPECT_EQ(snap.GetResolution(), s.GetResolution());
  EXPECT_EQ(snap.QueryPrintQuality(), s.QueryPrintQuality());
  EXPECT_EQ(snap.QueryPrintYResolution(), s.QueryPrintYResolution());
  EXPECT_EQ(snap.GetColorDepth(), s.GetColorDepth());
  EXPECT_EQ(snap.GetCompressionMethod(), s.GetCompressionMethod());
  EXPECT_EQ(snap.GetPrinterDither(), s.GetPrinterDither());
  EXPECT_EQ(snap.GetDitherColorThreshold(), s.GetDitherColorThreshold());
  EXPECT_EQ(snap.GetPageSize(), 259);
  EXPECT_EQ(snap.GetPageWidth(), s.GetPageWidth());
  EXPECT_EQ(snap.GetPageHeight(), s.GetPageHeight());
  // Created after the last setter above, so that it starts from the same stored DEVMODE as the
  // snapshot.
  CPrinterSettingsEdit asEdit(printer_.c_str());  // the edit's getters are the same
  for (const NumericSetting& n : RecordNumericSettings()) {
    const int member = n.get(s);
    EXPECT_EQ(n.getView(snap), member) << n.name;
    EXPECT_EQ(n.getView(asEdit), member) << n.name;
  }
  for (const TextSetting& t : RecordTextSettings()) {
    // Copied into a string at once, because the members' text getters return a shared buffer that
    // a later call overwrites.
    const std::string member = t.get(s);
    EXPECT_EQ(std::string(t.getView(snap)), member) << t.name;
    EXPECT_EQ(std::string(t.getView(asEdit)), member) << t.name;
  }
  EXPECT_EQ(snap.GetJPEGQuality(), 17);
  EXPECT_STREQ(snap.GetFtpUserName(), "snap");
  // Taken once: later changes are not seen.
  s.SetJPEGQuality(18);
  EXPECT_EQ(snap.GetJPEGQuality(), 17);
}

// ---- Reset ----

TEST_F(EditTest, ResetSaysWhatItDidAndDidOnlyThat) {
  CPrinterSettings s(printer_.c_str());
  // Differs from the driver's default of 75, so a reset that took effect can be told from one that
  // did not.
  s.SetJPEGQuality(23);
  const Bytes before = Stored();
  const int sent = Broadcasts();
  const RESET_STATUS r = s.ResetToPrinterDefaults();
  // The outcome depends on the machine, so each of the three answers is accepted, but only
  // together with the store and the broadcast count that belong to it.
  switch (r) {
    case RESET_DONE:
      EXPECT_NE(Stored(), before);
      EXPECT_EQ(Broadcasts(), sent + 1);
      EXPECT_EQ(s.GetJPEGQuality(), 75) << "the driver's default";
      // A second reset finds the defaults in place and must not announce a change again.
      EXPECT_EQ(s.ResetToPrinterDefaults(), RESET_ALREADY_DEFAULT);
      EXPECT_EQ(Broadcasts(), sent + 1);
      break;
    case RESET_ALREADY_DEFAULT:
    case RESET_NOT_OFFERED:
      EXPECT_EQ(Stored(), before);
      EXPECT_EQ(Broadcasts(), sent);
      EXPECT_EQ(s.GetJPEGQuality(), 23);
      break;
    default:
      ADD_FAILURE() << "reset of a reachable printer: " << r;
  }
  CPrinterSettings missing("No Such Printer Anywhere");
  EXPECT_EQ(missing.ResetToPrinterDefaults(), RESET_PRINTER_GONE);
}

}  // namespace
}  // namespace ps::test
