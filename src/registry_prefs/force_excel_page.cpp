// The "ForceExcelPage" flag, a value of the printer's own branch of the
// current user's registry, reached through the wide calls in the default
// view.
#include "devmode/le_bytes.h"
#include "platform/platform.h"
#include "printer_settings.h"
#include "registry_prefs/prefs_paths.h"
#include "registry_prefs/regkey.h"

namespace {

constexpr ps::platform::WChar kForceExcelPageName[] = u"ForceExcelPage";

}  // namespace

bool CPrinterSettings::GetForceExcelPage() {
  ps::platform::WChar path[ps::prefs::kPathCapacity];
  if (!ps::prefs::WideBranchPath(printerName_, path)) return false;
  ps::RegKey key(ps::platform::kHkeyCurrentUser);
  if (!key.OpenW(path, ps::platform::kKeyRead)) return false;
  std::uint8_t value[4] = {};
  std::uint32_t type = 0;
  std::uint32_t size = sizeof value;
  const long rc = ps::platform::TheRegistry().QueryValueExW(key.Handle(), kForceExcelPageName,
                                                            nullptr, &type, value, &size);
  key.Close();
  // A failed query leaves nothing to rely on in the buffer.
  if (rc != ps::platform::kErrorSuccess) return false;
  for (std::uint32_t i = size; i < sizeof value; ++i) value[i] = 0;
  return ps::LoadU32(value) != 0;
}

void CPrinterSettings::SetForceExcelPage(bool force) {
  ps::platform::WChar path[ps::prefs::kPathCapacity];
  if (!ps::prefs::WideBranchPath(printerName_, path)) return;
  ps::RegKey key(ps::platform::kHkeyCurrentUser);
  if (!key.OpenW(path, ps::platform::kKeyWrite) && !key.CreateW(path, ps::platform::kKeyWrite))
    return;
  std::uint8_t value[4];
  ps::StoreU32(value, force ? 1u : 0u);
  ps::platform::TheRegistry().SetValueExW(key.Handle(), kForceExcelPageName, 0,
                                          ps::platform::kRegDword, value, sizeof value);
  key.Close();
}
