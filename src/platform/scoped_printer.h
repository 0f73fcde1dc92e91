// An open spooler handle that closes itself when it goes out of scope. It
// only calls the Spooler interface, so it is the same on every platform.
#pragma once

#include "platform/scoped_handle.h"
#include "platform/types.h"

namespace ps::platform {

struct PrinterHandleTraits {
  using Handle = PrinterHandle;
  static constexpr PrinterHandle kNone = 0;
  static void Close(PrinterHandle handle);  // ClosePrinter
};

class ScopedPrinter : public ScopedHandle<PrinterHandleTraits> {
 public:
  // OpenPrinterA; any printer held before is closed first. defaults may be
  // null. True when the spooler handed out a handle.
  bool Open(const char* name, const PrinterDefaultsA* defaults = nullptr);
};

}  // namespace ps::platform
