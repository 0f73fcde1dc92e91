// Putting the user's DEVMODE back to the printer's own default: the
// printer's global DEVMODE (GetPrinter level 8) stored as the user's level-9
// DEVMODE, when the platform keeps the two apart and they differ.
#include <cstdint>
#include <cstring>

#include "devmode/devmode_access.h"
#include "devmode/heap_buffer.h"
#include "devmode/printer_record.h"
#include "platform/platform.h"
#include "platform/scoped_printer.h"
#include "platform/scoped_update.h"
#include "printer_settings.h"

namespace ps {
namespace {

using platform::DevModeA;

// The printer's record of `level` with a DEVMODE held whole; a DEVMODE cut
// short is not one to store or to compare.
PrinterRecord WholeRecord(platform::PrinterHandle printer, std::uint32_t level) {
  PrinterRecord r = FetchPrinterRecord(printer, level);
  if (r.fetch == PrinterRecord::Fetch::Got && ClaimedSize(r.devMode) > r.held)
    r.fetch = PrinterRecord::Fetch::Refused;
  return r;
}

RESET_STATUS Reset(const char* name) {
  platform::ScopedPrinter printer;
  if (name == nullptr || std::strlen(name) >= DevModeAccess::kNameCapacity || !printer.Open(name))
    return RESET_PRINTER_GONE;
  platform::ScopedUpdate update(printer.get());
  if (!update.Begun()) return RESET_STORE_FAILED;

  const PrinterRecord global = WholeRecord(printer.get(), 8);
  if (global.fetch != PrinterRecord::Fetch::Got) return RESET_NOT_OFFERED;
  const std::size_t globalBytes = ClaimedSize(global.devMode);
  const PrinterRecord user = WholeRecord(printer.get(), 9);
  switch (user.fetch) {
    case PrinterRecord::Fetch::NoDevMode:
      return RESET_ALREADY_DEFAULT;  // the user has none of their own
    case PrinterRecord::Fetch::Refused:
      return RESET_PRINTER_GONE;
    case PrinterRecord::Fetch::Got:
      if (ClaimedSize(user.devMode) == globalBytes &&
          std::memcmp(user.devMode, global.devMode, globalBytes) == 0)
        return RESET_ALREADY_DEFAULT;
      break;
  }

  // The level-9 record to store: the pointer, then a copy of the global
  // DEVMODE, aligned as the spooler packs it.
  constexpr std::size_t kAt = (sizeof(platform::PrinterInfo9) + 7) & ~std::size_t{7};
  HeapBuffer record(kAt + globalBytes);
  if (record.empty()) return RESET_STORE_FAILED;
  std::memcpy(record.data() + kAt, global.devMode, globalBytes);
  const platform::PrinterInfo9 info{reinterpret_cast<DevModeA*>(record.data() + kAt)};
  std::memcpy(record.data(), &info, sizeof info);
  if (!platform::TheSpooler().SetPrinterA(printer.get(), 9, record.data(), 0))
    return RESET_STORE_FAILED;
  AnnounceDevModeChange(name);
  // Done only when the span's end kept the store.
  return update.End() ? RESET_DONE : RESET_STORE_FAILED;
}

}  // namespace
}  // namespace ps

RESET_STATUS CPrinterSettings::ResetToPrinterDefaults() {
  try {
    return ps::Reset(printerName_);
  } catch (...) {
    return RESET_PRINTER_GONE;
  }
}
