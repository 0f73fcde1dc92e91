// The machine kept in an SQLite file: brought up to date before each call
// through its interfaces, and what a call changed saved as one transaction.
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include <sys/stat.h>

#include "platform/sim/machine_hooks.h"
#include "platform/sim/machine_impl.h"
#include "platform/sim/persistent_store.h"
#include "platform/sim/sqlite/existing_wal_vfs.h"
#include "platform/sim/sqlite/machine_file.h"
#include "platform/sim/sqlite/machine_rows.h"
#include "platform/sim/sqlite/statement.h"
#include "platform/sim/store_access.h"

namespace ps::sim {
namespace {

constexpr int kBusyTimeoutMs = 10000;

// How a machine file is opened: for writing, for reading only, or, for
// reading, as a file that no one changes.
enum class Opening { ReadWrite, ReadOnly, FileAlone };

// Whether the file's WAL is missing or empty.
bool WalIsEmpty(const std::string& file) {
  struct stat st {};
  return stat((file + "-wal").c_str(), &st) != 0 ? errno == ENOENT : st.st_size == 0;
}

std::string ImmutableUri(const std::string& file) {
  std::string uri = "file:";
  for (const char c : file) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789abcdef";
      uri += '%';
      uri += kHex[static_cast<unsigned char>(c) >> 4];
      uri += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

// A commit is one sync of the WAL. The log stays bounded: within a process
// it is written back into the file at kCheckpointPages and then starts
// again from its beginning, cut to kLogBytesKept; the last connection to
// close writes it back and empties it, so that the file alone holds the
// whole machine once no process has it open. The emptied WAL file stays,
// so that the next run opens it without creating it (ExistingWalVfs).
// Freed space in the file is zeroed, so that a replaced value (a password)
// leaves no copy behind.
constexpr int kCheckpointPages = 256;
constexpr int kLogBytesKept = 1 << 20;

bool KeepTheLogBounded(sqlite3* db) {
  int keep = 1;
  return sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &keep) == SQLITE_OK &&
         sqlite3_wal_autocheckpoint(db, kCheckpointPages) == SQLITE_OK &&
         Exec(db, ("PRAGMA journal_size_limit=" + std::to_string(kLogBytesKept)).c_str()) &&
         Exec(db, "PRAGMA secure_delete=ON");
}

}  // namespace

bool MachinesAreKept() { return true; }

struct MachineStore::Impl final : MachineHooks {
  std::string file;
  sqlite3* db = nullptr;
  Machine machine;
  // The machine as the file held it at the last load or save.
  MachineState saved;
  std::int64_t dataVersion = -1;
  std::int64_t lastSeq = 0;
  std::string lastFailure;
  // Opened for reading only; because opening for writing met a full disk.
  bool readOnly = false;
  bool fullAtOpen = false;
  // The open span: how deep, and whether a change in it failed (the span's
  // transaction is then rolled back, and the span keeps nothing).
  int spanDepth = 0;
  bool spanBroken = false;
  // How deep the open span of reads is.
  int readDepth = 0;

  Impl() { inner().hooks = this; }
  ~Impl() override {
    inner().hooks = nullptr;
    if (db != nullptr) sqlite3_close(db);
  }

  Machine::Impl& inner() { return MachineStoreAccess::Inner(machine); }
  std::recursive_mutex& mutex() { return inner().mutex; }

  void Fail(const std::string& what) { lastFailure = what + " (" + Why(db) + ")"; }

  // A write that failed, said as what the user can do something about.
  void FailWrite() {
    const int code = sqlite3_extended_errcode(db) & 0xFF;
    const int system = sqlite3_system_errno(db);
    if (code == SQLITE_FULL || system == ENOSPC || system == EDQUOT || (readOnly && fullAtOpen))
      lastFailure = "cannot be written: the disk is full (" + Why(db) + ")";
    else if (code == SQLITE_READONLY || readOnly)
      lastFailure = "cannot be written: the machine is read-only (" + Why(db) + ")";
    else
      Fail("cannot be written");
  }

  bool DiskFull() const {
    const int system = db != nullptr ? sqlite3_system_errno(db) : 0;
    return (db != nullptr && (sqlite3_extended_errcode(db) & 0xFF) == SQLITE_FULL) ||
           system == ENOSPC || system == EDQUOT;
  }

  std::int64_t DataVersion() {
    Statement q(db, "PRAGMA data_version");
    return q.Step() == SQLITE_ROW ? q.ColumnInt(0) : -1;
  }

  // Loads the file's machine when another connection committed since the
  // last load; inside a transaction when one is open.
  bool Refresh() {
    const std::int64_t version = DataVersion();
    if (version < 0) {
      Fail("cannot be read");
      return false;
    }
    if (version == dataVersion) return true;
    return Reload(version);
  }

  bool Reload(std::int64_t version) {
    const bool own = sqlite3_get_autocommit(db) != 0;
    if (own && !Exec(db, "BEGIN")) {
      Fail("cannot be read");
      return false;
    }
    // The version is read first: a commit between it and the load only
    // makes the next refresh load again.
    if (version < 0) version = DataVersion();
    MachineState loaded;
    std::string error;
    const bool ok = Load(db, &loaded, &lastSeq, &error);
    if (own) Exec(db, "COMMIT");
    if (!ok) {
      lastFailure = error;
      return false;
    }
    // Handles refer to keys and printers by id, which the file keeps.
    inner().state = loaded;
    saved = std::move(loaded);
    dataVersion = version;
    return true;
  }

  // Opens the file with flags (never creating it: a file that went away is
  // not made anew half-way) and reads the machine.
  bool Open(Opening opening, std::string* error) {
    const int flags = opening == Opening::ReadWrite  ? SQLITE_OPEN_READWRITE
                      : opening == Opening::ReadOnly ? SQLITE_OPEN_READONLY
                                                     : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    const std::string name = opening == Opening::FileAlone ? ImmutableUri(file) : file;
    if (sqlite3_open_v2(name.c_str(), &db, flags, ExistingWalVfs()) != SQLITE_OK) {
      *error = "cannot be opened (" + Why(db) + ")";
      return false;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    if (sqlite3_db_readonly(db, "main") == 0 && !KeepTheLogBounded(db)) {
      *error = "cannot be opened (" + Why(db) + ")";
      return false;
    }
    if (!CheckMachineFile(db, error)) return false;
    if (!Reload(-1)) {
      *error = lastFailure;
      return false;
    }
    return true;
  }

  // Whether the last failure is one that opening for reading only avoids.
  bool NeedsWrite() const {
    if (db == nullptr) return true;
    switch (sqlite3_extended_errcode(db) & 0xFF) {
      case SQLITE_READONLY:
      case SQLITE_CANTOPEN:
      case SQLITE_IOERR:
      case SQLITE_FULL:
      case SQLITE_PERM:
        return true;
      default:
        return false;
    }
  }

  // ---- MachineHooks: every call through the machine's interfaces ----

  // On failure the machine stays as last read. Inside a span the machine is
  // the newest already: no other writer can commit. Inside a span of reads
  // it is as it was at the span's start.
  void BeforeRead() override {
    if (spanDepth == 0 && readDepth == 0) Refresh();
  }

  // A change is made under the file's write lock, on the newest machine.
  bool BeginChange() override {
    if (spanDepth > 0) return !spanBroken;
    if (!Exec(db, "BEGIN IMMEDIATE")) {
      FailWrite();
      return false;
    }
    if (!Refresh()) {
      Exec(db, "ROLLBACK");
      return false;
    }
    return true;
  }

  // Saves what the change did, and commits it unless a span is open; on
  // failure the machine is as the file has it.
  bool EndChange() override {
    if (spanDepth > 0 && spanBroken) return false;
    auto& state = inner().state;
    if (!SaveChanges(db, saved, state, &lastSeq) || (spanDepth == 0 && !Exec(db, "COMMIT"))) {
      FailWrite();
      Abandon();
      return false;
    }
    if (state.broadcasts.size() > kKeptBroadcasts) {
      state.broadcasts.erase(state.broadcasts.begin(),
                             state.broadcasts.end() - static_cast<std::ptrdiff_t>(kKeptBroadcasts));
    }
    saved = state;
    return true;
  }

  // The span holds the machine's lock, so that another thread's calls wait
  // for it rather than join its transaction.
  bool BeginSpan() override {
    mutex().lock();
    if (spanDepth > 0 && spanBroken) {
      mutex().unlock();
      return false;
    }
    if (spanDepth == 0 && !BeginChange()) {
      mutex().unlock();
      return false;
    }
    ++spanDepth;
    return true;
  }

  bool EndSpan() override {
    bool kept = !spanBroken;
    if (--spanDepth == 0) {
      if (kept && !Exec(db, "COMMIT")) {
        FailWrite();
        Abandon();
        kept = false;
      }
      spanBroken = false;
    }
    mutex().unlock();
    return kept;
  }

  // The span of reads holds the machine's lock too, so that another
  // thread's reads do not take the span's state for the newest.
  void BeginReadSpan() override {
    mutex().lock();
    if (readDepth++ == 0 && spanDepth == 0) Refresh();
  }

  void EndReadSpan() override {
    --readDepth;
    mutex().unlock();
  }

  // Rolls the open transaction back; the machine is then as the file has it.
  void Abandon() {
    Exec(db, "ROLLBACK");
    if (spanDepth > 0) spanBroken = true;
    Reload(-1);
  }
};

Machine& MachineStoreAccess::MachineOf(MachineStore& store) { return store.impl_->machine; }

MachineStore::MachineStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MachineStore::~MachineStore() = default;

std::unique_ptr<MachineStore> MachineStore::Open(const std::string& file, std::string* error) {
  std::string why;
  auto fail = [&](const std::string& reason) {
    if (error != nullptr) *error = file + " " + reason;
    return std::unique_ptr<MachineStore>();
  };
  if (file.empty()) return fail("is no file name");
  RemoveStaleCreations(file);
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) {
    if (errno != ENOENT) return fail("cannot be read (" + std::string(std::strerror(errno)) + ")");
    if (!CreateMachineFile(file, &why)) return fail(why);
  } else if (!S_ISREG(st.st_mode)) {
    return fail("is not a file");
  }

  // A machine that cannot be written can still be read: when opening it for
  // writing fails, or reading it that way needs a write that fails (SQLite's
  // companion files on a full disk or in a folder the user cannot write),
  // it is opened for reading only, and every write then fails saying so.
  // Without its shared-memory file, which only a write can make, SQLite
  // cannot read a WAL file at all; when the WAL holds nothing, the file alone
  // is the whole machine and is read as it is (immutable: SQLite then takes
  // no locks; the tool's reads are short).
  std::string first;
  bool full = false;
  for (const Opening opening : {Opening::ReadWrite, Opening::ReadOnly, Opening::FileAlone}) {
    if (opening == Opening::FileAlone && !WalIsEmpty(file)) break;
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    impl->readOnly = opening != Opening::ReadWrite;
    impl->fullAtOpen = full;
    if (impl->Open(opening, &why))
      return std::unique_ptr<MachineStore>(new MachineStore(std::move(impl)));
    if (first.empty()) {
      first = why;
      full = impl->DiskFull();
    }
    if (!impl->NeedsWrite()) break;
  }
  return fail(first);
}

const std::string& MachineStore::File() const { return impl_->file; }
platform::Registry& MachineStore::Registry() { return impl_->machine.Registry(); }
platform::Spooler& MachineStore::Spooler() { return impl_->machine.Spooler(); }
platform::Broadcast& MachineStore::Broadcast() { return impl_->machine.Broadcast(); }
platform::CodePages& MachineStore::CodePages() { return impl_->machine.CodePages(); }

bool MachineStore::Update(const std::function<void(Machine&)>& change, std::string* error) {
  ChangeCall call(impl_->inner());
  bool ok = call.Begun();
  if (ok) {
    change(impl_->machine);
    ok = call.Save();
  }
  if (!ok && error != nullptr) *error = impl_->file + " " + impl_->lastFailure;
  return ok;
}

bool MachineStore::Read(const std::function<void(const Machine&)>& read, std::string* error) {
  std::lock_guard lock(impl_->mutex());
  const bool fresh = impl_->Refresh();
  if (!fresh && error != nullptr) *error = impl_->file + " " + impl_->lastFailure;
  read(impl_->machine);
  return fresh;
}

std::string MachineStore::LastFailure() const {
  return impl_->lastFailure.empty() ? std::string() : impl_->file + " " + impl_->lastFailure;
}

}  // namespace ps::sim
