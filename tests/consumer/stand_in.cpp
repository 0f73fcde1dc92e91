// A host's own test over a fresh stand-in machine, with nothing but the
// installed headers: the setting it makes is the one the machine stores.
#include <cstdio>

#include "printer_settings.h"
#include "printer_settings_sim.h"

int main() {
  ps::sim::Machine machine;
  if (!machine.AddPrinter("Host Test Printer")) return 1;
  ps::sim::ScopedInstall install(machine);

  CPrinterSettings settings("Host Test Printer");
  settings.SetPageOrientation(ORIENTATION_LANDSCAPE);
  const bool readBack = settings.GetPageOrientation() == ORIENTATION_LANDSCAPE;
  const bool stored = machine.UserDevMode("Host Test Printer").has_value();
  const bool notified = machine.DevModeChangeCount("Host Test Printer") > 0;
  std::printf("read back %d, stored %d, notified %d\n", readBack, stored, notified);
  return readBack && stored && notified ? 0 : 1;
}
