// The "ForceExcelPage" flag, a value of the printer's own branch of the
// current user's registry, reached through the wide calls in the default
// view.
#include "platform/platform.h"
#include "platform/scoped_key.h"
#include "printer_settings.h"
#include "registry_prefs/prefs_paths.h"

namespace {

constexpr ps::platform::WChar kForceExcelPageName[] = u"ForceExcelPage";

}  // namespace

bool CPrinterSettings::GetForceExcelPage() {
  ps::platform::WChar path[ps::prefs::kBranchPathCapacity];
  if (!ps::prefs::WideBranchPath(printerName_, path)) return false;
  ps::platform::ScopedKey key;
  if (key.OpenW(ps::platform::kHkeyCurrentUser, path, ps::platform::kKeyRead) !=
      ps::platform::kErrorSuccess)
    return false;
  std::uint32_t value = 0;
  key.QueryDword(kForceExcelPageName, &value);
  return value != 0;
}

void CPrinterSettings::SetForceExcelPage(bool force) {
  ps::platform::WChar path[ps::prefs::kBranchPathCapacity];
  if (!ps::prefs::WideBranchPath(printerName_, path)) return;
  ps::platform::ScopedKey key;
  if (key.OpenW(ps::platform::kHkeyCurrentUser, path, ps::platform::kKeyWrite) !=
          ps::platform::kErrorSuccess &&
      key.CreateW(ps::platform::kHkeyCurrentUser, path, ps::platform::kKeyWrite) !=
          ps::platform::kErrorSuccess)
    return;
  key.SetDword(kForceExcelPageName, force ? 1u : 0u);
}
