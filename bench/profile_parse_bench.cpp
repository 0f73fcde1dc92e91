// What reading a profile's JSON costs as its number of keys grows: each key
// is looked up as it is added (a key given twice is refused), so the time
// per key should stay about the same from 1,000 keys to 100,000, not grow
// with their number.
#include <string>

#include <benchmark/benchmark.h>

#include "json_input.h"

namespace {

std::string ProfileOfKeys(int keys) {
  std::string text = R"({"printer-settings-profile": 1, "settings": {)";
  for (int i = 0; i < keys; ++i) {
    text += (i == 0 ? "\"key-" : ", \"key-") + std::to_string(i) + "\": " + std::to_string(i);
  }
  return text + "}}";
}

void BM_ParseProfileOfManyKeys(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  const std::string text = ProfileOfKeys(keys);
  for (auto _ : state) {
    benchmark::DoNotOptimize(pstool::ParseJsonInput(text, "bench.json", "a JSON profile"));
  }
  state.SetItemsProcessed(state.iterations() * keys);
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseProfileOfManyKeys)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
