// The machine kept in a file under faults, in-process: an SQLite VFS that
// fails the k-th write or sync, and an allocator that fails the k-th
// allocation, for every k of a commit and of a new file's creation. After
// each failure the machine opens, passes SQLite's integrity check, and holds
// the old state or the new one, never a mix; a call whose status says stored
// left the new one, a call whose status says otherwise the old one. The same
// VFS counts the durable syncs that a change makes.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sim/persistent_store.h"
#include "platform/sim/store_access.h"
#include "printer_settings.h"
#include "printer_settings_c.h"
#include "support/sqlite_integrity.h"

namespace ps::sim {
namespace {

namespace fs = std::filesystem;

// ---- What fails -------------------------------------------------------------

enum class Kind { Write, Sync, Allocation };

// The k-th operation of one kind fails; with persistent, every one after it
// too (a disk that stays full), else only that one.
struct Fault {
  Kind kind = Kind::Write;
  int error = SQLITE_IOERR_WRITE;
  bool persistent = false;
  long countdown = 0;  // 0: off
  bool fired = false;

  bool Hits(Kind k) {
    if (countdown == 0 || k != kind) return false;
    if (fired) return persistent;
    if (--countdown == 0) {
      fired = true;
      countdown = persistent ? 1 : 0;
      return true;
    }
    return false;
  }
};

Fault gFault;

void Arm(Kind kind, int error, bool persistent, long k) {
  gFault = Fault{kind, error, persistent, k, false};
}
// Whether the fault fired while armed.
bool Disarm() {
  const bool fired = gFault.fired;
  gFault = Fault{};
  return fired;
}

// ---- A VFS over the default one, failing writes and syncs -------------------

sqlite3_vfs* gBelow = nullptr;
// Opening a database file for writing fails, as in a folder the user cannot
// write.
bool gRefuseWritableOpens = false;

struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
FaultFile* Of(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f); }
sqlite3_file* Real(sqlite3_file* f) { return Of(f)->real(); }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
  return Real(f)->pMethods->xRead(Real(f), b, n, o);
}
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  if (gFault.Hits(Kind::Write)) return gFault.error;
  return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (gFault.Hits(Kind::Write)) return gFault.error;
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
// What is checked is what a failure leaves, not what a power cut does:
// syncs reach no disk, which keeps thousands of commits fast.
int gSyncs = 0;
int Sync(sqlite3_file*, int) {
  ++gSyncs;
  return gFault.Hits(Kind::Sync) ? gFault.error : SQLITE_OK;
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, p);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
// No memory-mapped reads: every page goes through Read.
int Fetch(sqlite3_file*, sqlite3_int64, int, void** p) {
  *p = nullptr;
  return SQLITE_OK;
}
int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

const sqlite3_io_methods kMethods = {3,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     Fetch,
                                     Unfetch};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  FaultFile* file = Of(f);
  file->base.pMethods = nullptr;
  if (gRefuseWritableOpens && (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READWRITE))
    return SQLITE_CANTOPEN;
  const int rc = gBelow->xOpen(gBelow, name, file->real(), flags, outFlags);
  if (rc == SQLITE_OK && file->real()->pMethods != nullptr) file->base.pMethods = &kMethods;
  return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  if (gFault.Hits(Kind::Write)) return SQLITE_IOERR_DELETE;
  return gBelow->xDelete(gBelow, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return gBelow->xAccess(gBelow, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return gBelow->xFullPathname(gBelow, name, n, out);
}
int Randomness(sqlite3_vfs*, int n, char* out) { return gBelow->xRandomness(gBelow, n, out); }
int Sleep(sqlite3_vfs*, int us) { return gBelow->xSleep(gBelow, us); }
int CurrentTime(sqlite3_vfs*, double* t) { return gBelow->xCurrentTime(gBelow, t); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return gBelow->xGetLastError(gBelow, n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) {
  return gBelow->xCurrentTimeInt64(gBelow, t);
}

sqlite3_vfs gVfs = {};

void InstallFaultVfs() {
  gBelow = sqlite3_vfs_find(nullptr);
  gVfs.iVersion = 2;
  gVfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + gBelow->szOsFile;
  gVfs.mxPathname = gBelow->mxPathname;
  gVfs.zName = "ps-faults";
  gVfs.xOpen = Open;
  gVfs.xDelete = Delete;
  gVfs.xAccess = Access;
  gVfs.xFullPathname = FullPathname;
  gVfs.xRandomness = Randomness;
  gVfs.xSleep = Sleep;
  gVfs.xCurrentTime = CurrentTime;
  gVfs.xGetLastError = GetLastError;
  gVfs.xCurrentTimeInt64 = CurrentTimeInt64;
  sqlite3_vfs_register(&gVfs, 1);
}

// ---- An allocator that fails --------------------------------------------------

sqlite3_mem_methods gSystemMemory;

void* Malloc(int n) {
  if (gFault.Hits(Kind::Allocation)) return nullptr;
  return gSystemMemory.xMalloc(n);
}
void* Realloc(void* p, int n) {
  if (gFault.Hits(Kind::Allocation)) return nullptr;
  return gSystemMemory.xRealloc(p, n);
}

// Before SQLite's first use in the process.
void InstallFaultAllocator() {
  sqlite3_config(SQLITE_CONFIG_GETMALLOC, &gSystemMemory);
  static sqlite3_mem_methods counting;
  counting = gSystemMemory;
  counting.xMalloc = Malloc;
  counting.xRealloc = Realloc;
  sqlite3_config(SQLITE_CONFIG_MALLOC, &counting);
}

// ---- The checks ---------------------------------------------------------------

struct FaultCase {
  const char* name;
  Kind kind;
  int error;
  bool persistent;
};
const FaultCase kFaults[] = {
    {"a write fails", Kind::Write, SQLITE_IOERR_WRITE, false},
    {"the disk fills up", Kind::Write, SQLITE_FULL, true},
    {"a sync fails", Kind::Sync, SQLITE_IOERR_FSYNC, false},
    {"syncs keep failing", Kind::Sync, SQLITE_IOERR_FSYNC, true},
    {"an allocation fails", Kind::Allocation, SQLITE_NOMEM, false},
    {"memory runs out", Kind::Allocation, SQLITE_NOMEM, true},
};
// More than any commit or creation makes of one kind: the loop over k ends
// when a k passes without the fault firing.
constexpr long kMostOperations = 5000;

// Through SQLite's own file system, past the faults.
std::string IntegrityOf(const std::string& file) {
  return test::IntegrityOf(file, "unix", test::IntegrityDetail::VerdictOnly);
}

constexpr const char* kPrinter = "Virtual Printer";

struct Seen {
  int jpegQuality = -1;
  int broadcasts = -1;
};

Seen Look(MachineStore& store) {
  ScopedInstall install(MachineStoreAccess::MachineOf(store));
  Seen seen;
  seen.jpegQuality = CPrinterSettings(kPrinter).GetJPEGQuality();
  store.Read([&](const Machine& m) { seen.broadcasts = m.DevModeChangeCount(kPrinter); }, nullptr);
  return seen;
}

class StoreFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ps-store-faults-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    Disarm();
    gRefuseWritableOpens = false;
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string NewFile(long k) { return (dir_ / ("m" + std::to_string(k) + ".db")).string(); }

  // Runs point(c, k, fired) for every kind of fault c and every k from 1
  // until a k passes without the fault firing: point arms the fault at k
  // where the operation under test begins and sets fired from Disarm().
  // The folder is emptied after each point. `operation` names what is
  // tested, for the message when the loop ends before the operation does.
  template <typename Point>
  void ForEachFaultPoint(const char* operation, Point point) {
    for (const FaultCase& c : kFaults) {
      SCOPED_TRACE(c.name);
      bool fired = true;
      for (long k = 1; fired && k < kMostOperations; ++k) {
        SCOPED_TRACE("k = " + std::to_string(k));
        point(c, k, fired);
        if (HasFatalFailure()) return;
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove(entry.path());
      }
      EXPECT_FALSE(fired) << operation << " makes more operations than the loop tries";
    }
  }

  fs::path dir_;
};

TEST_F(StoreFaultsTest, ACommitThatFailsAnywhereLeavesTheOldStateOrTheNew) {
  constexpr int kOld = 40;
  constexpr int kNew = 60;
  ForEachFaultPoint("the commit", [&](const FaultCase& c, long k, bool& fired) {
    const std::string file = NewFile(k);
    std::string error;
    Seen before;
    {
      auto store = MachineStore::Open(file, &error);
      ASSERT_NE(store, nullptr) << error;
      {
        ScopedInstall install(MachineStoreAccess::MachineOf(*store));
        CPrinterSettings(kPrinter).SetJPEGQuality(kOld);
      }
      before = Look(*store);
      ASSERT_EQ(before.jpegQuality, kOld);
      Arm(c.kind, c.error, c.persistent, k);
      {
        ScopedInstall install(MachineStoreAccess::MachineOf(*store));
        CPrinterSettings(kPrinter).SetJPEGQuality(kNew);
      }
      fired = Disarm();
    }
    EXPECT_EQ(IntegrityOf(file), "ok");
    auto reopened = MachineStore::Open(file, &error);
    ASSERT_NE(reopened, nullptr) << error;
    const Seen after = Look(*reopened);
    if (after.jpegQuality == kNew) {
      EXPECT_EQ(after.broadcasts, before.broadcasts + 1) << "the DEVMODE without its broadcast";
    } else {
      EXPECT_EQ(after.jpegQuality, kOld);
      EXPECT_EQ(after.broadcasts, before.broadcasts) << "a broadcast without its DEVMODE";
    }
    if (!fired) {
      EXPECT_EQ(after.jpegQuality, kNew) << "a commit that met no fault";
    }
  });
}

// The calls whose status says whether what they committed was kept.
struct CommittingCall {
  const char* name;
  // Stores the value (a reset: the printer's default); true when the status
  // says stored.
  bool (*commit)(int value);
  bool storesTheDefault = false;
};

bool EditCommit(int value) {
  CPrinterSettingsEdit edit(kPrinter);
  edit.SetJPEGQuality(value);
  return edit.Commit().status == COMMIT_STORED;
}

bool CEditCommit(int value) {
  ps_printer* printer = nullptr;
  if (ps_open(kPrinter, &printer) != PS_OK) return false;
  ps_edit* edit = nullptr;
  int status = ps_edit_begin(printer, &edit);
  if (status == PS_OK) status = ps_edit_set_int(edit, "jpeg-quality", value);
  if (status == PS_OK) status = ps_edit_commit(edit);
  ps_edit_abandon(edit);
  ps_close(printer);
  return status == PS_OK;
}

bool CSetInt(int value) {
  ps_printer* printer = nullptr;
  if (ps_open(kPrinter, &printer) != PS_OK) return false;
  const int status = ps_set_int(printer, "jpeg-quality", value);
  ps_close(printer);
  return status == PS_OK;
}

bool Reset(int) { return CPrinterSettings(kPrinter).ResetToPrinterDefaults() == RESET_DONE; }

const CommittingCall kCommittingCalls[] = {
    {"CPrinterSettingsEdit::Commit", EditCommit},
    {"ps_edit_commit", CEditCommit},
    {"ps_set_int", CSetInt},
    {"ResetToPrinterDefaults", Reset, true},
};

TEST_F(StoreFaultsTest, AStatusThatSaysStoredMeansTheMachineKeptIt) {
  constexpr int kOld = 40;
  int printersDefault = -1;
  {
    std::string error;
    auto store = MachineStore::Open(NewFile(0), &error);
    ASSERT_NE(store, nullptr) << error;
    printersDefault = Look(*store).jpegQuality;
    ASSERT_NE(printersDefault, kOld);
  }
  for (const CommittingCall& call : kCommittingCalls) {
    SCOPED_TRACE(call.name);
    const int kNew = call.storesTheDefault ? printersDefault : 60;
    ForEachFaultPoint("the commit", [&](const FaultCase& c, long k, bool& fired) {
      const std::string file = NewFile(k);
      std::string error;
      bool saysStored = false;
      {
        auto store = MachineStore::Open(file, &error);
        ASSERT_NE(store, nullptr) << error;
        ScopedInstall install(MachineStoreAccess::MachineOf(*store));
        CPrinterSettings(kPrinter).SetJPEGQuality(kOld);
        ASSERT_EQ(CPrinterSettings(kPrinter).GetJPEGQuality(), kOld);
        Arm(c.kind, c.error, c.persistent, k);
        saysStored = call.commit(kNew);
        fired = Disarm();
      }
      auto reopened = MachineStore::Open(file, &error);
      ASSERT_NE(reopened, nullptr) << error;
      const int kept = Look(*reopened).jpegQuality;
      if (saysStored) {
        EXPECT_EQ(kept, kNew) << "said stored, and the machine kept nothing";
      } else if (c.kind != Kind::Sync) {
        EXPECT_EQ(kept, kOld) << "said not stored, and the machine kept it";
      } else {
        // A failed sync of the commit itself leaves its log frames written:
        // reopened, the machine may hold them. Whether they would outlive a
        // power cut is unknown, and the commit says not stored.
        EXPECT_TRUE(kept == kOld || kept == kNew) << kept;
      }
    });
    if (HasFatalFailure()) return;
  }
}

TEST_F(StoreFaultsTest, AMachineThatCannotBeWrittenIsReadAndAWriteSaysWhy) {
  struct Case {
    const char* name;
    bool readOnly;
    bool diskFull;
    const char* says;
  };
  const Case cases[] = {
      {"a file that cannot be opened for writing", true, false, "the machine is read-only"},
      {"a full disk", false, true, "the disk is full"},
  };
  constexpr int kStored = 40;
  long n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = NewFile(++n);
    std::string error;
    {
      auto store = MachineStore::Open(file, &error);
      ASSERT_NE(store, nullptr) << error;
      ScopedInstall install(MachineStoreAccess::MachineOf(*store));
      CPrinterSettings(kPrinter).SetJPEGQuality(kStored);
    }
    gRefuseWritableOpens = c.readOnly;
    if (c.diskFull) Arm(Kind::Write, SQLITE_FULL, true, 1);
    {
      auto store = MachineStore::Open(file, &error);
      ASSERT_NE(store, nullptr) << error;
      EXPECT_EQ(Look(*store).jpegQuality, kStored);
      {
        ScopedInstall install(MachineStoreAccess::MachineOf(*store));
        CPrinterSettings(kPrinter).SetJPEGQuality(kStored + 1);
      }
      EXPECT_NE(store->LastFailure().find(c.says), std::string::npos) << store->LastFailure();
      EXPECT_EQ(Look(*store).jpegQuality, kStored);
    }
    gRefuseWritableOpens = false;
    Disarm();
  }
}

TEST_F(StoreFaultsTest, ACreationThatFailsAnywhereLeavesNothingOrAWholeMachine) {
  ForEachFaultPoint("the creation", [&](const FaultCase& c, long k, bool& fired) {
    const std::string file = NewFile(k);
    std::string error;
    Arm(c.kind, c.error, c.persistent, k);
    const bool opened = MachineStore::Open(file, &error) != nullptr;
    fired = Disarm();
    if (!opened) {
      // Nothing but, at most, the file itself, whole.
      for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_EQ(entry.path().string().rfind(file, 0), 0u) << entry.path();
        EXPECT_EQ(entry.path().string().find(".new-"), std::string::npos) << entry.path();
      }
    }
    if (fs::exists(file)) {
      EXPECT_EQ(IntegrityOf(file), "ok");
    }
    auto store = MachineStore::Open(file, &error);
    ASSERT_NE(store, nullptr) << error;
    std::vector<std::string> printers;
    store->Read([&](const Machine& m) { printers = m.Printers(); }, nullptr);
    EXPECT_EQ(printers, std::vector<std::string>{kPrinter});
  });
}

TEST_F(StoreFaultsTest, APaperAddedAsTheCommitFailsIsRefusedAndNotKept) {
  ForEachFaultPoint("the add", [&](const FaultCase& c, long k, bool& fired) {
    const std::string file = NewFile(k);
    std::string error;
    int id = -2;
    {
      auto store = MachineStore::Open(file, &error);
      ASSERT_NE(store, nullptr) << error;
      ScopedInstall install(MachineStoreAccess::MachineOf(*store));
      CPrinterSettings(kPrinter).SetJPEGQuality(40);
      Arm(c.kind, c.error, c.persistent, k);
      id = CPrinterSettings(kPrinter).AddCustomPaper("Label", 10, 15, 2);
      fired = Disarm();
    }
    auto reopened = MachineStore::Open(file, &error);
    ASSERT_NE(reopened, nullptr) << error;
    int kept = -2;
    {
      ScopedInstall install(MachineStoreAccess::MachineOf(*reopened));
      kept = CPrinterSettings(kPrinter).QueryCustomPaper("Label");
    }
    if (id != -1) {
      EXPECT_EQ(kept, id) << "said added, and the machine kept nothing";
    } else if (c.kind != Kind::Sync) {
      EXPECT_EQ(kept, -1) << "said refused, and the machine kept the paper";
    }
  });
}

// ---- Durable syncs -------------------------------------------------------------

struct SyncCase {
  const char* what;
  std::function<void()> change;
  int syncs;
};

TEST_F(StoreFaultsTest, AChangeMakesOneDurableSyncAndAReadNone) {
  // In this order, on a machine that has made its first commit.
  const SyncCase cases[] = {
      {"a getter", [] { CPrinterSettings(kPrinter).GetJPEGQuality(); }, 0},
      {"a setter", [] { CPrinterSettings(kPrinter).SetJPEGQuality(55); }, 1},
      {"adding a paper", [] { CPrinterSettings(kPrinter).AddCustomPaper("Label", 10, 15, 2); }, 1},
      // The paper's key is in the 64-bit view alone: reading the catalogue
      // records the custom size (width and height, on the machine's key).
      {"a paper query that records the custom size",
       [] { CPrinterSettings(kPrinter).QueryCustomPaper("Label"); }, 1},
      // The header's five values are one record.
      {"a page header", [] { CPrinterSettings(kPrinter).SetPageHeader("Head", 10, "Arial", 5, 7); },
       1},
      {"a page footer through the C interface",
       [] {
         ps_printer* printer = nullptr;
         ASSERT_EQ(ps_open(kPrinter, &printer), PS_OK);
         ps_page_band band{};
         std::strcpy(band.content, "Foot");
         band.font_size = 9;
         EXPECT_EQ(ps_set_page_band(printer, PS_BAND_FOOTER, &band), PS_OK);
         ps_close(printer);
       },
       1},
      // What a command setting one DEVMODE value and three registry-kept ones
      // makes: the DEVMODE's commit, then one for the registry's values.
      {"one DEVMODE value, then three registry-kept values",
       [] {
         ps_printer* printer = nullptr;
         ASSERT_EQ(ps_open(kPrinter, &printer), PS_OK);
         EXPECT_EQ(ps_set_int(printer, "jpeg-quality", 66), PS_OK);
         const ps_setting_value values[] = {{"header-text", "Top", 0},
                                            {"footer-font-size", nullptr, 8},
                                            {"force-excel-page", nullptr, 1}};
         EXPECT_EQ(ps_set_registry_values(printer, values, std::size(values)), PS_OK);
         ps_close(printer);
       },
       2},
  };
  std::string error;
  auto store = MachineStore::Open(NewFile(0), &error);
  ASSERT_NE(store, nullptr) << error;
  ScopedInstall install(MachineStoreAccess::MachineOf(*store));
  CPrinterSettings(kPrinter).SetJPEGQuality(50);
  for (const SyncCase& c : cases) {
    SCOPED_TRACE(c.what);
    gSyncs = 0;
    c.change();
    EXPECT_EQ(gSyncs, c.syncs);
  }
}

}  // namespace
}  // namespace ps::sim

int main(int argc, char** argv) {
  ps::sim::InstallFaultAllocator();
  sqlite3_initialize();
  ps::sim::InstallFaultVfs();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
