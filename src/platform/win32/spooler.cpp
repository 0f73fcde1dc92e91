// The spooler interface over winspool.
#include "platform/spooler.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/platform.h"
#include "platform/win32/printer_lock.h"
#include "platform/win32/windows_api.h"

namespace ps::platform {
namespace {

using win32::FromHandle;
using win32::ToDevMode;
using win32::ToHandle;

// The system calls are forwarded with their types converted. The state added here is the map from
// handle to name: OpenPrinterA fills it, ClosePrinter empties it, and BeginUpdate reads it because
// its caller holds a handle while the lock goes by name.
class Win32Spooler final : public Spooler {
 public:
  bool OpenPrinterA(const char* name, PrinterHandle* handle,
                    const PrinterDefaultsA* defaults) override {
    PRINTER_DEFAULTSA real{};
    if (defaults != nullptr) {
      real.pDatatype = const_cast<char*>(defaults->pDatatype);
      real.pDevMode = ToDevMode(defaults->pDevMode);
      real.DesiredAccess = defaults->DesiredAccess;
    }
    HANDLE opened = nullptr;
    // Null defaults go on as null, not as the zeroed structure.
    const BOOL ok =
        ::OpenPrinterA(const_cast<char*>(name), &opened, defaults != nullptr ? &real : nullptr);
    // A failed open stores 0, so the caller keeps no stale handle.
    if (handle != nullptr) *handle = ok ? FromHandle(opened) : 0;
    if (ok && name != nullptr) {
      try {
        const std::lock_guard<std::mutex> guard(namesGuard_);
        names_[FromHandle(opened)] = name;
      } catch (...) {
        // Without its name the handle's update spans are refused.
      }
    }
    return ok != FALSE;
  }

  bool ClosePrinter(PrinterHandle handle) override {
    {
      const std::lock_guard<std::mutex> guard(namesGuard_);
      // Erased before the handle is closed: after that its value may be handed to an open on
      // another thread, whose new name a late erase would remove.
      names_.erase(handle);
    }
    return ::ClosePrinter(ToHandle(handle)) != FALSE;
  }

  // The span holds the printer's lock, which every thread and process of
  // this library in the session takes for its spans of that printer.
  bool BeginUpdate(PrinterHandle handle) override {
    std::string name;
    try {
      const std::lock_guard<std::mutex> guard(namesGuard_);
      const auto found = names_.find(handle);
      // A handle opened with a null name has no entry and gets no span.
      if (found == names_.end()) return false;
      // Copied so that namesGuard_ is released before LockPrinter; a wait there would otherwise
      // hold up opens and closes of other printers.
      name = found->second;
    } catch (...) {
      return false;
    }
    return win32::LockPrinter(name.c_str());
  }
  // The handle plays no part in the release, so call this once for each BeginUpdate that returned
  // true, and not after one that failed.
  bool EndUpdate(PrinterHandle) override {
    win32::UnlockLastPrinter();
    return true;
  }

  bool GetPrinterA(PrinterHandle handle, std::uint32_t level, std::uint8_t* buffer,
                   std::uint32_t size, std::uint32_t* needed) override {
    // DWORD is unsigned long, whose pointer does not convert from std::uint32_t*, hence the local.
    // It is copied out on failure too, since a call with too small a buffer is how callers learn
    // the size.
    DWORD got = 0;
    const BOOL ok = ::GetPrinterA(ToHandle(handle), level, buffer, size, &got);
    if (needed != nullptr) *needed = got;
    return ok != FALSE;
  }

  bool SetPrinterA(PrinterHandle handle, std::uint32_t level, std::uint8_t* buffer,
                   std::uint32_t command) override {
    return ::SetPrinterA(ToHandle(handle), level, buffer, command) != FALSE;
  }

  std::int32_t DocumentPropertiesA(std::uintptr_t window, PrinterHandle handle, char* deviceName,
                                   DevModeA* out, DevModeA* in, std::uint32_t mode) override {
    return ::DocumentPropertiesA(reinterpret_cast<HWND>(window), ToHandle(handle), deviceName,
                                 ToDevMode(out), ToDevMode(in), mode);
  }

  bool EnumPrintersA(std::uint32_t flags, char* name, std::uint32_t level, std::uint8_t* buffer,
                     std::uint32_t size, std::uint32_t* needed, std::uint32_t* returned) override {
    DWORD got = 0;
    DWORD count = 0;
    const BOOL ok = ::EnumPrintersA(flags, name, level, buffer, size, &got, &count);
    if (needed != nullptr) *needed = got;
    if (returned != nullptr) *returned = count;
    return ok != FALSE;
  }

  bool GetDefaultPrinterA(char* buffer, std::uint32_t* size) override {
    // In and out: the capacity goes in and the call's count comes back, also on failure. A null
    // size is passed on for the system to judge.
    DWORD chars = size != nullptr ? *size : 0;
    const BOOL ok = ::GetDefaultPrinterA(buffer, size != nullptr ? &chars : nullptr);
    if (size != nullptr) *size = chars;
    return ok != FALSE;
  }

  std::uint32_t GetLastError() override { return ::GetLastError(); }
  void SetLastError(std::uint32_t error) override { ::SetLastError(error); }

 private:
  // The name each open handle was opened under, for its update spans.
  std::mutex namesGuard_;
  std::map<PrinterHandle, std::string> names_;
};

}  // namespace

Spooler& TheSpooler() {
  // Built on the first call, once even if threads race, so all callers share one map of names.
  static Win32Spooler spooler;
  return spooler;
}

}  // namespace ps::platform
