// A one-file host: turns the printer named on the command line (else
// "Virtual Printer") to landscape and back to portrait, reading each back.
#include <cstdio>

#include "printer_settings.h"

int main(int argc, char** argv) {
  const char* printer = argc > 1 ? argv[1] : "Virtual Printer";
  CPrinterSettings settings(printer);
  int failures = 0;
  const ORIENTATION sequence[] = {ORIENTATION_LANDSCAPE, ORIENTATION_PORTRAIT};
  for (ORIENTATION wanted : sequence) {
    settings.SetPageOrientation(wanted);
    const ORIENTATION got = settings.GetPageOrientation();
    if (got != wanted) {
      std::printf("orientation %d read back as %d\n", wanted, got);
      ++failures;
    }
  }
  if (failures == 0) std::printf("%s: orientation set and read back\n", printer);
  return failures == 0 ? 0 : 1;
}
