// The library's free exports.
#include "printer_settings.h"

int nPrinterSettings = 0;

int fnPrinterSettings() { return 42; }
