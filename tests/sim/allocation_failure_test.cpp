// No exception leaves the library, even when the stand-in's own containers
// find no memory: this binary replaces the global allocation functions so a
// test can make the k-th allocation and every one after it (or that one
// alone) throw std::bad_alloc, for every k a member call or a C function
// reaches. Each call must return (with its fallback or doing nothing, a C
// function with a status other than PS_OK) and release what it took.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devmode/heap_buffer.h"
#include "platform/sim/machine.h"
#include "printer_settings.h"
#include "printer_settings_c.h"
#include "settings_fixture.h"

namespace {

// Allocations left before they start to fail; negative: none fails.
std::atomic<long> gAllocationsLeft{-1};
std::atomic<long> gFailures{0};
// Only the first that fails does, the later ones succeed again.
std::atomic<bool> gFailOnlyOne{false};
// While it lives, only the first allocation that fails does.
struct OnlyOneFails {
  OnlyOneFails() { gFailOnlyOne = true; }
  ~OnlyOneFails() { gFailOnlyOne = false; }
};

void* Allocate(std::size_t size) {
  long left = gAllocationsLeft.load(std::memory_order_relaxed);
  while (left >= 0) {
    if (left == 0) {
      gFailures.fetch_add(1, std::memory_order_relaxed);
      if (gFailOnlyOne.load(std::memory_order_relaxed)) gAllocationsLeft = -1;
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

// The machine every run starts from: a printer, a custom paper, the
// custom size and a page header.
void Furnish(sim::Machine& machine) {
  ASSERT_TRUE(machine.AddPrinter(kPrinter));
  const std::string papers = std::string("Software\\") + kPrinter + "\\CustomPapers";
  machine.WriteDword(sim::Hive::LocalMachine, sim::View::View64, papers + "\\Card", "ID", 300);
  machine.WriteDword(sim::Hive::LocalMachine, sim::View::View64, papers, "Width", 1000);
  machine.WriteDword(sim::Hive::CurrentUser, sim::View::Default,
                     std::string("Software\\") + kPrinter + "\\PageHeader", "FontSize", 9);
}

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
      Furnish(machine);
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

// ---- The C interface ----------------------------------------------------------

// What a C function works on: a printer's handle, an edit that set a value
// and a snapshot, made before allocations start to fail. A function that
// frees one of them nulls it.
struct CObjects {
  ps_printer* printer = nullptr;
  ps_edit* edit = nullptr;
  ps_snapshot* snapshot = nullptr;
  ~CObjects() {
    ps_snapshot_free(snapshot);
    ps_edit_abandon(edit);
    ps_close(printer);
  }
};

struct CFunction {
  std::string name;
  std::function<int(CObjects&)> call;  // the function's status
  bool allocates = true;
  // PS_OK with less done is what the call gives by design: the paper
  // catalogue lists a paper key it cannot read as missing, so the list
  // lacks it and a page-size whose paper was not read is named by its id.
  bool mayFallBack = false;
};

// Where the calls write their outputs.
char text[300];
ps_paper papers[64];
ps_page_band band;
std::size_t needed = 0;
int n = 0;

// What a call leaves: its outputs and what the machine holds (broadcasts
// aside: a store that was kept is announced at best).
struct Outcome {
  std::vector<std::uint8_t> outputs;
  std::optional<std::vector<std::uint8_t>> devMode;
  std::vector<std::optional<sim::RegValue>> values;
  std::vector<std::string> papers;
  bool operator==(const Outcome& o) const {
    auto same = [](const std::optional<sim::RegValue>& a, const std::optional<sim::RegValue>& b) {
      return a.has_value() == b.has_value() && (!a || (a->type == b->type && a->bytes == b->bytes));
    };
    if (outputs != o.outputs || devMode != o.devMode || papers != o.papers ||
        values.size() != o.values.size())
      return false;
    for (std::size_t i = 0; i < values.size(); ++i)
      if (!same(values[i], o.values[i])) return false;
    return true;
  }
};

void ClearOutputs() {
  std::memset(text, 0x5A, sizeof text);
  std::memset(papers, 0x5A, sizeof papers);
  std::memset(&band, 0x5A, sizeof band);
  needed = 12345;
  n = -12345;
}

Outcome OutcomeOf(const sim::Machine& machine) {
  Outcome o;
  auto add = [&](const void* p, std::size_t size) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    o.outputs.insert(o.outputs.end(), b, b + size);
  };
  add(text, sizeof text);
  add(papers, sizeof papers);
  add(&band, sizeof band);
  add(&needed, sizeof needed);
  add(&n, sizeof n);
  o.devMode = machine.UserDevMode(kPrinter);
  const std::string user = std::string("Software\\") + kPrinter;
  const std::string custom = user + "\\CustomPapers";
  for (const char* key : {"PageHeader", "PageFooter"})
    for (const char* name :
         {"Content", "FontName", "FontSize", "LeftMargin", "TopMargin", "BottomMargin"})
      o.values.push_back(
          machine.ReadValue(sim::Hive::CurrentUser, sim::View::Default, user + "\\" + key, name));
  o.values.push_back(
      machine.ReadValue(sim::Hive::CurrentUser, sim::View::Default, user, "ForceExcelPage"));
  o.papers = machine.SubKeys(sim::Hive::LocalMachine, sim::View::View64, custom);
  for (const std::string& paper : o.papers)
    for (const char* name : {"ID", "Width", "Height"})
      o.values.push_back(machine.ReadValue(sim::Hive::LocalMachine, sim::View::View64,
                                           custom + "\\" + paper, name));
  for (const char* name : {"Width", "Height"})
    o.values.push_back(machine.ReadValue(sim::Hive::LocalMachine, sim::View::View64, custom, name));
  return o;
}

// Every function of the C interface, once.
std::vector<CFunction> EveryCFunction() {
  return {
      {"ps_error_text", [](CObjects&) { return ps_error_text(PS_E_NO_MEMORY) != nullptr ? 0 : 1; },
       false},
      {"ps_schema_count", [](CObjects&) { return ps_schema_count() > 0 ? 0 : 1; }, false},
      {"ps_schema_entry", [](CObjects&) { return ps_schema_entry(0) != nullptr ? 0 : 1; }, false},
      {"ps_schema_find",
       [](CObjects&) { return ps_schema_find("jpeg-quality") != nullptr ? 0 : 1; }, false},
      {"ps_open",
       [](CObjects&) {
         ps_printer* p = nullptr;
         const int status = ps_open(kPrinter, &p);
         ps_close(p);
         return status;
       }},
      {"ps_close",
       [](CObjects& o) {
         ps_close(o.printer);
         o.printer = nullptr;
         return 0;
       },
       false},
      {"ps_get_int", [](CObjects& o) { return ps_get_int(o.printer, "jpeg-quality", &n); }},
      {"ps_get_int of a band",
       [](CObjects& o) { return ps_get_int(o.printer, "header-font-size", &n); }},
      {"ps_get_int of page-size",
       [](CObjects& o) { return ps_get_int(o.printer, "page-size", &n); }},
      {"ps_set_int", [](CObjects& o) { return ps_set_int(o.printer, "jpeg-quality", 33); }},
      {"ps_set_int of a band",
       [](CObjects& o) { return ps_set_int(o.printer, "header-font-size", 11); }},
      {"ps_set_int of page-size",
       [](CObjects& o) { return ps_set_int(o.printer, "page-size", 300); }},
      {"ps_set_int of page-width",
       [](CObjects& o) { return ps_set_int(o.printer, "page-width", 1234); }},
      {"ps_get_bool", [](CObjects& o) { return ps_get_bool(o.printer, "force-excel-page", &n); }},
      {"ps_set_bool", [](CObjects& o) { return ps_set_bool(o.printer, "force-excel-page", 1); }},
      {"ps_set_registry_values",
       [](CObjects& o) {
         const ps_setting_value values[] = {{"header-text", "head", 0},
                                            {"footer-font-size", nullptr, 9},
                                            {"force-excel-page", nullptr, 1}};
         return ps_set_registry_values(o.printer, values, std::size(values));
       }},
      {"ps_get_text",
       [](CObjects& o) {
         return ps_get_text(o.printer, "image-file-name", text, sizeof text, &needed);
       }},
      {"ps_get_text of page-size",
       [](CObjects& o) { return ps_get_text(o.printer, "page-size", text, sizeof text, &needed); },
       true, true},
      {"ps_get_text of a band",
       [](CObjects& o) {
         return ps_get_text(o.printer, "header-text", text, sizeof text, &needed);
       }},
      {"ps_set_text", [](CObjects& o) { return ps_set_text(o.printer, "image-file-name", "out"); }},
      {"ps_set_text of page-size",
       [](CObjects& o) { return ps_set_text(o.printer, "page-size", "Card"); }},
      {"ps_set_text of a band",
       [](CObjects& o) { return ps_set_text(o.printer, "header-text", "head"); }},
      {"ps_list_papers",
       [](CObjects& o) { return ps_list_papers(o.printer, papers, std::size(papers), &needed); },
       true, true},
      {"ps_add_paper", [](CObjects& o) { return ps_add_paper(o.printer, "New", 100, 200, &n); }},
      {"ps_add_paper existing",
       [](CObjects& o) { return ps_add_paper(o.printer, "Card", 100, 200, &n); }},
      {"ps_delete_paper", [](CObjects& o) { return ps_delete_paper(o.printer, "Card"); }},
      {"ps_select_paper", [](CObjects& o) { return ps_select_paper(o.printer, "Card"); }},
      {"ps_get_page_band",
       [](CObjects& o) { return ps_get_page_band(o.printer, PS_BAND_HEADER, &band); }},
      {"ps_set_page_band",
       [](CObjects& o) {
         ps_page_band b{};
         std::strcpy(b.content, "head");
         std::strcpy(b.font_name, "Arial");
         b.font_size = 10;
         return ps_set_page_band(o.printer, PS_BAND_FOOTER, &b);
       }},
      {"ps_edit_begin",
       [](CObjects& o) {
         ps_edit* e = nullptr;
         const int status = ps_edit_begin(o.printer, &e);
         ps_edit_abandon(e);
         return status;
       }},
      {"ps_edit_get_int", [](CObjects& o) { return ps_edit_get_int(o.edit, "jpeg-quality", &n); },
       false},
      // The edit's room for its changes was taken by its first setter.
      {"ps_edit_set_int", [](CObjects& o) { return ps_edit_set_int(o.edit, "jpeg-quality", 44); },
       false},
      {"ps_edit_set_int, an edit's first",
       [](CObjects& o) {
         ps_edit* fresh = nullptr;
         int status = ps_edit_begin(o.printer, &fresh);
         if (status == PS_OK) status = ps_edit_set_int(fresh, "jpeg-quality", 44);
         ps_edit_free(fresh);
         return status;
       }},
      {"ps_edit_set_int of page-size",
       [](CObjects& o) { return ps_edit_set_int(o.edit, "page-size", 300); }},
      {"ps_edit_get_bool",
       [](CObjects& o) { return ps_edit_get_bool(o.edit, "transfer-to-ftp", &n); }, false},
      {"ps_edit_set_bool",
       [](CObjects& o) { return ps_edit_set_bool(o.edit, "transfer-to-ftp", 1); }, false},
      {"ps_edit_get_text",
       [](CObjects& o) {
         return ps_edit_get_text(o.edit, "image-file-name", text, sizeof text, &needed);
       },
       false},
      {"ps_edit_set_text",
       [](CObjects& o) { return ps_edit_set_text(o.edit, "image-file-name", "e"); }, false},
      {"ps_edit_set_text of a long text",
       [](CObjects& o) {
         return ps_edit_set_text(o.edit, "image-file-name", "a text longer than a short one");
       }},
      // Texts longer together than the room the first setter took for them.
      {"ps_edit_set_text past the edit's room for texts",
       [](CObjects& o) {
         char longText[251];
         std::memset(longText, 'x', 250);
         longText[250] = '\0';
         int status = PS_OK;
         for (int i = 0; i < 4 && status == PS_OK; ++i)
           status = ps_edit_set_text(o.edit, "image-file-name", longText);
         return status;
       }},
      {"ps_edit_commit", [](CObjects& o) { return ps_edit_commit(o.edit); }},
      {"ps_edit_changed_count",
       [](CObjects& o) { return static_cast<int>(ps_edit_changed_count(o.edit)); }, false},
      {"ps_edit_changed_name",
       [](CObjects& o) { return ps_edit_changed_name(o.edit, 0) == nullptr ? 0 : 1; }, false},
      {"ps_edit_abandon",
       [](CObjects& o) {
         ps_edit_abandon(o.edit);
         o.edit = nullptr;
         return 0;
       },
       false},
      {"ps_snapshot_take",
       [](CObjects& o) {
         ps_snapshot* taken = nullptr;
         const int status = ps_snapshot_take(o.printer, &taken);
         ps_snapshot_free(taken);
         return status;
       }},
      {"ps_snapshot_get_int",
       [](CObjects& o) { return ps_snapshot_get_int(o.snapshot, "jpeg-quality", &n); }, false},
      {"ps_snapshot_get_bool",
       [](CObjects& o) { return ps_snapshot_get_bool(o.snapshot, "transfer-to-ftp", &n); }, false},
      {"ps_snapshot_get_text",
       [](CObjects& o) {
         return ps_snapshot_get_text(o.snapshot, "page-size", text, sizeof text, &needed);
       },
       true, true},
      {"ps_snapshot_free",
       [](CObjects& o) {
         ps_snapshot_free(o.snapshot);
         o.snapshot = nullptr;
         return 0;
       },
       false},
  };
}

// Runs the call on a fresh machine with allocations failing from the k-th
// (k negative: none fails); the call's status, and what it left.
struct CallRun {
  int status = -1;
  long failures = 0;
  Outcome outcome;
};
CallRun RunWithFailures(const CFunction& function, long k) {
  CallRun run;
  sim::Machine machine;
  Furnish(machine);
  sim::ScopedInstall install(machine);
  {
    CObjects objects;
    EXPECT_EQ(ps_open(kPrinter, &objects.printer), PS_OK);
    EXPECT_EQ(ps_edit_begin(objects.printer, &objects.edit), PS_OK);
    EXPECT_EQ(ps_edit_set_int(objects.edit, "jpeg-quality", 55), PS_OK);
    EXPECT_EQ(ps_snapshot_take(objects.printer, &objects.snapshot), PS_OK);
    ClearOutputs();
    gFailures = 0;
    gAllocationsLeft = k;
    run.status = function.call(objects);
    gAllocationsLeft = -1;
    run.failures = gFailures;
  }
  const std::string at = function.name + " at allocation " + std::to_string(k);
  EXPECT_EQ(machine.OpenKeyCount(), 0) << at;
  EXPECT_EQ(machine.OpenPrinterCount(), 0) << at;
  EXPECT_EQ(HeapBuffer::LiveCountForTesting(), 0) << at;
  run.outcome = OutcomeOf(machine);
  return run;
}

// A call that met a failed allocation returns a status other than PS_OK, or
// PS_OK having done all it does without failures (a failure it could do
// without, such as the announcement of a store that was kept).
TEST(AllocationFailure, EveryCFunctionFailsWithAStatusAndReleasesWhatItTook) {
  bool reachedNoMemory = false;
  for (const CFunction& function : EveryCFunction()) {
    const CallRun whole = RunWithFailures(function, -1);
    int failedRuns = 0;
    for (long k = 0;; ++k) {
      ASSERT_LT(k, 5000) << function.name << " never ran to its end";
      const CallRun run = RunWithFailures(function, k);
      if (run.failures == 0) break;  // the call ran to its end with k allocations to spare
      ++failedRuns;
      if (run.status == PS_OK && !function.mayFallBack) {
        EXPECT_TRUE(run.outcome == whole.outcome)
            << function.name << " at allocation " << k
            << ": PS_OK after a failed allocation, with less done than without one";
      }
      reachedNoMemory = reachedNoMemory || run.status == PS_E_NO_MEMORY;
    }
    if (function.allocates) {
      EXPECT_GT(failedRuns, 0) << function.name << " allocated nothing";
    } else {
      EXPECT_EQ(failedRuns, 0) << function.name << " allocates";
    }
  }
  EXPECT_TRUE(reachedNoMemory) << "no C function reported PS_E_NO_MEMORY";
}

// ---- An edit's setters out of memory -------------------------------------------

// An edit setter's call with the value it sets, and what it sets before
// allocations start to fail so that the call needs room the edit has not
// taken: the first setter takes the room for rows and texts; later ones
// take more when they outgrow it.
struct EditSetter {
  std::string name;
  bool overBytes;
  const char* setting;
  enum { Int, Bool, Text } kind;
  int number;
  std::string text;
  std::function<void(ps_edit*)> before;
};

std::string LongText(char c) { return std::string(250, c); }

std::vector<EditSetter> EveryEditSetterThatTakesRoom() {
  const auto nothing = [](ps_edit*) {};
  // Fills the room for rows; the next change takes more.
  const auto fillRows = [](ps_edit* e) {
    for (int i = 0; i < 2 * PRINTER_SETTING_COUNT; ++i)
      ASSERT_EQ(ps_edit_set_int(e, "jpeg-quality", 40 + i % 2), PS_OK);
  };
  // Fills most of the room for texts; the next long text takes more.
  const auto fillTexts = [](ps_edit* e) {
    for (int i = 0; i < 2; ++i)
      ASSERT_EQ(ps_edit_set_text(e, "image-file-name", LongText('x').c_str()), PS_OK);
  };
  std::vector<EditSetter> setters;
  for (const bool overBytes : {false, true}) {
    const std::string on = overBytes ? " over bytes" : " of a printer";
    const std::vector<EditSetter> rows = {
        {"ps_edit_set_int, first" + on, overBytes, "jpeg-quality", EditSetter::Int, 44, "",
         nothing},
        {"ps_edit_set_int past the rows' room" + on, overBytes, "jpeg-quality", EditSetter::Int, 44,
         "", fillRows},
        {"ps_edit_set_bool, first" + on, overBytes, "transfer-to-ftp", EditSetter::Bool, 1, "",
         nothing},
        {"ps_edit_set_text, first" + on, overBytes, "image-file-name", EditSetter::Text, 0, "e",
         nothing},
        {"ps_edit_set_text past the texts' room" + on, overBytes, "image-file-name",
         EditSetter::Text, 0, LongText('y'), fillTexts},
    };
    setters.insert(setters.end(), rows.begin(), rows.end());
  }
  // A printer's catalogue lists a paper key it cannot read as missing, so
  // there the page-size may be set with less memory: over bytes the papers
  // are the built-in ones.
  setters.push_back({"ps_edit_set_int of page-size, first over bytes", true, "page-size",
                     EditSetter::Int, 259, "", nothing});
  return setters;
}

int Set(ps_edit* edit, const EditSetter& s) {
  switch (s.kind) {
    case EditSetter::Int:
      return ps_edit_set_int(edit, s.setting, s.number);
    case EditSetter::Bool:
      return ps_edit_set_bool(edit, s.setting, s.number);
    case EditSetter::Text:
      break;
  }
  return ps_edit_set_text(edit, s.setting, s.text.c_str());
}

// The setting as the edit reads it, as text or number.
std::string Read(ps_edit* edit, const EditSetter& s) {
  if (s.kind == EditSetter::Text) {
    char read[300] = "sentinel";
    EXPECT_EQ(ps_edit_get_text(edit, s.setting, read, sizeof read, nullptr), PS_OK) << s.name;
    return read;
  }
  int read = -12345;
  EXPECT_EQ(ps_edit_get_int(edit, s.setting, &read), PS_OK) << s.name;
  return std::to_string(read);
}

std::vector<std::uint8_t> BytesOf(ps_edit* edit) {
  std::size_t size = 0;
  EXPECT_EQ(ps_devmode_edit_bytes(edit, nullptr, 0, &size), PS_E_BUFFER_TOO_SMALL);
  std::vector<std::uint8_t> bytes(size, 0x5A);
  EXPECT_EQ(ps_devmode_edit_bytes(edit, bytes.data(), bytes.size(), nullptr), PS_OK);
  return bytes;
}

// A setter whose edit cannot take room for the change says PS_E_NO_MEMORY,
// with a message naming the setting, and keeps nothing: the edit's bytes
// and the value it reads stay as they were, and a commit that follows does
// not store the change. One allocation fails, the k-th of the call, so that
// the message finds room.
TEST(AllocationFailure, AnEditSetterWithoutRoomForItsChangeSaysNoMemoryAndKeepsNothing) {
  const OnlyOneFails onlyOne;
  for (const EditSetter& setter : EveryEditSetterThatTakesRoom()) {
    int failedRuns = 0;
    for (long k = 0;; ++k) {
      ASSERT_LT(k, 5000) << setter.name << " never ran to its end";
      const std::string at = setter.name + " at allocation " + std::to_string(k);
      sim::Machine machine;
      Furnish(machine);
      sim::ScopedInstall install(machine);
      ps_printer* printer = nullptr;
      ASSERT_EQ(ps_open(kPrinter, &printer), PS_OK);
      ps_edit* edit = nullptr;
      ASSERT_EQ(ps_edit_begin(printer, &edit), PS_OK);
      if (setter.overBytes) {
        const std::vector<std::uint8_t> read = BytesOf(edit);
        ps_edit_free(edit);
        edit = nullptr;
        ASSERT_EQ(ps_devmode_edit_begin(read.data(), read.size(), &edit), PS_OK);
      }
      setter.before(edit);
      const unsigned changed = ps_edit_changed_count(edit);
      const std::string value = Read(edit, setter);
      const std::vector<std::uint8_t> bytes = BytesOf(edit);

      gFailures = 0;
      gAllocationsLeft = k;
      const int status = Set(edit, setter);
      gAllocationsLeft = -1;
      const std::string message = ps_last_error_message();
      const long failures = gFailures;

      if (failures != 0) {
        ++failedRuns;
        EXPECT_EQ(status, PS_E_NO_MEMORY) << at;
        EXPECT_NE(message.find(setter.setting), std::string::npos) << at << ": " << message;
        EXPECT_NE(message.find("memory"), std::string::npos) << at << ": " << message;
        EXPECT_EQ(ps_edit_changed_count(edit), changed) << at;
        EXPECT_EQ(Read(edit, setter), value) << at;
        EXPECT_TRUE(BytesOf(edit) == bytes) << at << ": the edit's copy changed";
        if (!setter.overBytes) {
          EXPECT_EQ(ps_edit_commit(edit), PS_OK) << at;
          EXPECT_EQ(Read(edit, setter), value) << at << ": the commit stored the change";
        }
      }
      ps_edit_free(edit);
      ps_close(printer);
      if (failures == 0) {
        EXPECT_EQ(status, PS_OK) << at;
        break;  // the call ran to its end with k allocations to spare
      }
    }
    EXPECT_GT(failedRuns, 0) << setter.name << " allocated nothing";
  }
}

// ---- A commit that makes its changes again ---------------------------------------

int PrinterReads(ps_printer* printer, const char* setting) {
  int read = -12345;
  EXPECT_EQ(ps_get_int(printer, setting, &read), PS_OK) << setting;
  return read;
}

// Another writer stored between the edit's read and its commit, so the
// commit makes the edit's changes again on the fresh read. A change that
// finds no room then must not leave the others stored as if the commit
// were whole: PS_OK means every change is stored, anything else that none
// is. One allocation fails, the k-th of the commit.
TEST(AllocationFailure, ACommitWhoseChangesFindNoRoomOnTheFreshReadStoresNone) {
  const OnlyOneFails onlyOne;
  struct Change {
    const char* setting;
    int value;
  };
  const Change changes[] = {{"jpeg-quality", 61}, {"page-size", 259}};
  int failedRuns = 0;
  for (long k = 0;; ++k) {
    ASSERT_LT(k, 5000) << "the commit never ran to its end";
    const std::string at = "commit at allocation " + std::to_string(k);
    sim::Machine machine;
    Furnish(machine);
    sim::ScopedInstall install(machine);
    ps_printer* printer = nullptr;
    ASSERT_EQ(ps_open(kPrinter, &printer), PS_OK);
    int before[std::size(changes)];
    for (std::size_t i = 0; i < std::size(changes); ++i)
      before[i] = PrinterReads(printer, changes[i].setting);
    ps_edit* edit = nullptr;
    ASSERT_EQ(ps_edit_begin(printer, &edit), PS_OK);
    for (const Change& c : changes) ASSERT_EQ(ps_edit_set_int(edit, c.setting, c.value), PS_OK);
    ASSERT_EQ(ps_set_bool(printer, "transfer-to-ftp", 1), PS_OK);  // the other writer

    gFailures = 0;
    gAllocationsLeft = k;
    const int status = ps_edit_commit(edit);
    gAllocationsLeft = -1;
    const long failures = gFailures;

    for (std::size_t i = 0; i < std::size(changes); ++i) {
      const int read = PrinterReads(printer, changes[i].setting);
      if (status == PS_OK)
        EXPECT_EQ(read, changes[i].value) << at << ": PS_OK, and " << changes[i].setting;
      else
        EXPECT_EQ(read, before[i]) << at << ": status " << status << ", and " << changes[i].setting;
    }
    ps_edit_free(edit);
    ps_close(printer);
    if (failures == 0) {
      EXPECT_EQ(status, PS_OK) << at;
      break;  // the commit ran to its end with k allocations to spare
    }
    ++failedRuns;
  }
  EXPECT_GT(failedRuns, 0) << "the commit allocated nothing";
}

}  // namespace
}  // namespace ps::test
