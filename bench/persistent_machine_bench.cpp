// What a getter and a setter cost on the stand-in machine kept in a file.
// A getter checks once whether another process committed, and a setter is
// one commit with one durable sync; compare with the in-memory machine's
// BM_InMemoryGetter to see what the file adds.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/sim/machine.h"
#include "platform/sim/persistent_store.h"
#include "platform/sim/store_access.h"
#include "printer_settings.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPrinter = "Virtual Printer";

// A machine file of its own in a temporary directory, removed at the end.
class TemporaryMachine {
 public:
  TemporaryMachine() {
    std::string pattern = (fs::temp_directory_path() / "ps-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    std::string error;
    store_ = ps::sim::MachineStore::Open((dir_ / "machine.db").string(), &error);
  }
  ~TemporaryMachine() {
    store_.reset();
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }
  ps::sim::Machine* machine() {
    return store_ ? &ps::sim::MachineStoreAccess::MachineOf(*store_) : nullptr;
  }

 private:
  fs::path dir_;
  std::unique_ptr<ps::sim::MachineStore> store_;
};

void BM_PersistentGetter(benchmark::State& state) {
  TemporaryMachine kept;
  if (kept.machine() == nullptr) return state.SkipWithError("no machine file");
  ps::sim::ScopedInstall install(*kept.machine());
  CPrinterSettings settings(kPrinter);
  for (auto _ : state) benchmark::DoNotOptimize(settings.GetJPEGQuality());
}
BENCHMARK(BM_PersistentGetter);

void BM_PersistentSetter(benchmark::State& state) {
  TemporaryMachine kept;
  if (kept.machine() == nullptr) return state.SkipWithError("no machine file");
  ps::sim::ScopedInstall install(*kept.machine());
  CPrinterSettings settings(kPrinter);
  int quality = 1;
  for (auto _ : state) {
    settings.SetJPEGQuality(quality);
    quality = quality % 100 + 1;
  }
}
BENCHMARK(BM_PersistentSetter)->Unit(benchmark::kMillisecond);

void BM_InMemoryGetter(benchmark::State& state) {
  ps::sim::Machine machine;
  machine.AddPrinter(kPrinter);
  ps::sim::ScopedInstall install(machine);
  CPrinterSettings settings(kPrinter);
  for (auto _ : state) benchmark::DoNotOptimize(settings.GetJPEGQuality());
}
BENCHMARK(BM_InMemoryGetter);

}  // namespace
