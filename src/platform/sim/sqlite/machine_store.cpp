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
#include "platform/sim/sqlite/machine_file.h"
#include "platform/sim/sqlite/machine_rows.h"
#include "platform/sim/sqlite/statement.h"
#include "platform/sim/store_access.h"

namespace ps::sim {
namespace {

constexpr int kBusyTimeoutMs = 10000;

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

  Impl() { inner().hooks = this; }
  ~Impl() override {
    inner().hooks = nullptr;
    if (db != nullptr) sqlite3_close(db);
  }

  Machine::Impl& inner() { return MachineStoreAccess::Inner(machine); }
  std::recursive_mutex& mutex() { return inner().mutex; }

  void Fail(const std::string& what) { lastFailure = what + " (" + Why(db) + ")"; }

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

  // ---- MachineHooks: every call through the machine's interfaces ----

  void BeforeRead() override { Refresh(); }  // on failure the machine stays as last read

  // A change is made under the file's write lock, on the newest machine.
  bool BeginChange() override {
    if (!Exec(db, "BEGIN IMMEDIATE")) {
      Fail("cannot be written");
      return false;
    }
    if (!Refresh()) {
      Exec(db, "ROLLBACK");
      return false;
    }
    return true;
  }

  // Saves what the change did; on failure the machine is as the file has it.
  bool EndChange() override {
    auto& state = inner().state;
    if (!SaveChanges(db, saved, state, &lastSeq) || !Exec(db, "COMMIT")) {
      Fail("cannot be written");
      Exec(db, "ROLLBACK");
      Reload(-1);
      return false;
    }
    if (state.broadcasts.size() > kKeptBroadcasts) {
      state.broadcasts.erase(state.broadcasts.begin(),
                             state.broadcasts.end() - static_cast<std::ptrdiff_t>(kKeptBroadcasts));
    }
    saved = state;
    return true;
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
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) {
    if (errno != ENOENT) return fail("cannot be read (" + std::string(std::strerror(errno)) + ")");
    if (!CreateMachineFile(file, &why)) return fail(why);
  } else if (!S_ISREG(st.st_mode)) {
    return fail("is not a file");
  }

  auto impl = std::make_unique<Impl>();
  impl->file = file;
  // Never created here: a file that went away is not made anew half-way.
  if (sqlite3_open_v2(file.c_str(), &impl->db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    return fail("cannot be opened (" + Why(impl->db) + ")");
  }
  sqlite3_busy_timeout(impl->db, kBusyTimeoutMs);
  if (!CheckMachineFile(impl->db, &why)) return fail(why);
  if (!impl->Reload(-1)) return fail(impl->lastFailure);
  return std::unique_ptr<MachineStore>(new MachineStore(std::move(impl)));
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
