// No exception leaves the library, even when the stand-in's own containers
// find no memory: this binary replaces the global allocation functions so a
// test can make the k-th allocation and every one after it throw
// std::bad_alloc, for every k a member call reaches. Each call must return
// (with its fallback or doing nothing) and release what it took.
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devmode/heap_buffer.h"
#include "platform/sim/machine.h"
#include "printer_settings.h"
#include "settings_fixture.h"

namespace {

// Allocations left before they start to fail; negative: none fails.
std::atomic<long> gAllocationsLeft{-1};
std::atomic<long> gFailures{0};

void* Allocate(std::size_t size) {
  long left = gAllocationsLeft.load(std::memory_order_relaxed);
  while (left >= 0) {
    if (left == 0) {
      gFailures.fetch_add(1, std::memory_order_relaxed);
      throw std::bad_alloc();
    }
    if (gAllocationsLeft.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) break;
  }
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace ps::test {
namespace {

constexpr const char* kPrinter = "Starved Printer";

struct Member {
  std::string name;
  std::function<void(CPrinterSettings&)> call;
};

// Every member of the class, once.
std::vector<Member> EveryMember() {
  std::vector<Member> members = {
      {"GetPageOrientation", [](CPrinterSettings& s) { s.GetPageOrientation(); }},
      {"SetPageOrientation",
       [](CPrinterSettings& s) { s.SetPageOrientation(ORIENTATION_LANDSCAPE); }},
      {"GetResolution", [](CPrinterSettings& s) { s.GetResolution(); }},
      {"SetResolution", [](CPrinterSettings& s) { s.SetResolution(RESOLUTION_600); }},
      {"QueryPrintQuality", [](CPrinterSettings& s) { s.QueryPrintQuality(); }},
      {"QueryPrintYResolution", [](CPrinterSettings& s) { s.QueryPrintYResolution(); }},
      {"GetColorDepth", [](CPrinterSettings& s) { s.GetColorDepth(); }},
      {"SetColorDepth", [](CPrinterSettings& s) { s.SetColorDepth(COLOR_DEPTH_MONO); }},
      {"GetCompressionMethod", [](CPrinterSettings& s) { s.GetCompressionMethod(); }},
      {"SetCompressionMethod",
       [](CPrinterSettings& s) { s.SetCompressionMethod(COMPRESSION_LZW); }},
      {"GetPrinterDither", [](CPrinterSettings& s) { s.GetPrinterDither(); }},
      {"SetPrinterDither", [](CPrinterSettings& s) { s.SetPrinterDither(DITHER_ORDERED); }},
      {"GetDitherColorThreshold", [](CPrinterSettings& s) { s.GetDitherColorThreshold(); }},
      {"SetDitherColorThreshold",
       [](CPrinterSettings& s) { s.SetDitherColorThreshold(DITHER_COLOR_THRESHOLD_HIGH); }},
      {"GetPageHeader",
       [](CPrinterSettings& s) {
         tagPageHeader h;
         s.GetPageHeader(h);
       }},
      {"SetPageHeader", [](CPrinterSettings& s) { s.SetPageHeader("head", 10, "Arial", 1, 2); }},
      {"GetPageFooter",
       [](CPrinterSettings& s) {
         tagPageFooter f;
         s.GetPageFooter(f);
       }},
      {"SetPageFooter", [](CPrinterSettings& s) { s.SetPageFooter("foot", 10, "Arial", 1, 2); }},
      {"GetForceExcelPage", [](CPrinterSettings& s) { s.GetForceExcelPage(); }},
      {"SetForceExcelPage", [](CPrinterSettings& s) { s.SetForceExcelPage(true); }},
      {"AddCustomPaper", [](CPrinterSettings& s) { s.AddCustomPaper("New", 100, 200, 2); }},
      {"AddCustomPaper existing",
       [](CPrinterSettings& s) { s.AddCustomPaper("Card", 100, 200, 2); }},
      {"DeleteCustomPaper", [](CPrinterSettings& s) { s.DeleteCustomPaper("Card"); }},
      {"SetPageSize", [](CPrinterSettings& s) { s.SetPageSize(300); }},
      {"SetPaperByName", [](CPrinterSettings& s) { s.SetPaperByName("Card"); }},
      {"GetPageSize", [](CPrinterSettings& s) { s.GetPageSize(); }},
      {"GetPageWidth", [](CPrinterSettings& s) { s.GetPageWidth(); }},
      {"GetPageHeight", [](CPrinterSettings& s) { s.GetPageHeight(); }},
      {"SetPageWidth", [](CPrinterSettings& s) { s.SetPageWidth(1234); }},
      {"SetPageHeight", [](CPrinterSettings& s) { s.SetPageHeight(2345); }},
      {"QueryCustomPaper", [](CPrinterSettings& s) { s.QueryCustomPaper("card"); }},
      {"QueryCustomPaperSize",
       [](CPrinterSettings& s) {
         int w = 0;
         int h = 0;
         s.QueryCustomPaperSize("card", &w, &h);
       }},
      {"SetPrinterName", [](CPrinterSettings& s) { s.SetPrinterName(kPrinter); }},
      {"copy", [](CPrinterSettings& s) { CPrinterSettings copy(s); }},
  };
  for (const NumericSetting& n : RecordNumericSettings()) {
    members.push_back({std::string("Get") + n.name, [g = n.get](CPrinterSettings& s) { g(s); }});
    members.push_back({std::string("Set") + n.name, [f = n.set](CPrinterSettings& s) { f(s, 7); }});
  }
  for (const TextSetting& t : RecordTextSettings()) {
    members.push_back({std::string("Get") + t.name, [g = t.get](CPrinterSettings& s) { g(s); }});
    members.push_back(
        {std::string("Set") + t.name, [f = t.set](CPrinterSettings& s) { f(s, "text"); }});
  }
  return members;
}

TEST(AllocationFailure, EveryMemberReturnsAndReleasesWhatItTook) {
  for (const Member& member : EveryMember()) {
    int failedRuns = 0;
    for (long k = 0;; ++k) {
      ASSERT_LT(k, 5000) << member.name << " never ran to its end";
      sim::Machine machine;
      ASSERT_TRUE(machine.AddPrinter(kPrinter));
      const std::string papers = std::string("Software\\") + kPrinter + "\\CustomPapers";
      machine.WriteDword(sim::Hive::LocalMachine, sim::View::View64, papers + "\\Card", "ID", 300);
      machine.WriteDword(sim::Hive::LocalMachine, sim::View::View64, papers, "Width", 1000);
      machine.WriteDword(sim::Hive::CurrentUser, sim::View::Default,
                         std::string("Software\\") + kPrinter + "\\PageHeader", "FontSize", 9);
      sim::ScopedInstall install(machine);
      CPrinterSettings settings(kPrinter);

      gFailures = 0;
      gAllocationsLeft = k;
      bool threw = false;
      try {
        member.call(settings);
      } catch (...) {
        threw = true;
      }
      gAllocationsLeft = -1;

      EXPECT_FALSE(threw) << member.name << ": an exception left the library at allocation " << k;
      EXPECT_EQ(machine.OpenKeyCount(), 0) << member.name << " at allocation " << k;
      EXPECT_EQ(machine.OpenPrinterCount(), 0) << member.name << " at allocation " << k;
      EXPECT_EQ(HeapBuffer::LiveCountForTesting(), 0) << member.name << " at allocation " << k;
      if (threw) break;           // one report per member is enough
      if (gFailures == 0) break;  // the call ran to its end with k allocations to spare
      ++failedRuns;
    }
    EXPECT_GT(failedRuns, 0) << member.name << " allocated nothing";
  }
}

}  // namespace
}  // namespace ps::test
