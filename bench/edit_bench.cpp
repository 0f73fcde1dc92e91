// What an edit and a snapshot save over the members on the in-memory
// stand-in. Each member is a transaction of its own (an open, a read, and for
// a setter a merge, a store and a broadcast); an edit of every private-record
// setting (33 today, from the record's list) is one read and one commit, a
// snapshot one read for all DEVMODE getters (44 today). Each benchmark times
// both ways in the same iterations and reports the ratio as a counter:
// members_per_edit should be near the number of record settings and
// members_per_snapshot near the number of getters (an edit costs about one
// setter, a snapshot about one getter); getter_per_copy compares one getter
// with a bare copy of the DEVMODE.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/sim/machine.h"
#include "printer_settings.h"

namespace {

constexpr const char* kPrinter = "Bench Printer";

struct RecordSetter {
  void (*member)(CPrinterSettings&);
  void (*edit)(CPrinterSettingsEdit&);
};

// What a setter stores: one value of its type that every setter takes.
template <typename Type>
Type Stored() {
  if constexpr (std::is_same_v<Type, const char*>) {
    return "C:\\out";
  } else {
    return static_cast<Type>(1);
  }
}

// Every record setting, from the record's list.
#define PS_RECORD_FIELD(Id, offset, FieldShape, bytes)
#define PS_RECORD_SETTING(Id, Member, Type, ...)                           \
  RecordSetter{[](CPrinterSettings& s) { s.Set##Member(Stored<Type>()); }, \
               [](CPrinterSettingsEdit& e) { e.Set##Member(Stored<Type>()); }},
const RecordSetter kRecordSetters[] = {
#include "devmode/private_record_fields.inc"
};

struct Getter {
  void (*member)(CPrinterSettings&);
  void (*view)(const CPrinterSettingsView&);
};

#define PS_GET(Name)                                                              \
  Getter {                                                                        \
    [](CPrinterSettings& s) { benchmark::DoNotOptimize(s.Name()); },              \
        [](const CPrinterSettingsView& v) { benchmark::DoNotOptimize(v.Name()); } \
  }

const Getter kGetters[] = {
    PS_GET(GetPageOrientation), PS_GET(GetResolution),
    PS_GET(QueryPrintQuality),  PS_GET(QueryPrintYResolution),
    PS_GET(GetColorDepth),      PS_GET(GetCompressionMethod),
    PS_GET(GetPrinterDither),   PS_GET(GetDitherColorThreshold),
#define PS_RECORD_FIELD(Id, offset, FieldShape, bytes)
#define PS_RECORD_SETTING(Id, Member, Type, ...) PS_GET(Get##Member),
#include "devmode/private_record_fields.inc"
    PS_GET(GetPageSize),        PS_GET(GetPageWidth),
    PS_GET(GetPageHeight),
};
#undef PS_GET

using Clock = std::chrono::steady_clock;

template <typename F>
double Seconds(F&& f) {
  const auto start = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_RecordSettersMembersVsOneEdit(benchmark::State& state) {
  ps::sim::Machine machine;
  machine.AddPrinter(kPrinter);
  ps::sim::ScopedInstall install(machine);
  CPrinterSettings settings(kPrinter);
  double members = 0;
  double edits = 0;
  for (auto _ : state) {
    members += Seconds([&] {
      for (const RecordSetter& s : kRecordSetters) s.member(settings);
    });
    edits += Seconds([&] {
      auto e = settings.BeginEdit();
      for (const RecordSetter& s : kRecordSetters) s.edit(e);
      benchmark::DoNotOptimize(e.Commit().status);
    });
    machine.ClearBroadcasts();
  }
  state.counters["members_per_edit"] = edits > 0 ? members / edits : 0;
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
    members += Seconds([&] {
      for (const Getter& g : kGetters) g.member(settings);
    });
    snapshots += Seconds([&] {
      const auto snap = settings.TakeSnapshot();
      for (const Getter& g : kGetters) g.view(snap);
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
