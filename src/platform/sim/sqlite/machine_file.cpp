// Creating a machine file whole, and checking an existing one.
#include "platform/sim/sqlite/machine_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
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

void RemoveDatabase(const std::string& file) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) unlink((file + suffix).c_str());
}

}  // namespace

bool CreateMachineFile(const std::string& file, std::string* error) {
  if (!MakeParents(file, error)) return false;
  std::string temporary = file + ".new-XXXXXX";
  const int fd = mkstemp(temporary.data());  // mode 0600
  if (fd < 0) {
    *error = "cannot be created (" + std::string(std::strerror(errno)) + ")";
    return false;
  }
  close(fd);

  Machine fresh;
  FurnishNewMachine(fresh);

  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(temporary.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  std::int64_t seq = 0;
  ok = ok && Exec(db, "PRAGMA journal_mode=WAL") && Exec(db, "BEGIN IMMEDIATE") &&
       Exec(db, kSchema) &&
       Exec(db, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str()) &&
       Exec(db, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str()) &&
       SaveChanges(db, MachineState{}, MachineStoreAccess::Inner(fresh).state, &seq) &&
       Exec(db, "COMMIT");
  if (!ok) *error = "cannot be created (" + Why(db) + ")";
  if (sqlite3_close(db) != SQLITE_OK) ok = false;
  if (ok && link(temporary.c_str(), file.c_str()) != 0 && errno != EEXIST) {
    *error = "cannot be created (" + std::string(std::strerror(errno)) + ")";
    ok = false;
  }
  RemoveDatabase(temporary);
  return ok;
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
