// The machine's rows: loading the whole machine and saving what changed.
#include "platform/sim/sqlite/machine_rows.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/le_bytes.h"
#include "platform/sim/case_fold.h"
#include "platform/sim/sqlite/statement.h"

namespace ps::sim {

// Moves the machine between its in-memory state and the SQLite tables below. Load reads the tables
// into a local state, rebuilds what is not stored (child lists, folded printer names) and hands
// the state over only when its checks pass. SaveChanges goes the other way: it compares two states
// and writes the rows that differ. Neither one begins or commits a transaction; that is left to
// the caller. The tables declare no foreign keys, so the links between rows are kept by
// SaveChanges and checked by Load.
const char* const kSchema = R"sql(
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

namespace {

// ---- Loading ----------------------------------------------------------------

bool SameValues(const std::vector<ValueRecord>& a, const std::vector<ValueRecord>& b) {
  // Order counts: the same values in another order are different, because each value's index is
  // saved as its position.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].data != b[i].data) return false;
  }
  return true;
}

// Compares what a row of broadcasts holds apart from seq, which is given at saving and is not part
// of the message.
bool SameBroadcast(const BroadcastMessage& a, const BroadcastMessage& b) {
  return a.window == b.window && a.message == b.message && a.wParam == b.wParam &&
         a.text == b.text && a.flags == b.flags && a.timeoutMs == b.timeoutMs;
}

// Decides whether a printer's row must be rewritten. The id is left out because the caller has
// already paired the two by id, and the folded name because Load derives it from the name. A new
// saved field must be added here too, or a change to that field alone would not reach the file.
bool SamePrinter(const PrinterRecord& a, const PrinterRecord& b) {
  const DriverOptions& x = a.driver;
  const DriverOptions& y = b.driver;
  return a.name == b.name && x.extraSize == y.extraSize && x.recordOffset == y.recordOffset &&
         x.privateRecord == y.privateRecord && x.refuseMerge == y.refuseMerge &&
         x.failSetPrinter == y.failSetPrinter && x.refuseOpen == y.refuseOpen &&
         a.driverDefault == b.driverDefault && a.userDevMode == b.userDevMode;
}

}  // namespace

// The tables are read in an order the checks depend on: meta before the roots and printer ids it
// bounds, keys before their values. On failure *out is left untouched, since it is assigned only
// at the end.
bool Load(sqlite3* db, MachineState* out, std::int64_t* lastSeq, std::string* error) {
  MachineState s;
  // For rows that were read but break a rule of the machine, as against failed below, where SQLite
  // itself reported the error.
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
    // The loop also ends on an error such as a busy or damaged file. Without this test a table
    // read half-way would pass for a whole one; the loops below do the same.
    if (rc != SQLITE_DONE) return failed();
  }
  // Checked before the lookups below, as operator[] on the map would quietly turn a missing row
  // into zero.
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
      // Zero is what a root has as its parent, so no key may have it as an id. A negative id would
      // turn into a huge one when cast to unsigned.
      if (id <= 0) return corrupt("a key without an id");
      s.registry.keys.emplace(static_cast<std::uint64_t>(id), std::move(k));
    }
    if (rc != SQLITE_DONE) return failed();
  }
  {
    // The ordering lets push_back restore each key's list as it was saved. The position itself is
    // not kept: the index in the list takes its place.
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
  // Both roots must exist and have parent 0, so the walk up the tree below has somewhere to end.
  for (std::uint64_t root : {s.registry.currentUser, s.registry.localMachine}) {
    auto it = keys.find(root);
    if (it == keys.end() || it->second.parent != 0) return corrupt("a registry root is missing");
  }
  std::uint64_t maxId = 0;
  for (auto& [id, k] : keys) {
    maxId = std::max(maxId, id);
    if (k.parent == 0) {
      if (id != s.registry.currentUser && id != s.registry.localMachine) {
        return corrupt("a key outside the registry");
      }
      continue;
    }
    std::uint64_t up = k.parent;
    // Walks from the key up to a parent of 0. The step limit catches loops: with the two roots and
    // keys 5 and 6 naming each other as parent there are 4 keys, so the walk goes round until
    // steps is 5 and the file is called corrupt. A walk that ends at a key with parent 0 that is
    // no root needs no test here, since that key is refused on its own turn.
    for (std::size_t steps = 0; up != 0; ++steps) {
      auto parent = keys.find(up);
      if (parent == keys.end() || steps > keys.size()) return corrupt("a key outside the registry");
      up = parent->second.parent;
    }
    // The walk has just found the parent, so this lookup cannot insert a key while the map is
    // being iterated.
    keys[k.parent].children.push_back(id);
  }
  // Each name is upper-cased once: comparing those is CompareNoCase.
  std::vector<std::pair<std::u16string, std::uint64_t>> sorted;
  for (auto& [id, k] : keys) {
    if (k.children.size() < 2) continue;
    sorted.clear();
    for (const std::uint64_t child : k.children)
      sorted.emplace_back(UpperCased(keys[child].name), child);
    // Pairs compare by name and then by id, so names that are equal once folded still get a fixed
    // order. For beta with id 7 and Alpha with id 9, the children become 9, 7.
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i) k.children[i] = sorted[i].second;
  }
  // The next id must lie above those in use, or a new key would take over an existing one: with 12
  // as the highest id, 13 is the lowest accepted.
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
      p.folded = UpperCased(p.name);
      const std::int64_t extra = q.ColumnInt(2);
      const std::int64_t offset = q.ColumnInt(3);
      // Tested while still 64 bits wide. Once narrowed to 16 bits, a size of 65536 would read as 0
      // and look valid.
      if (extra < 0 || extra > 0xFFFF || offset < 0) return corrupt("a printer's driver");
      p.driver.extraSize = static_cast<std::uint16_t>(extra);
      p.driver.recordOffset = static_cast<std::size_t>(offset);
      p.driver.privateRecord = q.ColumnInt(4) != 0;
      p.driver.refuseMerge = q.ColumnInt(5) != 0;
      p.driver.failSetPrinter = q.ColumnInt(6) != 0;
      p.driver.refuseOpen = q.ColumnInt(7) != 0;
      p.driverDefault = q.ColumnBlob(8);
      // NULL means that the user has no DEVMODE. An empty blob would instead set one of zero
      // bytes, so the two must stay apart.
      if (!q.IsNull(9)) p.userDevMode = q.ColumnBlob(9);
      // Ids start above zero and stay below the next one to be given. The driver's default must be
      // exactly the public part plus the extra bytes: with an extraSize of 100, a blob just 99
      // bytes longer than the public part is refused.
      if (p.id == 0 || p.id >= s.nextPrinterId || p.name.empty() ||
          p.driverDefault.size() != platform::kDevModePublicSize + p.driver.extraSize) {
        return corrupt("a printer");
      }
      s.printers.push_back(std::move(p));
    }
    if (rc != SQLITE_DONE) return failed();
  }
  {
    Statement q(db,
                "SELECT seq, window, message, wparam, text, flags, timeout FROM broadcasts "
                "ORDER BY seq");
    int rc;
    *lastSeq = 0;
    // Rows come in order of seq, so the last one read leaves the highest number in *lastSeq. With
    // no rows it stays 0, and the first broadcast saved gets 1.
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

bool SaveChanges(sqlite3* db, const MachineState& before, const MachineState& after,
                 std::int64_t* lastSeq) {
  // Must run inside the caller's transaction. A false return can come after some rows were written
  // and *lastSeq was advanced, so the caller has to roll back and load again, or discard the file.
  const auto& was = before.registry.keys;
  const auto& now = after.registry.keys;
  // Deletes the keys that are gone, and their values with them. Values left behind would make the
  // next Load refuse the file as having a value of no key.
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
    const KeyRecord* old = fresh ? nullptr : &it->second;
    const auto key = static_cast<std::int64_t>(id);
    // The child list is not compared, because Load rebuilds it from the parents. The test of fresh
    // comes first, as old is null for a new key.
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
    if (fresh || !SameValues(old->values, k.values)) {
      // The list is replaced whole. If it shrank from three values to two, writing positions 0 and
      // 1 alone would leave the old value at position 2.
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

  // Starts with the printers of the old state. Those met again in the new state are taken out, so
  // what remains after the loop is what must be deleted.
  std::map<std::uint64_t, const PrinterRecord*> printers;
  for (const auto& p : before.printers) printers[p.id] = &p;
  for (const auto& p : after.printers) {
    const auto it = printers.find(p.id);
    const bool same = it != printers.end() && SamePrinter(*it->second, p);
    // Has to follow the comparison above, which still reads through the iterator. Unchanged
    // printers are taken out as well, or they would be deleted below.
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
    // Parameters count from 1 and result columns from 0, so parameter 10 here is the column 9 that
    // Load tests for NULL.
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
  // The size is tested first because std::equal reads as many messages from the new log as the old
  // one has. With A, B before and A, B, C after, first stays 2 and only C is inserted.
  if (after.broadcasts.size() < first ||
      !std::equal(before.broadcasts.begin(), before.broadcasts.end(), after.broadcasts.begin(),
                  SameBroadcast)) {
    if (!Exec(db, "DELETE FROM broadcasts")) return false;
    first = 0;
  }
  if (first < after.broadcasts.size()) {
    Statement q(db,
                "INSERT INTO broadcasts(seq, window, message, wparam, text, flags, timeout) "
                "VALUES(?, ?, ?, ?, ?, ?, ?)");
    for (std::size_t i = first; i < after.broadcasts.size(); ++i) {
      const BroadcastMessage& b = after.broadcasts[i];
      // Numbers go on from the last one used, even when the log was just cleared for a rewrite, so
      // trimming by seq below keeps working.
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
    // Trims by number instead of counting rows. With *lastSeq at 1005 and 1000 kept, rows up to 5
    // go and 6 to 1005 stay; below 1000 the bound is negative and nothing matches. The store cuts
    // its list in memory to the same length after saving, so the next comparison starts from the
    // same messages.
    if (!Statement(db, "DELETE FROM broadcasts WHERE seq <= ?")
             .Int(1, *lastSeq - static_cast<std::int64_t>(kKeptBroadcasts))
             .Run()) {
      return false;
    }
  }

  // Only what changed is written (a change that changes nothing then
  // commits nothing, and makes no sync); a new file gets every row.
  const bool fresh = before.registry.keys.empty();
  // The names here must match those Load requires. Both states give their entries in the same
  // order, so the loop below can compare them by index.
  auto metaOf = [](const MachineState& m) {
    return std::array<std::pair<const char*, std::int64_t>, 5>{{
        {"next_key", static_cast<std::int64_t>(m.registry.nextId)},
        {"next_printer", static_cast<std::int64_t>(m.nextPrinterId)},
        {"single_view", m.registry.singleView ? 1 : 0},
        {"current_user", static_cast<std::int64_t>(m.registry.currentUser)},
        {"local_machine", static_cast<std::int64_t>(m.registry.localMachine)},
    }};
  };
  const auto metaBefore = metaOf(before);
  const auto metaAfter = metaOf(after);
  Statement q(db, "INSERT OR REPLACE INTO meta(name, value) VALUES(?, ?)");
  for (std::size_t i = 0; i < metaAfter.size(); ++i) {
    // In a new file even a value equal to the default state's is written, such as a single_view of
    // 0, because Load refuses a file that lacks one of the names.
    if (!fresh && metaBefore[i].second == metaAfter[i].second) continue;
    if (!q.Text(1, metaAfter[i].first).Int(2, metaAfter[i].second).Run()) return false;
  }
  return true;
}

}  // namespace ps::sim
