// The "ForceExcelPage" flag, a value of the printer's own branch of the
// current user's registry, reached through the wide calls in the default
// view.
#include "platform/platform.h"
#include "platform/scoped_key.h"
#include "printer_settings.h"
#include "registry_prefs/page_bands.h"
#include "registry_prefs/prefs_paths.h"

namespace ps::prefs {
namespace {

constexpr platform::WChar kForceExcelPageName[] = u"ForceExcelPage";

}  // namespace

PrefsRead ReadForceExcelPage(const char* printer, bool* force) {
  platform::WChar path[kBranchPathCapacity];
  // A refused name returns before the flag is written; a failed open below sets it to false.
  if (!WideBranchPath(printer, path)) return PrefsRead::Unreachable;
  platform::ScopedKey key;
  const long opened = key.OpenW(platform::kHkeyCurrentUser, path, platform::kKeyRead);
  if (opened != platform::kErrorSuccess) {
    *force = false;
    // Only a missing key counts as NoKey; a denied open, for example, is Unreachable.
    return opened == platform::kErrorFileNotFound ? PrefsRead::NoKey : PrefsRead::Unreachable;
  }
  std::uint32_t value = 0;
  // The query's result is not checked: value starts at 0, so a missing value reads as false and
  // still returns Read.
  key.QueryDword(kForceExcelPageName, &value);
  *force = value != 0;
  return PrefsRead::Read;
}

bool WriteForceExcelPage(const char* printer, bool force) {
  platform::WChar path[kBranchPathCapacity];
  if (!WideBranchPath(printer, path)) return false;
  platform::ScopedKey key;
  // The key is created only when opening fails, and either call leaves it open for writing.
  if (key.OpenW(platform::kHkeyCurrentUser, path, platform::kKeyWrite) != platform::kErrorSuccess &&
      key.CreateW(platform::kHkeyCurrentUser, path, platform::kKeyWrite) != platform::kErrorSuccess)
    return false;
  return key.SetDword(kForceExcelPageName, force ? 1u : 0u);
}

}  // namespace ps::prefs

bool CPrinterSettings::GetForceExcelPage() {
  // Starts false because the read leaves it alone when the printer name is refused.
  bool force = false;
  ps::prefs::ReadForceExcelPage(printerName_, &force);
  return force;
}

// The write's result is dropped, so a failure goes unreported here.
void CPrinterSettings::SetForceExcelPage(bool force) {
  ps::prefs::WriteForceExcelPage(printerName_, force);
}
