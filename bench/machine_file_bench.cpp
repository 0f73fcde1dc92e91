// The machine file over 2,000 commits: the size of its WAL, the syncs a
// commit makes and the time it takes, over the first and the last 100
// commits (the goal: the same at the end as at the start). Once as the tool
// runs, each commit a run of its own that opens the file and closes it, and
// once in one process that keeps the file open.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "platform/sim/persistent_store.h"
#include "platform/sim/store_access.h"
#include "printer_settings.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPrinter = "Virtual Printer";
constexpr int kCommits = 2000;
constexpr int kWindow = 100;

// ---- A VFS over the default one that counts syncs -----------------------------

long gSyncs = 0;
sqlite3_vfs* gBelow = nullptr;
sqlite3_vfs gCounting = {};

// The default VFS's files as they are, with xSync counted. The unix VFS
// gives the database file one set of methods and its companions another.
struct Methods {
  const sqlite3_io_methods* below = nullptr;
  sqlite3_io_methods counting = {};
};
Methods gMethods[4];

template <int I>
int Sync(sqlite3_file* f, int flags) {
  ++gSyncs;
  return gMethods[I].below->xSync(f, flags);
}
constexpr int (*kSyncs[])(sqlite3_file*, int) = {Sync<0>, Sync<1>, Sync<2>, Sync<3>};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  const int rc = gBelow->xOpen(gBelow, name, f, flags, outFlags);
  if (rc != SQLITE_OK || f->pMethods == nullptr) return rc;
  for (int i = 0; i < 4; ++i) {
    Methods& m = gMethods[i];
    if (m.below == nullptr) {
      m.below = f->pMethods;
      m.counting = *f->pMethods;
      m.counting.xSync = kSyncs[i];
    }
    if (m.below == f->pMethods) {
      f->pMethods = &m.counting;
      break;
    }
  }
  return rc;
}

void InstallCountingVfs() {
  static const bool installed = [] {
    gBelow = sqlite3_vfs_find(nullptr);
    gCounting = *gBelow;
    gCounting.pNext = nullptr;
    gCounting.zName = "ps-counting-syncs";
    gCounting.xOpen = Open;
    return sqlite3_vfs_register(&gCounting, 1) == SQLITE_OK;
  }();
  (void)installed;
}

// ---- The machine file ---------------------------------------------------------

class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "ps-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }
  bool ok() const { return !dir_.empty(); }
  std::string File() const { return (dir_ / "machine.db").string(); }

 private:
  fs::path dir_;
};

std::uintmax_t LogSize(const std::string& file) {
  std::error_code none;
  const std::uintmax_t size = fs::file_size(file + "-wal", none);
  return none ? 0 : size;
}

void Commit(ps::sim::MachineStore& store, int n) {
  ps::sim::ScopedInstall install(ps::sim::MachineStoreAccess::MachineOf(store));
  CPrinterSettings(kPrinter).SetJPEGQuality(n % 100 + 1);
}

// What the first and the last kWindow commits cost, and the log's size.
struct Figures {
  long syncs[2] = {0, 0};
  double seconds[2] = {0, 0};
  std::uintmax_t largestLog = 0;
  std::uintmax_t lastLog = 0;

  void Report(benchmark::State& state) const {
    state.counters["syncs_per_commit_first"] = static_cast<double>(syncs[0]) / kWindow;
    state.counters["syncs_per_commit_last"] = static_cast<double>(syncs[1]) / kWindow;
    state.counters["ms_per_commit_first"] = seconds[0] * 1000 / kWindow;
    state.counters["ms_per_commit_last"] = seconds[1] * 1000 / kWindow;
    state.counters["log_bytes_largest"] = static_cast<double>(largestLog);
    state.counters["log_bytes_at_end"] = static_cast<double>(lastLog);
  }
};

// Runs commit(n) for every n, timing and counting the first and last window.
template <typename Commit>
Figures Measure(const std::string& file, Commit commit) {
  Figures f;
  for (int n = 0; n < kCommits; ++n) {
    const int window = n < kWindow ? 0 : n >= kCommits - kWindow ? 1 : -1;
    const long syncs = gSyncs;
    const auto start = std::chrono::steady_clock::now();
    commit(n);
    if (window >= 0) {
      f.seconds[window] +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      f.syncs[window] += gSyncs - syncs;
    }
    f.largestLog = std::max(f.largestLog, LogSize(file));
  }
  f.lastLog = LogSize(file);
  return f;
}

void BM_MachineFileOverRuns(benchmark::State& state) {
  InstallCountingVfs();
  for (auto _ : state) {
    TemporaryDirectory dir;
    if (!dir.ok()) return state.SkipWithError("no temporary directory");
    std::string error;
    if (ps::sim::MachineStore::Open(dir.File(), &error) == nullptr)
      return state.SkipWithError(error.c_str());
    // Each commit is a run: the file opened, one setter, the file closed.
    const Figures f = Measure(dir.File(), [&](int n) {
      auto store = ps::sim::MachineStore::Open(dir.File(), &error);
      if (store != nullptr) Commit(*store, n);
    });
    f.Report(state);
  }
}
BENCHMARK(BM_MachineFileOverRuns)->Iterations(1)->Unit(benchmark::kSecond);

void BM_MachineFileInOneProcess(benchmark::State& state) {
  InstallCountingVfs();
  for (auto _ : state) {
    TemporaryDirectory dir;
    if (!dir.ok()) return state.SkipWithError("no temporary directory");
    std::string error;
    auto store = ps::sim::MachineStore::Open(dir.File(), &error);
    if (store == nullptr) return state.SkipWithError(error.c_str());
    const Figures f = Measure(dir.File(), [&](int n) { Commit(*store, n); });
    f.Report(state);
  }
}
BENCHMARK(BM_MachineFileInOneProcess)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
