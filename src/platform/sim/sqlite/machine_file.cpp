// Creating a machine file whole, and checking an existing one.
#include "platform/sim/sqlite/machine_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <algorithm>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sim/machine_impl.h"
#include "platform/sim/sqlite/machine_rows.h"
#include "platform/sim/sqlite/statement.h"
#include "platform/sim/store_access.h"

namespace ps::sim {
namespace {

// Creates the directories above file that are missing, owner only.
bool MakeParents(const std::string& file, std::string* error) {
  for (std::size_t slash = file.find('/', 1); slash != std::string::npos;
       slash = file.find('/', slash + 1)) {
    const std::string dir = file.substr(0, slash);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = "cannot be created (" + dir + ": " + std::strerror(errno) + ")";
      return false;
    }
  }
  return true;
}

constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};
// What a new machine's temporary file is named: the file's name, this, and
// six characters of mkstemp's.
constexpr const char* kNewInfix = ".new-";
constexpr std::size_t kUniqueLength = 6;

// Removes a temporary database: the file first, so that a companion left
// alone is always one whose file is gone.
void RemoveDatabase(const std::string& file) {
  unlink(file.c_str());
  for (const char* suffix : kCompanions) unlink((file + suffix).c_str());
}

std::string CannotCreate(const std::string& why) { return "cannot be created (" + why + ")"; }
std::string CannotCreate(int error) { return CannotCreate(std::strerror(error)); }

// Makes the names the directory of file holds durable (a new link).
bool SyncDirectoryOf(const std::string& file) {
  const int fd = open(DirectoryOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// A temporary file of our own, locked while we make the machine in it, so
// that another run's clean-up (RemoveStaleCreations) leaves it alone.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& file) : path_(file + kNewInfix + "XXXXXX") {
    // mkstemp makes it owner-only; a clean-up may remove it between its
    // making and the lock, so the lock is taken on a name that still is ours.
    for (int attempt = 0; attempt < 8; ++attempt) {
      path_ = file + kNewInfix + "XXXXXX";
      fd_ = mkstemp(path_.data());
      if (fd_ < 0) {
        error_ = errno;
        return;
      }
      struct stat held {
      }, named{};
      if (flock(fd_, LOCK_EX) == 0 && fstat(fd_, &held) == 0 && stat(path_.c_str(), &named) == 0 &&
          held.st_ino == named.st_ino && held.st_dev == named.st_dev)
        return;
      close(fd_);
      fd_ = -1;
    }
    error_ = EAGAIN;
  }
  ~TemporaryFile() {
    if (fd_ >= 0) {
      RemoveDatabase(path_);
      close(fd_);  // releases the lock
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  int error() const { return error_; }
  const std::string& path() const { return path_; }
  // Syncs what SQLite wrote to the file through its own descriptor.
  bool Sync() const { return fsync(fd_) == 0; }

 private:
  std::string path_;
  int fd_ = -1;
  int error_ = 0;
};

// Writes the new machine into an SQLite file, every step checked. The file
// is written in rollback-journal mode, each commit synced into the file
// itself, and turned to WAL mode only at the end, so that nothing of the
// machine lives in a WAL that closing could fail to write back.
bool WriteNewMachine(const std::string& path, std::string* error) {
  Machine fresh;
  FurnishNewMachine(fresh);
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  std::int64_t seq = 0;
  ok = ok && Exec(db, "PRAGMA journal_mode=DELETE") && Exec(db, "PRAGMA synchronous=FULL") &&
       Exec(db, "BEGIN IMMEDIATE") && Exec(db, kSchema) &&
       Exec(db, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str()) &&
       Exec(db, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str()) &&
       SaveChanges(db, MachineState{}, MachineStoreAccess::Inner(fresh).state, &seq) &&
       Exec(db, "COMMIT");
  if (ok) {
    Statement wal(db, "PRAGMA journal_mode=WAL");
    const Bytes mode = wal.Step() == SQLITE_ROW ? wal.ColumnBlob(0) : Bytes{};
    ok = std::string(mode.begin(), mode.end()) == "wal";
  }
  if (!ok) *error = CannotCreate(Why(db));
  if (sqlite3_close(db) != SQLITE_OK && ok) {
    *error = CannotCreate("closing failed");
    ok = false;
  }
  return ok;
}

}  // namespace

bool CreateMachineFile(const std::string& file, std::string* error) {
  if (!MakeParents(file, error)) return false;
  TemporaryFile temporary(file);
  if (!temporary.ok()) {
    *error = CannotCreate(temporary.error());
    return false;
  }
  if (!WriteNewMachine(temporary.path(), error)) return false;
  // Linked into place only once every write and sync succeeded; when
  // another process got there first, its machine is used.
  if (!temporary.Sync()) {
    *error = CannotCreate(errno);
    return false;
  }
  if (link(temporary.path().c_str(), file.c_str()) != 0 && errno != EEXIST) {
    *error = CannotCreate(errno);
    return false;
  }
  SyncDirectoryOf(file);
  return true;
}

std::string DirectoryOf(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

void RemoveStaleCreations(const std::string& file) {
  const std::string dir = DirectoryOf(file);
  const std::size_t slash = file.rfind('/');
  const std::string prefix =
      (slash == std::string::npos ? file : file.substr(slash + 1)) + kNewInfix;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  std::vector<std::string> stems;
  while (const dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() < prefix.size() + kUniqueLength)
      continue;
    const std::string stem = name.substr(0, prefix.size() + kUniqueLength);
    const std::string rest = name.substr(stem.size());
    bool known = rest.empty();
    for (const char* suffix : kCompanions) known = known || rest == suffix;
    if (known && std::find(stems.begin(), stems.end(), stem) == stems.end()) stems.push_back(stem);
  }
  closedir(d);
  for (const std::string& stem : stems) {
    const std::string path = dir + "/" + stem;
    // A creation still running holds its file's lock; a killed one does not.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      continue;
    }
    RemoveDatabase(path);
    if (fd >= 0) close(fd);
  }
}

bool CheckMachineFile(sqlite3* db, std::string* error) {
  Statement id(db, "PRAGMA application_id");
  const int rc = id.Step();
  if (rc == SQLITE_NOTADB) {
    *error = "is not a machine database (not an SQLite file)";
    return false;
  }
  if (rc == SQLITE_CORRUPT) {
    *error = "is corrupt (" + Why(db) + ")";
    return false;
  }
  if (rc != SQLITE_ROW) {
    *error = "cannot be read (" + Why(db) + ")";
    return false;
  }
  if (id.ColumnInt(0) != kApplicationId) {
    *error = "is not a printer-settings machine (another program's database, or empty)";
    return false;
  }
  Statement version(db, "PRAGMA user_version");
  if (version.Step() != SQLITE_ROW || version.ColumnInt(0) != kSchemaVersion) {
    *error = "is a machine of another version";
    return false;
  }
  Statement check(db, "PRAGMA quick_check");
  const int checked = check.Step();
  const Bytes verdict = checked == SQLITE_ROW ? check.ColumnBlob(0) : Bytes{};
  if (checked != SQLITE_ROW || std::string(verdict.begin(), verdict.end()) != "ok") {
    *error = "is corrupt (" +
             (checked == SQLITE_ROW ? std::string(verdict.begin(), verdict.end()) : Why(db)) + ")";
    return false;
  }
  return true;
}

}  // namespace ps::sim
