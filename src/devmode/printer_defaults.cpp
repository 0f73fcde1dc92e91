// Putting the user's DEVMODE back to the printer's own default: the
// printer's global DEVMODE (GetPrinter level 8) stored as the user's level-9
// DEVMODE, when the platform keeps the two apart and they differ.
#include <cstdint>
#include <cstring>
#include <optional>

#include "devmode/devmode_access.h"
#include "devmode/heap_buffer.h"
#include "platform/platform.h"
#include "platform/scoped_printer.h"
#include "platform/scoped_update.h"
#include "printer_settings.h"

namespace ps {
namespace {

using platform::DevModeA;

// A level-8 or level-9 record of the printer and the bytes of its DEVMODE.
struct DevModeRecord {
  HeapBuffer record;
  const DevModeA* devMode = nullptr;
  std::size_t bytes = 0;  // as much as the DEVMODE claims, all of it held
};

enum class Fetch { Got, NoDevMode, Refused };

// PRINTER_INFO_8 and PRINTER_INFO_9 are both one DEVMODE pointer.
Fetch FetchDevMode(platform::PrinterHandle printer, std::uint32_t level, DevModeRecord& out) {
  auto& spooler = platform::TheSpooler();
  spooler.SetLastError(0);
  std::uint32_t needed = 0;
  if (!spooler.GetPrinterA(printer, level, nullptr, 0, &needed) &&
      spooler.GetLastError() != static_cast<std::uint32_t>(platform::kErrorInsufficientBuffer))
    return Fetch::Refused;
  if (needed < sizeof(platform::PrinterInfo9)) return Fetch::Refused;
  out.record = HeapBuffer(needed);
  if (out.record.empty() ||
      !spooler.GetPrinterA(printer, level, out.record.data(), needed, &needed))
    return Fetch::Refused;
  platform::PrinterInfo9 info;
  std::memcpy(&info, out.record.data(), sizeof info);
  if (info.pDevMode == nullptr) return Fetch::NoDevMode;
  const auto held =
      DevModeAccess::StoredDevModeBytes(out.record.data(), out.record.size(), info.pDevMode);
  if (!held) return Fetch::Refused;
  DevModeA header;
  std::memcpy(&header, info.pDevMode, sizeof header);
  const std::size_t claimed =
      std::size_t{header.dmSize < platform::kDevModePublicSize ? platform::kDevModePublicSize
                                                               : header.dmSize} +
      header.dmDriverExtra;
  // A DEVMODE cut short is not one to store or to compare.
  if (claimed > *held) return Fetch::Refused;
  out.devMode = info.pDevMode;
  out.bytes = claimed;
  return Fetch::Got;
}

RESET_STATUS Reset(const char* name) {
  platform::ScopedPrinter printer;
  if (name == nullptr || std::strlen(name) >= DevModeAccess::kNameCapacity || !printer.Open(name))
    return RESET_PRINTER_GONE;
  const platform::ScopedUpdate update(printer.get());
  if (!update.Begun()) return RESET_STORE_FAILED;

  DevModeRecord global;
  if (FetchDevMode(printer.get(), 8, global) != Fetch::Got) return RESET_NOT_OFFERED;
  DevModeRecord user;
  switch (FetchDevMode(printer.get(), 9, user)) {
    case Fetch::NoDevMode:
      return RESET_ALREADY_DEFAULT;  // the user has none of their own
    case Fetch::Refused:
      return RESET_PRINTER_GONE;
    case Fetch::Got:
      if (user.bytes == global.bytes && std::memcmp(user.devMode, global.devMode, user.bytes) == 0)
        return RESET_ALREADY_DEFAULT;
      break;
  }

  // The level-9 record to store: the pointer, then a copy of the global
  // DEVMODE, aligned as the spooler packs it.
  constexpr std::size_t kAt = (sizeof(platform::PrinterInfo9) + 7) & ~std::size_t{7};
  HeapBuffer record(kAt + global.bytes);
  if (record.empty()) return RESET_STORE_FAILED;
  std::memcpy(record.data() + kAt, global.devMode, global.bytes);
  const platform::PrinterInfo9 info{reinterpret_cast<DevModeA*>(record.data() + kAt)};
  std::memcpy(record.data(), &info, sizeof info);
  if (!platform::TheSpooler().SetPrinterA(printer.get(), 9, record.data(), 0))
    return RESET_STORE_FAILED;
  char announced[DevModeAccess::kNameCapacity] = {};
  std::memcpy(announced, name, std::strlen(name));
  platform::TheBroadcast().SendMessageTimeoutA(platform::kHwndBroadcast, platform::kWmDevModeChange,
                                               0, reinterpret_cast<std::intptr_t>(announced),
                                               platform::kSmtoNormal, 1, nullptr);
  return RESET_DONE;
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
