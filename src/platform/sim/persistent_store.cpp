// The stand-in machine kept in an SQLite file.
#include "platform/sim/persistent_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/le_bytes.h"
#include "platform/sim/case_fold.h"
#include "platform/sim/machine_impl.h"

#if PS_HAVE_SQLITE
#include <sqlite3.h>
#endif

namespace ps::sim {

// Reaches inside the machine and the store (both befriend it).
struct MachineStoreAccess {
  static Machine::Impl& Inner(Machine& machine) { return *machine.impl_; }
  // Declared here and defined further down, since it reads MachineStore::Impl, which is not
  // complete yet at this point.
  static Machine& MachineOf(MachineStore& store);
};

namespace {

constexpr const char* kDeviceKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
constexpr const char* kFirstPrinter = "Virtual Printer";

// An unset variable and an empty one both give an empty string, so callers need to test only
// empty().
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

// The variable for the machine's own file wins as it stands, then the state directory, then the
// home directory. With only HOME=/home/u set, the result is
// /home/u/.local/state/printer-settings/machine.db. Nothing is created or checked here; Open and
// Create do that.
std::string DefaultMachineFile() {
  std::string file = Environment("PRINTER_SETTINGS_MACHINE");
  if (!file.empty()) return file;
  std::string state = Environment("XDG_STATE_HOME");
  // The XDG directories must be absolute; a relative one is ignored.
  if (state.empty() || state.front() != '/') {
    std::string home = Environment("HOME");
    if (home.empty()) {
      // Without HOME, the user database supplies the directory. Both the entry and its pw_dir may
      // be null, so both are tested before the string is assigned.
      if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir != nullptr ? pw->pw_dir : "";
    }
    state = home + "/.local/state";
  }
  return state + "/printer-settings/machine.db";
}

// Reads the "Device" value, whose text has the form "Virtual Printer,winspool,Ne00:", and keeps
// what stands before the first comma. The result is a name from the machine's own printer list, or
// empty when the value is missing or names none of them.
std::string DefaultPrinterOf(const Machine& machine) {
  const auto value = machine.ReadValue(Hive::CurrentUser, View::Default, kDeviceKey, "Device");
  if (!value) return {};
  std::u16string text;
  // The data is UTF-16, low byte first: 0x56 0x00 gives 0x0056, "V". The test on i + 1 drops an
  // odd last byte instead of reading past the end, and a zero unit ends the text even when more
  // data follows.
  for (std::size_t i = 0; i + 1 < value->bytes.size(); i += 2) {
    const auto unit = static_cast<char16_t>(value->bytes[i] | (value->bytes[i + 1] << 8));
    if (unit == 0 || unit == u',') break;
    text.push_back(unit);
  }
  const std::string name = ToUtf8(text);
  for (const auto& p : machine.Printers()) {
    // Compares without regard to case but returns the printer list's spelling, so a value written
    // as "virtual printer" still gives "Virtual Printer".
    if (EqualNoCase(FromUtf8(p), text)) return p;
  }
  return name.empty() ? name : std::string();
}

// Counterpart of DefaultPrinterOf, which cuts at the first comma: the printer name must hold no
// comma if it is to be read back whole. Whether the printer exists is not checked here.
void SetDefaultPrinterOf(Machine& machine, const std::string& printer) {
  machine.WriteString(Hive::CurrentUser, View::Default, kDeviceKey, "Device",
                      printer + ",winspool,Ne00:");
}

#if PS_HAVE_SQLITE

namespace {

// "PSMC" in the database header: a file without it is not a machine.
constexpr int kApplicationId = 0x50534D43;
// Create writes it to user_version and Check accepts no other number. There is no conversion
// between versions, so a change to kSchema that old files do not fit needs a new number here.
constexpr int kSchemaVersion = 1;
// How long a connection opened by MachineStore::Open waits for a lock held by another one, 10
// seconds, before SQLite reports the file as busy and the call fails.
constexpr int kBusyTimeoutMs = 10000;
// Broadcasts kept in the file, the most recent ones.
constexpr std::size_t kKeptBroadcasts = 1000;
// What a failed save returns to the library's callers.
constexpr long kErrorRegistryIoFailed = 1016;
constexpr std::uint32_t kErrorWriteFault = 29;

// Names are blobs of little-endian UTF-16, so they come back unit for unit. A key's children are
// not stored: Load rebuilds them from parent. position keeps the order of a key's values, seq that
// of the broadcasts. user_devmode alone may be NULL, which means the user has no DEVMODE, unlike
// an empty blob.
constexpr const char* kSchema = R"sql(
CREATE TABLE meta(name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name BLOB NOT NULL,
                  denied INTEGER NOT NULL, denied_below INTEGER NOT NULL);
CREATE TABLE key_values(key INTEGER NOT NULL, position INTEGER NOT NULL, name BLOB NOT NULL,
                        type INTEGER NOT NULL, data BLOB NOT NULL,
                        PRIMARY KEY(key, position)) WITHOUT ROWID;
CREATE TABLE printers(id INTEGER PRIMARY KEY, name BLOB NOT NULL, extra_size INTEGER NOT NULL,
                      record_offset INTEGER NOT NULL, private_record INTEGER NOT NULL,
                      refuse_merge INTEGER NOT NULL, fail_set_printer INTEGER NOT NULL,
                      refuse_open INTEGER NOT NULL, driver_default BLOB NOT NULL,
                      user_devmode BLOB);
CREATE TABLE broadcasts(seq INTEGER PRIMARY KEY, window INTEGER NOT NULL,
                        message INTEGER NOT NULL, wparam INTEGER NOT NULL, text BLOB NOT NULL,
                        flags INTEGER NOT NULL, timeout INTEGER NOT NULL);
)sql";

using Bytes = std::vector<std::uint8_t>;

// One prepared statement, finalized on every path.
class Statement {
 public:
  // A failed prepare leaves s_ null. The binders then do nothing and Step returns the connection's
  // error code, so a chain of binds ending in Run needs one check, at its end.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) s_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return s_ != nullptr; }
  // Parameters are counted from 1, while the Column functions count from 0, as SQLite does. The
  // binders return the statement so that they can be chained up to Run.
  Statement& Int(int i, std::int64_t v) {
    if (s_ != nullptr) sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  Statement& Blob(int i, const Bytes& b) {
    // A zero-length blob is still a blob, not NULL.
    if (s_ != nullptr)
      sqlite3_bind_blob(s_, i, b.empty() ? "" : static_cast<const void*>(b.data()),
                        static_cast<int>(b.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Text(int i, const char* text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the bind. Blob relies on the same:
    // SaveChanges passes it temporaries that are gone before the statement runs.
    if (s_ != nullptr) sqlite3_bind_text(s_, i, text, -1, SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Null(int i) {
    if (s_ != nullptr) sqlite3_bind_null(s_, i);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step() { return s_ == nullptr ? sqlite3_errcode(db_) : sqlite3_step(s_); }
  // Runs a statement that returns no rows.
  bool Run() {
    const int rc = Step();
    // Readies the statement for the next round of a loop. The result was taken before this, so the
    // reset cannot hide a failed step. Bound values survive a reset, and callers that loop bind
    // every parameter again.
    if (s_ != nullptr) sqlite3_reset(s_);
    return rc == SQLITE_DONE;
  }
  // The Column functions are valid only after Step returned SQLITE_ROW; they do not test s_.
  std::int64_t ColumnInt(int i) { return sqlite3_column_int64(s_, i); }
  bool IsNull(int i) { return sqlite3_column_type(s_, i) == SQLITE_NULL; }
  Bytes ColumnBlob(int i) {
    // SQLite owns this memory and may release it at the next step, hence the copy. It returns a
    // null pointer for a zero-length blob, so null gives an empty vector; where NULL means
    // something else, ask IsNull first. Text columns can be read this way too, as their bytes.
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(s_, i));
    const int size = sqlite3_column_bytes(s_, i);
    return data == nullptr || size <= 0 ? Bytes{} : Bytes(data, data + size);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* s_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The message belongs to the latest call on the connection. Take it before a ROLLBACK or a close,
// which would replace it. A null db means that SQLite could not even allocate the connection.
std::string Why(sqlite3* db) { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }

// ---- Loading ----------------------------------------------------------------

bool SameValues(const std::vector<ValueRecord>& a, const std::vector<ValueRecord>& b) {
  // Order counts: the same values in another order are a difference, because their positions are
  // stored.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].data != b[i].data) return false;
  }
  return true;
}

bool SameBroadcast(const BroadcastMessage& a, const BroadcastMessage& b) {
  return a.window == b.window && a.message == b.message && a.wParam == b.wParam &&
         a.text == b.text && a.flags == b.flags && a.timeoutMs == b.timeoutMs;
}

// The ids are not compared, since SaveChanges has already paired the two records by id. An absent
// userDevMode differs from an empty one, as NULL differs from an empty blob in the file.
bool SamePrinter(const PrinterRecord& a, const PrinterRecord& b) {
  const DriverOptions& x = a.driver;
  const DriverOptions& y = b.driver;
  return a.name == b.name && x.extraSize == y.extraSize && x.recordOffset == y.recordOffset &&
         x.privateRecord == y.privateRecord && x.refuseMerge == y.refuseMerge &&
         x.failSetPrinter == y.failSetPrinter && x.refuseOpen == y.refuseOpen &&
         a.driverDefault == b.driverDefault && a.userDevMode == b.userDevMode;
}

// Reads the whole machine; a row that breaks the machine's shape makes the
// file corrupt. Runs inside a transaction so that it sees one commit.
bool Load(sqlite3* db, MachineState* out, std::int64_t* lastSeq, std::string* error) {
  // Everything is gathered in a local state and moved to out at the very end, so a load that fails
  // half-way leaves the caller's machine as it was.
  MachineState s;
  auto corrupt = [&](const std::string& what) {
    *error = "is corrupt (" + what + ")";
    return false;
  };
  auto failed = [&] {
    *error = "cannot be read (" + Why(db) + ")";
    return false;
  };

  std::map<std::string, std::int64_t> meta;
  {
    Statement q(db, "SELECT name, value FROM meta");
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
      const Bytes name = q.ColumnBlob(0);
      meta[std::string(name.begin(), name.end())] = q.ColumnInt(1);
    }
    // The loop ends on whatever is not a row. Anything but SQLITE_DONE is a read error; without
    // this test, a read cut short would pass for a smaller machine. The loops below end the same
    // way.
    if (rc != SQLITE_DONE) return failed();
  }
  // All five must be there, since a missing one would otherwise read as 0 through the map. Names
  // not listed here are ignored.
  for (const char* name :
       {"next_key", "next_printer", "single_view", "current_user", "local_machine"}) {
    if (meta.count(name) == 0) return corrupt(std::string("no ") + name);
  }
  s.registry.nextId = static_cast<std::uint64_t>(meta["next_key"]);
  s.nextPrinterId = static_cast<std::uint64_t>(meta["next_printer"]);
  s.registry.singleView = meta["single_view"] != 0;
  s.registry.currentUser = static_cast<std::uint64_t>(meta["current_user"]);
  s.registry.localMachine = static_cast<std::uint64_t>(meta["local_machine"]);

  {
    Statement q(db, "SELECT id, parent, name, denied, denied_below FROM keys");
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
      KeyRecord k;
      const std::int64_t id = q.ColumnInt(0);
      k.parent = static_cast<std::uint64_t>(q.ColumnInt(1));
      k.name = ps::LeBytesToUtf16(q.ColumnBlob(2));
      k.denied = static_cast<std::uint32_t>(q.ColumnInt(3));
      k.deniedBelow = static_cast<std::uint32_t>(q.ColumnInt(4));
      // Zero is taken: as a parent it marks a root, so no key may have it as its id.
      if (id <= 0) return corrupt("a key without an id");
      s.registry.keys.emplace(static_cast<std::uint64_t>(id), std::move(k));
    }
    if (rc != SQLITE_DONE) return failed();
  }
  {
    // Needs the keys loaded above, as a value is attached to its key by id. The ordering by
    // position restores the order in which SaveChanges saw the values.
    Statement q(db, "SELECT key, name, type, data FROM key_values ORDER BY key, position");
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
      auto it = s.registry.keys.find(static_cast<std::uint64_t>(q.ColumnInt(0)));
      if (it == s.registry.keys.end()) return corrupt("a value of no key");
      it->second.values.push_back(ValueRecord{ps::LeBytesToUtf16(q.ColumnBlob(1)),
                                              static_cast<std::uint32_t>(q.ColumnInt(2)),
                                              q.ColumnBlob(3)});
    }
    if (rc != SQLITE_DONE) return failed();
  }
  // The tree: roots without parents, every other key under one that exists,
  // children in the order the registry enumerates them.
  auto& keys = s.registry.keys;
  for (std::uint64_t root : {s.registry.currentUser, s.registry.localMachine}) {
    auto it = keys.find(root);
    if (it == keys.end() || it->second.parent != 0) return corrupt("a registry root is missing");
  }
  // The largest id in use, compared with next_key below.
  std::uint64_t maxId = 0;
  for (auto& [id, k] : keys) {
    maxId = std::max(maxId, id);
    // A key without a parent must be one of the two roots. A root needs no walk upwards and is no
    // key's child.
    if (k.parent == 0) {
      if (id != s.registry.currentUser && id != s.registry.localMachine) {
        return corrupt("a key outside the registry");
      }
      continue;
    }
    // Walks up to a root. A missing parent breaks the chain. A loop such as 5 under 6 and 6 under
    // 5 would never reach parent 0, so the walk gives up after more steps than there are keys,
    // which no real chain can need.
    std::uint64_t up = k.parent;
    for (std::size_t steps = 0; up != 0; ++steps) {
      auto parent = keys.find(up);
      if (parent == keys.end() || steps > keys.size()) return corrupt("a key outside the registry");
      up = parent->second.parent;
    }
    // The walk has just shown that the parent exists, so operator[] finds it and adds nothing to
    // the map being iterated.
    keys[k.parent].children.push_back(id);
  }
  // Sorted once all children are attached, because the order depends on the names, while the loop
  // above attached them by id.
  for (auto& [id, k] : keys) {
    std::sort(k.children.begin(), k.children.end(), [&](std::uint64_t a, std::uint64_t b) {
      return CompareNoCase(keys[a].name, keys[b].name) < 0;
    });
  }
  // The next id must lie above all those in use. With keys up to 12 and next_key 12, the next key
  // created would collide with an existing one.
  if (s.registry.nextId <= maxId) return corrupt("key ids");

  {
    Statement q(db,
                "SELECT id, name, extra_size, record_offset, private_record, refuse_merge, "
                "fail_set_printer, refuse_open, driver_default, user_devmode FROM printers "
                "ORDER BY id");
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
      PrinterRecord p;
      p.id = static_cast<std::uint64_t>(q.ColumnInt(0));
      p.name = ps::LeBytesToUtf16(q.ColumnBlob(1));
      const std::int64_t extra = q.ColumnInt(2);
      const std::int64_t offset = q.ColumnInt(3);
      // Checked while still 64 bits wide. An extra_size of 65536 would turn into 0 when narrowed
      // to 16 bits and go unnoticed.
      if (extra < 0 || extra > 0xFFFF || offset < 0) return corrupt("a printer's driver");
      p.driver.extraSize = static_cast<std::uint16_t>(extra);
      p.driver.recordOffset = static_cast<std::size_t>(offset);
      p.driver.privateRecord = q.ColumnInt(4) != 0;
      p.driver.refuseMerge = q.ColumnInt(5) != 0;
      p.driver.failSetPrinter = q.ColumnInt(6) != 0;
      p.driver.refuseOpen = q.ColumnInt(7) != 0;
      p.driverDefault = q.ColumnBlob(8);
      // NULL leaves the optional empty; a zero-length blob sets it to an empty vector.
      if (!q.IsNull(9)) p.userDevMode = q.ColumnBlob(9);
      // Ids start at 1 and stay below next_printer, so that a new printer cannot take one in use.
      // The default DEVMODE must be exactly the public part plus the driver's extra bytes: with
      // 156 public and 100 extra, 256.
      if (p.id == 0 || p.id >= s.nextPrinterId || p.name.empty() ||
          p.driverDefault.size() != platform::kDevModePublicSize + p.driver.extraSize) {
        return corrupt("a printer");
      }
      s.printers.push_back(std::move(p));
    }
    if (rc != SQLITE_DONE) return failed();
  }
  {
    // Read oldest first, so lastSeq ends as the highest number in the table. An empty table leaves
    // it 0, and the next broadcast saved gets 1.
    Statement q(db,
                "SELECT seq, window, message, wparam, text, flags, timeout FROM broadcasts "
                "ORDER BY seq");
    int rc;
    *lastSeq = 0;
    while ((rc = q.Step()) == SQLITE_ROW) {
      *lastSeq = q.ColumnInt(0);
      const Bytes text = q.ColumnBlob(4);
      s.broadcasts.push_back(BroadcastMessage{
          static_cast<std::uintptr_t>(q.ColumnInt(1)), static_cast<std::uint32_t>(q.ColumnInt(2)),
          static_cast<std::uintptr_t>(q.ColumnInt(3)), std::string(text.begin(), text.end()),
          static_cast<std::uint32_t>(q.ColumnInt(5)), static_cast<std::uint32_t>(q.ColumnInt(6))});
    }
    if (rc != SQLITE_DONE) return failed();
  }
  *out = std::move(s);
  return true;
}

// ---- Saving -----------------------------------------------------------------

// Writes what differs between two states of the machine.
bool SaveChanges(sqlite3* db, const MachineState& before, const MachineState& after,
                 std::int64_t* lastSeq) {
  // Works by comparison, so before must be what the file holds now. It returns false at the first
  // failed statement with earlier ones already carried out, so the caller must have a transaction
  // open and roll it back.
  const auto& was = before.registry.keys;
  const auto& now = after.registry.keys;
  // Keys that are gone. The schema ties no value rows to their key, so they are deleted by a
  // statement of their own; left behind, they would make the next Load report a value of no key.
  for (const auto& [id, k] : was) {
    if (now.count(id) != 0) continue;
    if (!Statement(db, "DELETE FROM keys WHERE id = ?")
             .Int(1, static_cast<std::int64_t>(id))
             .Run() ||
        !Statement(db, "DELETE FROM key_values WHERE key = ?")
             .Int(1, static_cast<std::int64_t>(id))
             .Run()) {
      return false;
    }
  }
  for (const auto& [id, k] : now) {
    const auto it = was.find(id);
    const bool fresh = it == was.end();
    // Null for a new key. The tests below ask fresh first and so never follow the null pointer.
    const KeyRecord* old = fresh ? nullptr : &it->second;
    const auto key = static_cast<std::int64_t>(id);
    // The children are left out of the comparison because they are not stored: a moved, added or
    // deleted child shows in that child's own row.
    if (fresh || old->parent != k.parent || old->name != k.name || old->denied != k.denied ||
        old->deniedBelow != k.deniedBelow) {
      Statement q(db,
                  "INSERT OR REPLACE INTO keys(id, parent, name, denied, denied_below) "
                  "VALUES(?, ?, ?, ?, ?)");
      if (!q.Int(1, key)
               .Int(2, static_cast<std::int64_t>(k.parent))
               .Blob(3, ps::Utf16ToLeBytes(k.name))
               .Int(4, k.denied)
               .Int(5, k.deniedBelow)
               .Run()) {
        return false;
      }
    }
    // A key's values are rewritten together, since removing one shifts the others: with three
    // values and the first deleted, positions 1 and 2 become 0 and 1. The old rows must go first,
    // or the inserts would meet rows with the same key and position.
    if (fresh || !SameValues(old->values, k.values)) {
      if (!Statement(db, "DELETE FROM key_values WHERE key = ?").Int(1, key).Run()) return false;
      Statement q(db,
                  "INSERT INTO key_values(key, position, name, type, data) VALUES(?, ?, ?, ?, ?)");
      for (std::size_t i = 0; i < k.values.size(); ++i) {
        const ValueRecord& v = k.values[i];
        if (!q.Int(1, key)
                 .Int(2, static_cast<std::int64_t>(i))
                 .Blob(3, ps::Utf16ToLeBytes(v.name))
                 .Int(4, v.type)
                 .Blob(5, v.data)
                 .Run()) {
          return false;
        }
      }
    }
  }

  // Starts with all the printers from before. The loop takes out those that still exist, changed
  // or not, so what remains afterwards are the removed ones, whose rows are deleted.
  std::map<std::uint64_t, const PrinterRecord*> printers;
  for (const auto& p : before.printers) printers[p.id] = &p;
  for (const auto& p : after.printers) {
    const auto it = printers.find(p.id);
    const bool same = it != printers.end() && SamePrinter(*it->second, p);
    // Comes before the skip for unchanged printers; an unchanged one left in the map would be
    // deleted from the file below.
    if (it != printers.end()) printers.erase(it);
    if (same) continue;
    Statement q(db,
                "INSERT OR REPLACE INTO printers(id, name, extra_size, record_offset, "
                "private_record, refuse_merge, fail_set_printer, refuse_open, driver_default, "
                "user_devmode) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.Int(1, static_cast<std::int64_t>(p.id))
        .Blob(2, ps::Utf16ToLeBytes(p.name))
        .Int(3, p.driver.extraSize)
        .Int(4, static_cast<std::int64_t>(p.driver.recordOffset))
        .Int(5, p.driver.privateRecord)
        .Int(6, p.driver.refuseMerge)
        .Int(7, p.driver.failSetPrinter)
        .Int(8, p.driver.refuseOpen)
        .Blob(9, p.driverDefault);
    // The tenth parameter is the one bound apart, because it alone may be NULL.
    if (p.userDevMode)
      q.Blob(10, *p.userDevMode);
    else
      q.Null(10);
    if (!q.Run()) return false;
  }
  for (const auto& [id, p] : printers) {
    if (!Statement(db, "DELETE FROM printers WHERE id = ?")
             .Int(1, static_cast<std::int64_t>(id))
             .Run()) {
      return false;
    }
  }

  // The log grows at its end; anything else rewrites it.
  std::size_t first = before.broadcasts.size();
  // The sizes are compared first because std::equal here reads as many elements from after as
  // before has, and would run past the end of a shorter log.
  if (after.broadcasts.size() < first ||
      !std::equal(before.broadcasts.begin(), before.broadcasts.end(), after.broadcasts.begin(),
                  SameBroadcast)) {
    if (!Exec(db, "DELETE FROM broadcasts")) return false;
    // All remaining messages are written again. They get new numbers above lastSeq rather than
    // starting over, so the order by seq holds.
    first = 0;
  }
  if (first < after.broadcasts.size()) {
    Statement q(db,
                "INSERT INTO broadcasts(seq, window, message, wparam, text, flags, timeout) "
                "VALUES(?, ?, ?, ?, ?, ?, ?)");
    for (std::size_t i = first; i < after.broadcasts.size(); ++i) {
      const BroadcastMessage& b = after.broadcasts[i];
      if (!q.Int(1, ++*lastSeq)
               .Int(2, static_cast<std::int64_t>(b.window))
               .Int(3, b.message)
               .Int(4, static_cast<std::int64_t>(b.wParam))
               .Blob(5, Bytes(b.text.begin(), b.text.end()))
               .Int(6, b.flags)
               .Int(7, b.timeoutMs)
               .Run()) {
        return false;
      }
    }
    // Keeps the newest 1000 rows. After seq 1500, one more message gets 1501 and the rows up to
    // 501 go, which leaves 502 to 1501. In a short log the bound is zero or negative and nothing
    // matches.
    if (!Statement(db, "DELETE FROM broadcasts WHERE seq <= ?")
             .Int(1, *lastSeq - static_cast<std::int64_t>(kKeptBroadcasts))
             .Run()) {
      return false;
    }
  }

  // Written at each save without comparison. The names must match those Load asks for, which
  // rejects a file lacking one of them.
  const std::pair<const char*, std::int64_t> meta[] = {
      {"next_key", static_cast<std::int64_t>(after.registry.nextId)},
      {"next_printer", static_cast<std::int64_t>(after.nextPrinterId)},
      {"single_view", after.registry.singleView ? 1 : 0},
      {"current_user", static_cast<std::int64_t>(after.registry.currentUser)},
      {"local_machine", static_cast<std::int64_t>(after.registry.localMachine)}};
  Statement q(db, "INSERT OR REPLACE INTO meta(name, value) VALUES(?, ?)");
  for (const auto& [name, value] : meta) {
    if (!q.Text(1, name).Int(2, value).Run()) return false;
  }
  return true;
}

// ---- Creating and opening the file -------------------------------------------

// Creates the directories above file that are missing, owner only.
bool MakeParents(const std::string& file, std::string* error) {
  // The search starts at 1 so that the leading slash of an absolute path is not taken for a
  // directory to make. For /a/b/machine.db it makes /a and then /a/b; a bare file name makes none.
  for (std::size_t slash = file.find('/', 1); slash != std::string::npos;
       slash = file.find('/', slash + 1)) {
    const std::string dir = file.substr(0, slash);
    // A directory that exists is no failure, whether it was there before or another process has
    // just made it. Its mode is left alone; 0700 applies to those created here.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = "cannot be created (" + dir + ": " + std::strerror(errno) + ")";
      return false;
    }
  }
  return true;
}

void RemoveDatabase(const std::string& file) {
  // The database itself and the side files SQLite may keep next to it. Results are ignored, as
  // usually some of these do not exist.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) unlink((file + suffix).c_str());
}

// Writes a new machine into a temporary file beside file and links it into
// place, so that no process ever sees a half-made machine; when another
// process got there first, its machine is used.
bool Create(const std::string& file, std::string* error) {
  if (!MakeParents(file, error)) return false;
  // It lies in the same directory because a hard link cannot cross file systems. mkstemp replaces
  // the six X in place, so the string must be writable and end with them.
  std::string temporary = file + ".new-XXXXXX";
  const int fd = mkstemp(temporary.data());  // mode 0600
  if (fd < 0) {
    *error = "cannot be created (" + std::string(std::strerror(errno)) + ")";
    return false;
  }
  // Closed before SQLite opens the file by name: closing a descriptor drops all POSIX locks the
  // process holds on that file, including any that SQLite had taken through its own.
  close(fd);

  Machine fresh;
  fresh.AddPrinter(kFirstPrinter);
  SetDefaultPrinterOf(fresh, kFirstPrinter);

  sqlite3* db = nullptr;
  // Opened without the create flag, since mkstemp has made the file. SQLite takes an empty file
  // for a new, empty database.
  bool ok = sqlite3_open_v2(temporary.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  std::int64_t seq = 0;
  // The journal mode comes before BEGIN because it cannot be switched to WAL inside a transaction;
  // it is recorded in the file and so holds for later connections. Comparing the new machine with
  // an empty state makes SaveChanges write all of it.
  ok = ok && Exec(db, "PRAGMA journal_mode=WAL") && Exec(db, "BEGIN IMMEDIATE") &&
       Exec(db, kSchema) &&
       Exec(db, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str()) &&
       Exec(db, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str()) &&
       SaveChanges(db, MachineState{}, MachineStoreAccess::Inner(fresh).state, &seq) &&
       Exec(db, "COMMIT");
  if (!ok) *error = "cannot be created (" + Why(db) + ")";
  // Has to come before the link. Closing the last connection moves the contents of the WAL into
  // the main file, and that file alone gets the final name.
  if (sqlite3_close(db) != SQLITE_OK) ok = false;
  // link fails when the name is taken, where a rename would replace the machine another process
  // has just put there. EEXIST therefore counts as success, and Open goes on with the file it
  // finds.
  if (ok && link(temporary.c_str(), file.c_str()) != 0 && errno != EEXIST) {
    *error = "cannot be created (" + std::string(std::strerror(errno)) + ")";
    ok = false;
  }
  // Removes only the temporary name and its side files. After a link the data lives on under the
  // final name; after a failure nothing is left behind.
  RemoveDatabase(temporary);
  return ok;
}

// Whether an open file is a machine of this version; reads only.
bool Check(sqlite3* db, std::string* error) {
  // SQLite does not read the file when it opens it, so this first statement is where a file of
  // another kind shows up, as SQLITE_NOTADB.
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
  // Tested before the version and the integrity, so that another program's database is reported as
  // such. A database that never set an application id has 0 here.
  if (id.ColumnInt(0) != kApplicationId) {
    *error = "is not a printer-settings machine (another program's database, or empty)";
    return false;
  }
  Statement version(db, "PRAGMA user_version");
  if (version.Step() != SQLITE_ROW || version.ColumnInt(0) != kSchemaVersion) {
    *error = "is a machine of another version";
    return false;
  }
  // Gives the single row "ok" for a sound database, otherwise descriptions of what is wrong, of
  // which the first goes into the message.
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

// ---- The platform interfaces over the kept machine ----------------------------

class StoreRegistry final : public platform::Registry {
 public:
  // Impl creates this object with *this while it is itself still being built, so the constructor
  // may keep the reference but not use it. The methods are defined after Impl because they call
  // its members.
  explicit StoreRegistry(MachineStore::Impl& s) : s_(s) {}
  long OpenKeyExA(platform::HKey parent, const char* subKey, std::uint32_t options,
                  std::uint32_t access, platform::HKey* result) override;
  long OpenKeyExW(platform::HKey parent, const platform::WChar* subKey, std::uint32_t options,
                  std::uint32_t access, platform::HKey* result) override;
  long CreateKeyExA(platform::HKey parent, const char* subKey, std::uint32_t reserved,
                    const char* keyClass, std::uint32_t options, std::uint32_t access,
                    const void* security, platform::HKey* result,
                    std::uint32_t* disposition) override;
  long CreateKeyExW(platform::HKey parent, const platform::WChar* subKey, std::uint32_t reserved,
                    const platform::WChar* keyClass, std::uint32_t options, std::uint32_t access,
                    const void* security, platform::HKey* result,
                    std::uint32_t* disposition) override;
  long SetValueExA(platform::HKey key, const char* name, std::uint32_t reserved, std::uint32_t type,
                   const std::uint8_t* data, std::uint32_t size) override;
  long SetValueExW(platform::HKey key, const platform::WChar* name, std::uint32_t reserved,
                   std::uint32_t type, const std::uint8_t* data, std::uint32_t size) override;
  long QueryValueExA(platform::HKey key, const char* name, std::uint32_t* reserved,
                     std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) override;
  long QueryValueExW(platform::HKey key, const platform::WChar* name, std::uint32_t* reserved,
                     std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) override;
  long EnumKeyW(platform::HKey key, std::uint32_t index, platform::WChar* name,
                std::uint32_t capacity) override;
  long EnumKeyExA(platform::HKey key, std::uint32_t index, char* name, std::uint32_t* size,
                  std::uint32_t* reserved, char* keyClass, std::uint32_t* classSize,
                  void* lastWriteTime) override;
  long DeleteKeyA(platform::HKey parent, const char* subKey) override;
  long DeleteKeyExA(platform::HKey parent, const char* subKey, std::uint32_t access,
                    std::uint32_t reserved) override;
  long CloseKey(platform::HKey key) override;

 private:
  MachineStore::Impl& s_;
};

// Printer calls go to the kept machine's own spooler. Of these only SetPrinterA is wrapped in
// Write, as the only one whose effect is saved to the file.
class StoreSpooler final : public platform::Spooler {
 public:
  explicit StoreSpooler(MachineStore::Impl& s) : s_(s) {}
  bool OpenPrinterA(const char* name, platform::PrinterHandle* handle,
                    const platform::PrinterDefaultsA* defaults) override;
  bool ClosePrinter(platform::PrinterHandle handle) override;
  bool GetPrinterA(platform::PrinterHandle handle, std::uint32_t level, std::uint8_t* buffer,
                   std::uint32_t size, std::uint32_t* needed) override;
  bool SetPrinterA(platform::PrinterHandle handle, std::uint32_t level, std::uint8_t* buffer,
                   std::uint32_t command) override;
  std::int32_t DocumentPropertiesA(std::uintptr_t window, platform::PrinterHandle handle,
                                   char* deviceName, platform::DevModeA* out,
                                   platform::DevModeA* in, std::uint32_t mode) override;
  std::uint32_t GetLastError() override;
  void SetLastError(std::uint32_t error) override;

 private:
  MachineStore::Impl& s_;
};

// Sending is a change: the message joins the machine's log, which is kept in the file, so it
// passes through Write.
class StoreBroadcast final : public platform::Broadcast {
 public:
  explicit StoreBroadcast(MachineStore::Impl& s) : s_(s) {}
  std::intptr_t SendMessageTimeoutA(std::uintptr_t window, std::uint32_t message,
                                    std::uintptr_t wParam, std::intptr_t lParam,
                                    std::uint32_t flags, std::uint32_t timeoutMs,
                                    std::uintptr_t* result) override;

 private:
  MachineStore::Impl& s_;
};

}  // namespace

// Ties one SQLite connection to one machine in memory. Refresh brings commits of other connections
// into the machine; Write takes a change back to the file by comparing the machine with saved. The
// machine's own mutex guards all of it, the connection included, so hold it before calling Refresh
// or Reload on a store that is in use.
struct MachineStore::Impl {
  std::string file;
  sqlite3* db = nullptr;
  Machine machine;
  // The machine as the file held it at the last load or save.
  MachineState saved;
  std::int64_t dataVersion = -1;
  std::int64_t lastSeq = 0;
  // Without the file's name, which callers put in front. A later success does not clear it, so it
  // tells of the latest failure and not of the present state.
  std::string lastFailure;
  StoreRegistry registry{*this};
  StoreSpooler spooler{*this};
  StoreBroadcast broadcast{*this};

  ~Impl() {
    // No statement can still be open here: each Statement is a local that ends with the function
    // using it. SQLite would refuse to close the connection otherwise.
    if (db != nullptr) sqlite3_close(db);
  }

  Machine::Impl& inner() { return MachineStoreAccess::Inner(machine); }
  // The lock is recursive, so code run by Read or Write can call the machine's interfaces, which
  // take the same lock, on the same thread.
  std::recursive_mutex& mutex() { return inner().mutex; }

  void Fail(const std::string& what) { lastFailure = what + " (" + Why(db) + ")"; }

  std::int64_t DataVersion() {
    // SQLite changes this number when another connection commits to the file, not for commits on
    // this one. The store's own writes therefore cause no reload, and Write need not update
    // dataVersion.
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
    // Autocommit is off while Write holds its transaction open; the load then runs inside that
    // one. Otherwise it opens its own, so that its several queries see the same commit.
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
    // Ends the read transaction after a failed load too. Left open, it would make the next BEGIN
    // fail and keep the connection on an old view of the file.
    if (own) Exec(db, "COMMIT");
    if (!ok) {
      lastFailure = error;
      return false;
    }
    // Handles refer to keys and printers by id, which the file keeps.
    inner().state = loaded;
    // The machine got a copy and saved takes the original, so both start out equal and the next
    // SaveChanges finds only what changed since.
    saved = std::move(loaded);
    dataVersion = version;
    return true;
  }

  // Runs change under the file's write lock, on the newest machine, and
  // saves what it changed. False, with the machine as the file has it, when
  // anything fails.
  template <class Change>
  bool Write(Change&& change) {
    // Taken before the transaction begins: all threads share one connection, and a second BEGIN on
    // it would fail while the first thread's transaction is open.
    std::lock_guard lock(mutex());
    // IMMEDIATE takes the write lock at once. No other process can then commit between the refresh
    // and this commit, so the change cannot be based on a stale machine and overwrite newer data.
    if (!Exec(db, "BEGIN IMMEDIATE")) {
      Fail("cannot be written");
      return false;
    }
    if (!Refresh()) {
      Exec(db, "ROLLBACK");
      return false;
    }
    // Alters the machine in memory only. What the change itself reports, such as a refused access,
    // is not seen here; with nothing altered the save still runs and succeeds.
    change();
    auto& state = inner().state;
    if (!SaveChanges(db, saved, state, &lastSeq) || !Exec(db, "COMMIT")) {
      // The reason is recorded before the rollback, whose own result would replace SQLite's
      // message.
      Fail("cannot be written");
      Exec(db, "ROLLBACK");
      // Throws away the change in memory. Refresh would not do, since the file's version may be
      // the same as before and it would then skip the load; -1 makes Reload read the version and
      // load in any case.
      Reload(-1);
      return false;
    }
    // Mirrors the trimming SaveChanges did in the file. With 1001 messages the oldest one goes,
    // and memory and file hold the same 1000 again.
    if (state.broadcasts.size() > kKeptBroadcasts) {
      state.broadcasts.erase(state.broadcasts.begin(),
                             state.broadcasts.end() - static_cast<std::ptrdiff_t>(kKeptBroadcasts));
    }
    // Copied after the trimming, so that the next comparison sees the log grow at its end and
    // appends rather than rewriting it.
    saved = state;
    return true;
  }

  template <class Look>
  auto Read(Look&& look) {
    // The lock covers both the refresh and the look, so another thread cannot change the machine
    // between them.
    std::lock_guard lock(mutex());
    Refresh();  // on failure the machine stays as last read
    return look();
  }
};

Machine& MachineStoreAccess::MachineOf(MachineStore& store) { return store.impl_->machine; }

namespace {

// ---- Registry ---------------------------------------------------------------

long StoreRegistry::OpenKeyExA(platform::HKey parent, const char* subKey, std::uint32_t options,
                               std::uint32_t access, platform::HKey* result) {
  return s_.Read(
      [&] { return s_.machine.Registry().OpenKeyExA(parent, subKey, options, access, result); });
}
long StoreRegistry::OpenKeyExW(platform::HKey parent, const platform::WChar* subKey,
                               std::uint32_t options, std::uint32_t access,
                               platform::HKey* result) {
  return s_.Read(
      [&] { return s_.machine.Registry().OpenKeyExW(parent, subKey, options, access, result); });
}

// A created key whose save failed is gone again; so is its handle.
template <class Create>
long Created(MachineStore::Impl& s, platform::HKey* result, Create&& create) {
  // Set by the registry inside Write. When the write succeeds it is returned as it is, a refusal
  // by the registry included; a failed save has an error code of its own.
  long rc = 0;
  if (s.Write([&] { rc = create(); })) return rc;
  if (rc == platform::kErrorSuccess && result != nullptr && *result != 0) {
    s.machine.Registry().CloseKey(*result);
    *result = 0;
  }
  return kErrorRegistryIoFailed;
}

long StoreRegistry::CreateKeyExA(platform::HKey parent, const char* subKey, std::uint32_t reserved,
                                 const char* keyClass, std::uint32_t options, std::uint32_t access,
                                 const void* security, platform::HKey* result,
                                 std::uint32_t* disposition) {
  return Created(s_, result, [&] {
    return s_.machine.Registry().CreateKeyExA(parent, subKey, reserved, keyClass, options, access,
                                              security, result, disposition);
  });
}
long StoreRegistry::CreateKeyExW(platform::HKey parent, const platform::WChar* subKey,
                                 std::uint32_t reserved, const platform::WChar* keyClass,
                                 std::uint32_t options, std::uint32_t access, const void* security,
                                 platform::HKey* result, std::uint32_t* disposition) {
  return Created(s_, result, [&] {
    return s_.machine.Registry().CreateKeyExW(parent, subKey, reserved, keyClass, options, access,
                                              security, result, disposition);
  });
}

template <class Change>
long Changed(MachineStore::Impl& s, Change&& change) {
  // The registry's code counts only when Write succeeded. If the change ran but could not be
  // saved, its success is replaced by the I/O error, so the caller does not take an undone change
  // for a stored one.
  long rc = 0;
  return s.Write([&] { rc = change(); }) ? rc : kErrorRegistryIoFailed;
}

long StoreRegistry::SetValueExA(platform::HKey key, const char* name, std::uint32_t reserved,
                                std::uint32_t type, const std::uint8_t* data, std::uint32_t size) {
  return Changed(
      s_, [&] { return s_.machine.Registry().SetValueExA(key, name, reserved, type, data, size); });
}
long StoreRegistry::SetValueExW(platform::HKey key, const platform::WChar* name,
                                std::uint32_t reserved, std::uint32_t type,
                                const std::uint8_t* data, std::uint32_t size) {
  return Changed(
      s_, [&] { return s_.machine.Registry().SetValueExW(key, name, reserved, type, data, size); });
}
long StoreRegistry::DeleteKeyA(platform::HKey parent, const char* subKey) {
  return Changed(s_, [&] { return s_.machine.Registry().DeleteKeyA(parent, subKey); });
}
long StoreRegistry::DeleteKeyExA(platform::HKey parent, const char* subKey, std::uint32_t access,
                                 std::uint32_t reserved) {
  return Changed(
      s_, [&] { return s_.machine.Registry().DeleteKeyExA(parent, subKey, access, reserved); });
}

long StoreRegistry::QueryValueExA(platform::HKey key, const char* name, std::uint32_t* reserved,
                                  std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) {
  return s_.Read(
      [&] { return s_.machine.Registry().QueryValueExA(key, name, reserved, type, data, size); });
}
long StoreRegistry::QueryValueExW(platform::HKey key, const platform::WChar* name,
                                  std::uint32_t* reserved, std::uint32_t* type, std::uint8_t* data,
                                  std::uint32_t* size) {
  return s_.Read(
      [&] { return s_.machine.Registry().QueryValueExW(key, name, reserved, type, data, size); });
}
long StoreRegistry::EnumKeyW(platform::HKey key, std::uint32_t index, platform::WChar* name,
                             std::uint32_t capacity) {
  return s_.Read([&] { return s_.machine.Registry().EnumKeyW(key, index, name, capacity); });
}
long StoreRegistry::EnumKeyExA(platform::HKey key, std::uint32_t index, char* name,
                               std::uint32_t* size, std::uint32_t* reserved, char* keyClass,
                               std::uint32_t* classSize, void* lastWriteTime) {
  return s_.Read([&] {
    return s_.machine.Registry().EnumKeyExA(key, index, name, size, reserved, keyClass, classSize,
                                            lastWriteTime);
  });
}
long StoreRegistry::CloseKey(platform::HKey key) {
  // Open handles live in this process and are not part of the saved state, so closing one takes
  // the lock but neither refreshes from the file nor writes to it.
  std::lock_guard lock(s_.mutex());
  return s_.machine.Registry().CloseKey(key);
}

// ---- Spooler ----------------------------------------------------------------

bool StoreSpooler::OpenPrinterA(const char* name, platform::PrinterHandle* handle,
                                const platform::PrinterDefaultsA* defaults) {
  return s_.Read([&] { return s_.machine.Spooler().OpenPrinterA(name, handle, defaults); });
}
bool StoreSpooler::ClosePrinter(platform::PrinterHandle handle) {
  // As with registry keys, the handle exists only in this process, so there is nothing to refresh
  // or save.
  std::lock_guard lock(s_.mutex());
  return s_.machine.Spooler().ClosePrinter(handle);
}
bool StoreSpooler::GetPrinterA(platform::PrinterHandle handle, std::uint32_t level,
                               std::uint8_t* buffer, std::uint32_t size, std::uint32_t* needed) {
  return s_.Read(
      [&] { return s_.machine.Spooler().GetPrinterA(handle, level, buffer, size, needed); });
}
bool StoreSpooler::SetPrinterA(platform::PrinterHandle handle, std::uint32_t level,
                               std::uint8_t* buffer, std::uint32_t command) {
  // Two outcomes are kept apart: whether the spooler accepted the call, and whether Write saved
  // it. A refusal by the spooler returns false with the spooler's own error; a failed save returns
  // false with the write fault, even if the spooler had accepted.
  bool stored = false;
  std::uint32_t error = 0;
  if (s_.Write([&] {
        stored = s_.machine.Spooler().SetPrinterA(handle, level, buffer, command);
        // Taken directly after the call it belongs to and set again once the write is over, so
        // that the caller sees the reason for this refusal.
        error = s_.machine.Spooler().GetLastError();
      })) {
    if (!stored) s_.machine.Spooler().SetLastError(error);
    return stored;
  }
  s_.machine.Spooler().SetLastError(kErrorWriteFault);
  return false;
}
std::int32_t StoreSpooler::DocumentPropertiesA(std::uintptr_t window,
                                               platform::PrinterHandle handle, char* deviceName,
                                               platform::DevModeA* out, platform::DevModeA* in,
                                               std::uint32_t mode) {
  // Treated as a reading call: it answers from the refreshed machine into the caller's buffers,
  // and nothing is written to the file.
  return s_.Read([&] {
    return s_.machine.Spooler().DocumentPropertiesA(window, handle, deviceName, out, in, mode);
  });
}
// The last error is not part of the kept state, so these two bypass Read and Write; a refresh here
// would be a needless access to the file between a failed call and the question why.
std::uint32_t StoreSpooler::GetLastError() { return s_.machine.Spooler().GetLastError(); }
void StoreSpooler::SetLastError(std::uint32_t error) { s_.machine.Spooler().SetLastError(error); }

// ---- Broadcast --------------------------------------------------------------

std::intptr_t StoreBroadcast::SendMessageTimeoutA(std::uintptr_t window, std::uint32_t message,
                                                  std::uintptr_t wParam, std::intptr_t lParam,
                                                  std::uint32_t flags, std::uint32_t timeoutMs,
                                                  std::uintptr_t* result) {
  // Zero is also how SendMessageTimeout reports failure, so a message whose log entry could not be
  // saved counts as not sent.
  std::intptr_t sent = 0;
  if (!s_.Write([&] {
        sent = s_.machine.Broadcast().SendMessageTimeoutA(window, message, wParam, lParam, flags,
                                                          timeoutMs, result);
      })) {
    return 0;
  }
  return sent;
}

}  // namespace

// ---- MachineStore -------------------------------------------------------------

MachineStore::MachineStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, because destroying the unique_ptr needs its destructor.
MachineStore::~MachineStore() = default;

// Creates the file if it is missing, then opens, checks and loads it. A store is returned only
// when all of this succeeded; otherwise the result is null and error, if given, holds the file's
// name and the reason.
std::unique_ptr<MachineStore> MachineStore::Open(const std::string& file, std::string* error) {
  std::string why;
  auto fail = [&](const std::string& reason) {
    if (error != nullptr) *error = file + " " + reason;
    return std::unique_ptr<MachineStore>();
  };
  if (file.empty()) return fail("is no file name");
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) {
    // Only a file that does not exist is created. Any other failure, such as a directory that may
    // not be searched, is reported and the path left alone.
    if (errno != ENOENT) return fail("cannot be read (" + std::string(std::strerror(errno)) + ")");
    if (!Create(file, &why)) return fail(why);
  } else if (!S_ISREG(st.st_mode)) {
    return fail("is not a file");
  }

  auto impl = std::make_unique<Impl>();
  impl->file = file;
  // Never created here: a file that went away is not made anew half-way.
  if (sqlite3_open_v2(file.c_str(), &impl->db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails. It carries the message, and
    // Impl's destructor closes it on this return.
    return fail("cannot be opened (" + Why(impl->db) + ")");
  }
  // Set before the first statement, so that the check and the first load already wait for another
  // process's lock instead of failing at once.
  sqlite3_busy_timeout(impl->db, kBusyTimeoutMs);
  if (!Check(impl->db, &why)) return fail(why);
  // Passing -1 makes Reload read the file's version itself before loading, as there is no earlier
  // one to go by.
  if (!impl->Reload(-1)) return fail(impl->lastFailure);
  return std::unique_ptr<MachineStore>(new MachineStore(std::move(impl)));
}

const std::string& MachineStore::File() const { return impl_->file; }
platform::Registry& MachineStore::Registry() { return impl_->registry; }
platform::Spooler& MachineStore::Spooler() { return impl_->spooler; }
platform::Broadcast& MachineStore::Broadcast() { return impl_->broadcast; }
// Comes straight from the machine in memory: code pages are not part of the saved state, so there
// is nothing to refresh or save around a call.
platform::CodePages& MachineStore::CodePages() { return impl_->machine.CodePages(); }

bool MachineStore::Update(const std::function<void(Machine&)>& change, std::string* error) {
  // The change must act on the Machine it is given. Going through this store's own writing
  // interfaces from inside would reach Write again, whose BEGIN fails because a transaction is
  // already open.
  const bool ok = impl_->Write([&] { change(impl_->machine); });
  if (!ok && error != nullptr) *error = impl_->file + " " + impl_->lastFailure;
  return ok;
}

bool MachineStore::Read(const std::function<void(const Machine&)>& read, std::string* error) {
  std::lock_guard lock(impl_->mutex());
  // Unlike Update, a failure here does not stop the call: read still runs, on the machine as last
  // loaded, and the false result says that it may be out of date.
  const bool fresh = impl_->Refresh();
  if (!fresh && error != nullptr) *error = impl_->file + " " + impl_->lastFailure;
  read(impl_->machine);
  return fresh;
}

std::string MachineStore::LastFailure() const {
  return impl_->lastFailure.empty() ? std::string() : impl_->file + " " + impl_->lastFailure;
}

#endif  // PS_HAVE_SQLITE

// ---- The default machine --------------------------------------------------------

namespace {

// The process-wide choice of file and the outcome of opening it. The mutex guards all the fields;
// once opened is set, the others stay as they are.
struct DefaultState {
  std::mutex mutex;
  bool opened = false;
  std::string file;
  std::unique_ptr<MachineStore> store;
  std::string error;
};

DefaultState& Defaults() {
  // Built on the first call, so it can also be used while other static objects are being
  // initialized.
  static DefaultState state;
  return state;
}

// What the library sees when the default machine's file cannot be used: no
// printers, and a registry that refuses every access.
Machine& Unreachable() {
  // Holds no printers because none is added. It exists in memory alone and is shared by all
  // callers that fall back to it.
  struct Refusing {
    Machine machine;
    Refusing() {
      machine.DenyAccess(Hive::CurrentUser, View::Default, "", platform::kKeyAllAccess);
      machine.DenyAccess(Hive::LocalMachine, View::View64, "", platform::kKeyAllAccess);
    }
  };
  static Refusing instance;
  return instance.machine;
}

#if !PS_HAVE_SQLITE
// Starts with the same printer and default as a file made by Create, so the build without SQLite
// begins from the same machine, only without keeping it.
Machine& InMemory() {
  struct Default {
    Machine machine;
    Default() {
      machine.AddPrinter(kFirstPrinter);
      SetDefaultPrinterOf(machine, kFirstPrinter);
    }
  };
  static Default instance;
  return instance.machine;
}
#endif

}  // namespace

bool UseMachineFile(const std::string& file) {
  DefaultState& d = Defaults();
  std::lock_guard lock(d.mutex);
  // Too late once the default machine was opened, or the attempt failed. Before that, the last
  // call wins, and an empty name means the default path.
  if (d.opened) return false;
  d.file = file;
  return true;
}

MachineStore* DefaultStore(std::string* error) {
  DefaultState& d = Defaults();
  std::lock_guard lock(d.mutex);
  if (!d.opened) {
    // Set before the attempt, so a failed open is not tried again: the error stays and is given to
    // each later caller. The lock is held during the opening, so threads that come at the same
    // time wait for the one result.
    d.opened = true;
#if PS_HAVE_SQLITE
    d.store = MachineStore::Open(d.file.empty() ? DefaultMachineFile() : d.file, &d.error);
#else
    d.error = "the stand-in machine was built without SQLite and is not kept";
#endif
  }
  if (d.store == nullptr && error != nullptr) *error = d.error;
  return d.store.get();
}

Machine& DefaultStoreMachine() {
#if PS_HAVE_SQLITE
  std::string error;
  // Hands out the machine inside the store. Calls made on it directly bypass the store's Read and
  // Write, so by themselves they neither refresh from the file nor save to it.
  if (MachineStore* store = DefaultStore(&error)) return MachineStoreAccess::MachineOf(*store);
  static std::once_flag told;
  // Said once per process; later calls fall back to the refusing machine silently.
  std::call_once(told, [&] {
    std::fprintf(stderr, "printer-settings stand-in machine: %s\n", error.c_str());
  });
  return Unreachable();
#else
  return InMemory();
#endif
}

platform::Registry& DefaultRegistry() {
#if PS_HAVE_SQLITE
  // The store's own interface is preferred, as it refreshes and saves around each call. The reason
  // for a failure is not asked for here, because the fallback below fetches it and prints it.
  if (MachineStore* store = DefaultStore(nullptr)) return store->Registry();
#endif
  return DefaultStoreMachine().Registry();
}
platform::Spooler& DefaultSpooler() {
#if PS_HAVE_SQLITE
  if (MachineStore* store = DefaultStore(nullptr)) return store->Spooler();
#endif
  return DefaultStoreMachine().Spooler();
}
platform::Broadcast& DefaultBroadcast() {
#if PS_HAVE_SQLITE
  if (MachineStore* store = DefaultStore(nullptr)) return store->Broadcast();
#endif
  return DefaultStoreMachine().Broadcast();
}
// Needs no branch for the store, whose CodePages returns the same object of the same machine.
platform::CodePages& DefaultCodePages() { return DefaultStoreMachine().CodePages(); }

}  // namespace ps::sim
