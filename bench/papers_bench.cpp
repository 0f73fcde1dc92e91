// What adding a custom paper costs as the printer's catalogue grows. Each
// add builds the catalogue once, so the time per add should grow in step
// with the number of papers already there (about ten times per ten times
// more papers), not with its square. BM_BuildPaperCatalogue times one
// build alone: an add should cost about one build at every size, whatever a
// registry's own lookups cost.
#include <string>

#include <benchmark/benchmark.h>

#include "papers/paper_catalogue.h"
#include "platform/sim/machine.h"
#include "printer_settings.h"

namespace {

constexpr const char* kPrinter = "Bench Printer";
const std::string kPapersKey = std::string("Software\\") + kPrinter + "\\CustomPapers";

// A printer with `papers` custom papers, ids 300 upwards, so that a new
// paper's id is the first one above them all.
void AddPapers(ps::sim::Machine& machine, int papers) {
  for (int i = 0; i < papers; ++i) {
    const std::string key = kPapersKey + "\\Paper " + std::to_string(i);
    machine.WriteDword(ps::sim::Hive::LocalMachine, ps::sim::View::View64, key, "ID",
                       static_cast<std::uint32_t>(300 + i));
    machine.WriteDword(ps::sim::Hive::LocalMachine, ps::sim::View::View64, key, "Width", 2100);
    machine.WriteDword(ps::sim::Hive::LocalMachine, ps::sim::View::View64, key, "Height", 2970);
  }
}

void BM_AddCustomPaper(benchmark::State& state) {
  const int papers = static_cast<int>(state.range(0));
  ps::sim::Machine machine;
  machine.AddPrinter(kPrinter);
  ps::sim::ScopedInstall install(machine);
  AddPapers(machine, papers);
  CPrinterSettings settings(kPrinter);

  for (auto _ : state) {
    const int id = settings.AddCustomPaper("Added paper", 21.0, 29.7, 2);
    benchmark::DoNotOptimize(id);
    if (id != 300 + papers) state.SkipWithError("unexpected id");
    // Back to `papers` papers for the next round.
    state.PauseTiming();
    machine.DeleteTree(ps::sim::Hive::LocalMachine, ps::sim::View::View64,
                       kPapersKey + "\\Added paper");
    state.ResumeTiming();
  }
  state.SetComplexityN(papers);
}
BENCHMARK(BM_AddCustomPaper)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

void BM_BuildPaperCatalogue(benchmark::State& state) {
  const int papers = static_cast<int>(state.range(0));
  ps::sim::Machine machine;
  machine.AddPrinter(kPrinter);
  ps::sim::ScopedInstall install(machine);
  AddPapers(machine, papers);

  for (auto _ : state) {
    const ps::papers::PaperCatalogue catalogue = ps::papers::BuildPaperCatalogue(u"Bench Printer");
    if (catalogue.size() != static_cast<std::size_t>(papers) + 4)
      state.SkipWithError("unexpected catalogue");
    benchmark::DoNotOptimize(catalogue.begin());
  }
  state.SetComplexityN(papers);
}
BENCHMARK(BM_BuildPaperCatalogue)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

}  // namespace
