// Threads of one host that change one printer at once: each sets a text
// setting of its own, over and over, and reads it back after every set. A
// commit that started from a DEVMODE read before another thread's store would
// put that thread's old value back; none may.
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "printer_settings.h"
#include "support/test_machine.h"

namespace ps::test {
namespace {

struct Writer {
  const char* name;
  void (CPrinterSettings::*set)(const char*);
  const char* (CPrinterSettings::*get)();
};
const Writer kWriters[] = {
    {"image-file-name", &CPrinterSettings::SetImageFileName, &CPrinterSettings::GetImageFileName},
    {"notify-app-path", &CPrinterSettings::SetNotifyAppPath, &CPrinterSettings::GetNotifyAppPath},
    {"redirect-printer-name", &CPrinterSettings::SetRedirectPrinterName,
     &CPrinterSettings::GetRedirectPrinterName},
    {"ftp-host-name", &CPrinterSettings::SetFtpHostName, &CPrinterSettings::GetFtpHostName},
};
constexpr int kSets = 60;

std::string ValueOf(int writer, int n) {
  return "w" + std::to_string(writer) + "-" + std::to_string(n);
}

class ConcurrentUpdatesTest : public MachineTest {};

TEST_F(ConcurrentUpdatesTest, ThreadsSettingTheirOwnSettingsLoseNoUpdate) {
  // Under Wine's heap checks, spooler calls from threads of one process at
  // once now and then report a heap block overwritten, in Wine's spooler: a
  // program of four threads making bare spooler calls, none of this library
  // (open, read level 2, DocumentPropertiesA, store level 2, close; 60 rounds
  // each), reports it too, on this suite's test driver (2 of 16 runs) and on
  // Wine's own PostScript driver (1 of 16); with one thread making all 240
  // rounds, none of 12 runs did. The plain run under Wine checks the
  // behaviour.
  if (const char* debug = std::getenv("WINEDEBUG"); debug != nullptr && std::strstr(debug, "heap"))
    GTEST_SKIP() << "not under Wine's heap checks";
  const std::string printer = machine().AddVirtualPrinter("Threads printer");
  int lost[std::size(kWriters)] = {};
  std::vector<std::thread> threads;
  for (int w = 0; w < static_cast<int>(std::size(kWriters)); ++w) {
    threads.emplace_back([&, w] {
      const Writer& writer = kWriters[w];
      CPrinterSettings s(printer.c_str());
      for (int n = 0; n < kSets; ++n) {
        const std::string value = ValueOf(w, n);
        (s.*writer.set)(value.c_str());
        if (value != (s.*writer.get)()) ++lost[w];
      }
    });
  }
  for (auto& t : threads) t.join();
  CPrinterSettings s(printer.c_str());
  for (int w = 0; w < static_cast<int>(std::size(kWriters)); ++w) {
    EXPECT_EQ(lost[w], 0) << kWriters[w].name << ": updates read back as another's old value";
    EXPECT_EQ((s.*kWriters[w].get)(), ValueOf(w, kSets - 1)) << kWriters[w].name;
  }
}

}  // namespace
}  // namespace ps::test
