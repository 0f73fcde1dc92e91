#include "platform/sim/sqlite/existing_wal_vfs.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

#include <sqlite3.h>
#include <sys/stat.h>

namespace ps::sim {
namespace {

// The default VFS's methods and data under another name, with xOpen
// changed; every other method is called with the shim and reads the data as
// its own. vfs first, so that the shim is found from it.
struct Shim {
  sqlite3_vfs vfs;
  sqlite3_vfs* below;
  char name[64];
};

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  sqlite3_vfs* below = reinterpret_cast<Shim*>(vfs)->below;
  struct stat st {};
  if ((flags & SQLITE_OPEN_WAL) != 0 && name != nullptr && stat(name, &st) == 0) {
    const int rc = below->xOpen(below, name, file, flags & ~SQLITE_OPEN_CREATE, outFlags);
    // Gone in between: made anew, as SQLite would.
    if (rc != SQLITE_CANTOPEN) return rc;
  }
  return below->xOpen(below, name, file, flags, outFlags);
}

static_assert(std::is_standard_layout_v<Shim>);

}  // namespace

const char* ExistingWalVfs() {
  static std::mutex mutex;
  static std::map<sqlite3_vfs*, std::unique_ptr<Shim>> shims;
  std::lock_guard lock(mutex);
  sqlite3_vfs* below = sqlite3_vfs_find(nullptr);
  if (below == nullptr) return nullptr;
  auto& shim = shims[below];
  if (shim == nullptr) {
    shim = std::make_unique<Shim>();
    shim->vfs = *below;
    shim->below = below;
    std::snprintf(shim->name, sizeof shim->name, "ps-existing-wal-%zu", shims.size());
    shim->vfs.pNext = nullptr;
    shim->vfs.zName = shim->name;
    shim->vfs.xOpen = Open;
    sqlite3_vfs_register(&shim->vfs, 0);
  }
  return shim->name;
}

}  // namespace ps::sim
