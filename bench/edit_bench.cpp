// What an edit and a snapshot save over the members on the in-memory
// stand-in. Each member is a transaction of its own (an open, a read, and for
// a setter a merge, a store and a broadcast); an edit of the 33 private-record
// settings is one read and one commit, a snapshot one read for all 44
// DEVMODE getters. Each benchmark times both ways in the same iterations and
// reports the ratio as a counter: members_per_edit should be near 33 and
// members_per_snapshot near 44 (an edit of 33 settings costs about one
// setter, a snapshot about one getter); getter_per_copy compares one getter
// with a bare copy of the DEVMODE.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

#define PS_SET(Name, value)                                 \
  RecordSetter {                                            \
    [](CPrinterSettings& s) { s.Set##Name(value); },        \
        [](CPrinterSettingsEdit& e) { e.Set##Name(value); } \
  }

const RecordSetter kRecordSetters[] = {
    PS_SET(CurImageFileFormat, IMAGE_FORMAT_TIFF),
    PS_SET(FillOrder, FILL_ORDER_LSB_FIRST),
    PS_SET(TiffJPEGQuality, 60),
    PS_SET(PageMode, PAGE_MODE_ONE_FILE),
    PS_SET(Segmentation, SEGMENTATION_ON),
    PS_SET(PrintMaxPage, 9),
    PS_SET(SaveMode, SAVE_MODE_ASK),
    PS_SET(ImageFilePath, "C:\\out"),
    PS_SET(ImageFileName, "page"),
    PS_SET(OverwriteExistingFile, true),
    PS_SET(AutoOpenMode, true),
    PS_SET(AllowRunNotifyApp, true),
    PS_SET(NotifyAppPath, "C:\\notify.exe"),
    PS_SET(CanRedirectToPrinter, true),
    PS_SET(RedirectPrinterName, "Other"),
    PS_SET(RedirectPrinterOffset_x, 3),
    PS_SET(RedirectPrinterOffset_y, 4),
    PS_SET(CanTransferToFtp, true),
    PS_SET(FtpHostName, "ftp.example"),
    PS_SET(FtpPort, 2121),
    PS_SET(FtpUserName, "user"),
    PS_SET(FtpPassword, "secret"),
    PS_SET(FtpDirector, "/in"),
    PS_SET(JPEGQuality, 80),
    PS_SET(JpegProgressive, true),
    PS_SET(TextCodeMode, 1),
    PS_SET(EmbedFonts, EMBED_FONTS_ALL),
    PS_SET(PdfVer, 5),
    PS_SET(PdfImageQuality, 70),
    PS_SET(PdfOpenNeedPassword, true),
    PS_SET(PdfOpenPassword, "pdf"),
    PS_SET(ForceFaxResolution, 1),
    PS_SET(SimulateVPrinterPaper, true),
};
#undef PS_SET
static_assert(std::size(kRecordSetters) == 33);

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
    PS_GET(GetPageOrientation),
    PS_GET(GetResolution),
    PS_GET(QueryPrintQuality),
    PS_GET(QueryPrintYResolution),
    PS_GET(GetColorDepth),
    PS_GET(GetCompressionMethod),
    PS_GET(GetPrinterDither),
    PS_GET(GetDitherColorThreshold),
    PS_GET(GetCurImageFileFormat),
    PS_GET(GetFillOrder),
    PS_GET(GetTiffJPEGQuality),
    PS_GET(GetPageMode),
    PS_GET(GetSegmentation),
    PS_GET(GetPrintMaxPage),
    PS_GET(GetSaveMode),
    PS_GET(GetImageFilePath),
    PS_GET(GetImageFileName),
    PS_GET(GetOverwriteExistingFile),
    PS_GET(GetAutoOpenMode),
    PS_GET(GetAllowRunNotifyApp),
    PS_GET(GetNotifyAppPath),
    PS_GET(GetCanRedirectToPrinter),
    PS_GET(GetRedirectPrinterName),
    PS_GET(GetRedirectPrinterOffset_x),
    PS_GET(GetRedirectPrinterOffset_y),
    PS_GET(GetCanTransferToFtp),
    PS_GET(GetFtpHostName),
    PS_GET(GetFtpPort),
    PS_GET(GetFtpUserName),
    PS_GET(GetFtpPassword),
    PS_GET(GetFtpDirector),
    PS_GET(GetJPEGQuality),
    PS_GET(GetJpegProgressive),
    PS_GET(GetTextCodeMode),
    PS_GET(GetEmbedFonts),
    PS_GET(GetPdfVer),
    PS_GET(GetPdfImageQuality),
    PS_GET(GetPdfOpenNeedPassword),
    PS_GET(GetPdfOpenPassword),
    PS_GET(GetForceFaxResolution),
    PS_GET(GetSimulateVPrinterPaper),
    PS_GET(GetPageSize),
    PS_GET(GetPageWidth),
    PS_GET(GetPageHeight),
};
#undef PS_GET
static_assert(std::size(kGetters) == 44);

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
