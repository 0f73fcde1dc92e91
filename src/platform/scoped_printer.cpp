/*
 * Opens a printer through the spooler and keeps its handle, closing any earlier one first even if
 * the open then fails.
 */
#include "platform/scoped_printer.h"

#include "platform/platform.h"

namespace ps::platform {

void PrinterHandleTraits::Close(PrinterHandle handle) { TheSpooler().ClosePrinter(handle); }

bool ScopedPrinter::Open(const char* name, const PrinterDefaultsA* defaults) {
  Close();
  PrinterHandle handle = PrinterHandleTraits::kNone;
  if (!TheSpooler().OpenPrinterA(name, &handle, defaults)) return false;
  Reset(handle);
  return IsOpen();
}

}  // namespace ps::platform
