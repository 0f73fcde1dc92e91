// What an edit and a snapshot save over the members under Wine, through the
// real spooler and a printer of the stand-in driver (Debian has no MinGW
// build of Google Benchmark, so this program times on its own). Each round
// times both ways back to back: every private-record setter called as a
// member (33 today) against one edit of the same and its Commit(), and every
// DEVMODE getter as a member (44 today) against one snapshot and its getters. The table gives each
// ratio's median over the rounds and the median times. The calls come from setting_calls.h, as in
// the benchmarks over the stand-in.
//
//   wine_ratios [--short] [--rounds N]
//
// --short runs three rounds, for the test command. The program fails only
// when the printer cannot be had or an edit does not store; it judges no
// time.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "printer_settings.h"
#include "setting_calls.h"
#include "stopwatch.h"
#include "win32/test_driver_install.h"

namespace {

constexpr char kPrinter[] = "Ratio Printer";
constexpr DWORD kErrorPrinterAlreadyExists = 1802;

using ps::bench::Seconds;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Per-call and one-object times of each round.
struct Rounds {
  std::vector<double> members, objects, ratios;
  void Add(double member, double object) {
    members.push_back(member);
    objects.push_back(object);
    ratios.push_back(object > 0 ? member / object : 0);
  }
};

bool AddPrinter() {
  if (!ps::test::InstallTestDriver()) {
    std::printf("the driver could not be installed: %lu\n", GetLastError());
    return false;
  }
  if (!ps::test::AddTestDriverPrinter(L"Ratio Printer") &&
      GetLastError() != kErrorPrinterAlreadyExists) {
    std::printf("the printer could not be added: %lu\n", GetLastError());
    return false;
  }
  return true;
}

void DeletePrinterNamed(const char* name) {
  HANDLE handle = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterA(const_cast<char*>(name), &handle, &defaults)) return;
  DeletePrinter(handle);
  ClosePrinter(handle);
}

void PrintRow(std::size_t calls, const char* member, const char* object, const Rounds& r) {
  char what[64];
  std::snprintf(what, sizeof what, "%zu %s vs one %s", calls, member, object);
  std::printf("%-28s %10.1f %12.1f %8.1f\n", what, Median(r.members) / calls * 1e6,
              Median(r.objects) * 1e6, Median(r.ratios));
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 11;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--short") == 0) {
      rounds = 3;
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: wine_ratios [--short] [--rounds N]\n");
      return 2;
    }
  }
  if (!AddPrinter()) return 1;
  CPrinterSettings settings(kPrinter);
  settings.SetJPEGQuality(50);  // the user has a DEVMODE of their own from here

  using ps::bench::CallGetters;
  using ps::bench::CallRecordSetters;
  Rounds setters;
  Rounds getters;
  bool stored = true;
  for (int round = 0; round < rounds; ++round) {
    const double members = Seconds([&] { CallRecordSetters(settings); });
    const double edit = Seconds([&] {
      auto e = settings.BeginEdit();
      CallRecordSetters(e);
      stored = e.Commit().status == COMMIT_STORED && stored;
    });
    setters.Add(members, edit);
    const double memberReads = Seconds([&] { CallGetters(settings); });
    const double snapshot = Seconds([&] {
      const auto snap = settings.TakeSnapshot();
      CallGetters(snap);
    });
    getters.Add(memberReads, snapshot);
  }
  DeletePrinterNamed(kPrinter);

  std::printf("%d-bit build, median of %d rounds\n", static_cast<int>(sizeof(void*) * 8), rounds);
  std::printf("%-28s %10s %12s %8s\n", "", "member, us", "object, us", "ratio");
  PrintRow(ps::bench::kRecordSetterCount, "setters", "edit", setters);
  PrintRow(ps::bench::kGetterCount, "getters", "snapshot", getters);
  if (!stored) {
    std::printf("an edit's commit did not store\n");
    return 1;
  }
  return 0;
}
