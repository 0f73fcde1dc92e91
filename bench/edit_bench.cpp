// What an edit and a snapshot save over the members on the in-memory
// stand-in. Each member is a transaction of its own (an open, a read, and for
// a setter a merge, a store and a broadcast); an edit of every private-record
// setting (33 today, from the record's list) is one read and one commit, a
// snapshot one read for all DEVMODE getters (44 today). Each benchmark times
// both ways in the same iterations and reports the ratio as a counter:
// members_per_edit should be near the number of record settings and
// members_per_snapshot near the number of getters (an edit costs about one
// setter, a snapshot about one getter; edit_in_setters says how many setters
// one edit costs); getter_per_copy compares one getter with a bare copy of
// the DEVMODE. The calls come from setting_calls.h, which the ratio program
// under Wine times too; every setter and getter is called by name, as a host
// program calls them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/sim/machine.h"
#include "printer_settings.h"
#include "setting_calls.h"
#include "stopwatch.h"

namespace {

constexpr const char* kPrinter = "Bench Printer";

using ps::bench::CallGetters;
using ps::bench::CallRecordSetters;
using ps::bench::kRecordSetterCount;

using ps::bench::Seconds;

void BM_RecordSettersMembersVsOneEdit(benchmark::State& state) {
  ps::sim::Machine machine;
  machine.AddPrinter(kPrinter);
  ps::sim::ScopedInstall install(machine);
  CPrinterSettings settings(kPrinter);
  double members = 0;
  double edits = 0;
  for (auto _ : state) {
    members += Seconds([&] { CallRecordSetters(settings); });
    edits += Seconds([&] {
      auto e = settings.BeginEdit();
      CallRecordSetters(e);
      benchmark::DoNotOptimize(e.Commit().status);
    });
    machine.ClearBroadcasts();
  }
  state.counters["members_per_edit"] = edits > 0 ? members / edits : 0;
  // What one edit costs in per-call setters.
  const double perSetter = members / static_cast<double>(kRecordSetterCount);
  state.counters["edit_in_setters"] = perSetter > 0 ? edits / perSetter : 0;
}
BENCHMARK(BM_RecordSettersMembersVsOneEdit);

void BM_GettersMembersVsOneSnapshot(benchmark::State& state) {
  ps::sim::Machine machine;
  machine.AddPrinter(kPrinter);
  ps::sim::ScopedInstall install(machine);
  CPrinterSettings settings(kPrinter);
  settings.SetJPEGQuality(50);
  double members = 0;
  double snapshots = 0;
  for (auto _ : state) {
    members += Seconds([&] { CallGetters(settings); });
    snapshots += Seconds([&] {
      const auto snap = settings.TakeSnapshot();
      CallGetters(snap);
    });
  }
  state.counters["members_per_snapshot"] = snapshots > 0 ? members / snapshots : 0;
}
BENCHMARK(BM_GettersMembersVsOneSnapshot);

// One getter against what reading the DEVMODE costs at the least: a heap
// buffer of its size, a copy into it and its release. getter_per_copy is the
// ratio.
void BM_GetterVsDevModeCopy(benchmark::State& state) {
  ps::sim::Machine machine;
  machine.AddPrinter(kPrinter);
  ps::sim::ScopedInstall install(machine);
  CPrinterSettings settings(kPrinter);
  const std::vector<std::uint8_t> devMode = machine.CurrentDevMode(kPrinter);
  constexpr int kRounds = 64;
  double getters = 0;
  double copies = 0;
  for (auto _ : state) {
    getters += Seconds([&] {
      for (int i = 0; i < kRounds; ++i) benchmark::DoNotOptimize(settings.GetJPEGQuality());
    });
    copies += Seconds([&] {
      for (int i = 0; i < kRounds; ++i) {
        void* copy = std::malloc(devMode.size());
        benchmark::DoNotOptimize(copy);
        std::memcpy(copy, devMode.data(), devMode.size());
        benchmark::ClobberMemory();
        std::free(copy);
      }
    });
  }
  state.counters["getter_per_copy"] = copies > 0 ? getters / copies : 0;
}
BENCHMARK(BM_GetterVsDevModeCopy);

}  // namespace
