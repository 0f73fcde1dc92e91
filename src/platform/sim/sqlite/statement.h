// A prepared SQLite statement, finalized on every path, and the two calls
// around it that the store makes most.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace ps::sim {

using Bytes = std::vector<std::uint8_t>;

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) s_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return s_ != nullptr; }
  // A value that could not be bound (no memory for its copy) fails the
  // statement's next step: it never runs with NULL in its place.
  Statement& Int(int i, std::int64_t v) {
    return Bound(s_ != nullptr ? sqlite3_bind_int64(s_, i, v) : 0);
  }
  Statement& Blob(int i, const Bytes& b) {
    // A zero-length blob is still a blob, not NULL.
    return Bound(s_ != nullptr
                     ? sqlite3_bind_blob(s_, i, b.empty() ? "" : static_cast<const void*>(b.data()),
                                         static_cast<int>(b.size()), SQLITE_TRANSIENT)
                     : 0);
  }
  Statement& Text(int i, const char* text) {
    return Bound(s_ != nullptr ? sqlite3_bind_text(s_, i, text, -1, SQLITE_TRANSIENT) : 0);
  }
  Statement& Null(int i) { return Bound(s_ != nullptr ? sqlite3_bind_null(s_, i) : 0); }
  // SQLITE_ROW, SQLITE_DONE or an error. A column that could not be read
  // fails the next step too.
  int Step() {
    if (s_ == nullptr) return sqlite3_errcode(db_);
    if (failure_ != SQLITE_OK) {
      sqlite3_reset(s_);
      return failure_;
    }
    return sqlite3_step(s_);
  }
  // Runs a statement that returns no rows.
  bool Run() {
    const int rc = Step();
    if (s_ != nullptr) sqlite3_reset(s_);
    return rc == SQLITE_DONE;
  }
  std::int64_t ColumnInt(int i) { return sqlite3_column_int64(s_, i); }
  bool IsNull(int i) { return sqlite3_column_type(s_, i) == SQLITE_NULL; }
  Bytes ColumnBlob(int i) {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(s_, i));
    const int size = sqlite3_column_bytes(s_, i);
    // NULL for a value that is there: SQLite had no memory to hand it out.
    if (data == nullptr && sqlite3_errcode(db_) == SQLITE_NOMEM) failure_ = SQLITE_NOMEM;
    return data == nullptr || size <= 0 ? Bytes{} : Bytes(data, data + size);
  }

 private:
  Statement& Bound(int rc) {
    if (rc != SQLITE_OK && failure_ == SQLITE_OK) failure_ = rc;
    return *this;
  }

  sqlite3* db_;
  sqlite3_stmt* s_ = nullptr;
  int failure_ = SQLITE_OK;
};

inline bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// SQLite's reason for the last failure on db.
inline std::string Why(sqlite3* db) { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }

}  // namespace ps::sim
