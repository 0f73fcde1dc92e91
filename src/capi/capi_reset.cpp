// Reset through the C interface: the member's reset, its outcome as a
// status.
#include "capi/capi_support.h"
#include "printer_settings.h"

namespace ps::capi {
namespace {

// *changed is written for the two outcomes that return PS_OK, 1 after a reset and 0 when nothing
// differed; on a refusal it keeps its old value. A null changed is allowed.
int Reset(ps_printer* printer, int* changed) {
  if (printer == nullptr) return PS_E_INVALID_ARGUMENT;
  CPrinterSettings settings(printer->name);
  switch (settings.ResetToPrinterDefaults()) {
    case RESET_DONE:
      if (changed != nullptr) *changed = 1;
      return PS_OK;
    case RESET_ALREADY_DEFAULT:
      if (changed != nullptr) *changed = 0;
      return PS_OK;
    case RESET_NOT_OFFERED:
      return PS_E_NOT_APPLICABLE;
    case RESET_STORE_FAILED:
      return PS_E_NOT_STORED;
    case RESET_PRINTER_GONE:
      break;
  }
  // Reached when the reset found the printer gone; probing it again chooses between no such
  // printer and an unreadable store.
  return EmptyAccessStatus(*printer);
}

}  // namespace
}  // namespace ps::capi

extern "C" int PS_CALL ps_reset(ps_printer* printer, int* changed) {
  return ps::capi::Guarded([&] { return ps::capi::Reset(printer, changed); }, "reset");
}
