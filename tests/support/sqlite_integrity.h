// SQLite's own integrity check of a machine file, for the programs that
// check a file the library or the tool wrote.
#pragma once

#include <sqlite3.h>

#include <string>

namespace ps::test {

// Whether a verdict that cannot be reached says SQLite's error message too.
enum class IntegrityDetail { VerdictOnly, WithSqliteError };

// "ok", or what SQLite's integrity check found. `vfs` names the file system
// SQLite opens the file through (nullptr: its default).
inline std::string IntegrityOf(const std::string& file, const char* vfs, IntegrityDetail detail) {
  sqlite3* db = nullptr;
  std::string verdict = "cannot be opened";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, vfs) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    verdict = "cannot be checked";
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
      verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    } else if (detail == IntegrityDetail::WithSqliteError) {
      verdict += std::string(" (") + sqlite3_errmsg(db) + ")";
    }
    sqlite3_finalize(check);
  }
  sqlite3_close(db);
  return verdict;
}

}  // namespace ps::test
