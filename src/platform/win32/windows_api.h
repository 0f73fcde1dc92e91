// The one place in the library that includes the Windows headers. The rest
// of the win32 layer includes this file; nothing above the platform layer
// does.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif

#include <windows.h>
#include <winspool.h>

#include <cstddef>

#include "platform/types.h"

namespace ps::platform::win32 {

// The platform layer's records are handed to the real calls as they are, so
// their layouts must be the Windows ones.
static_assert(sizeof(DevModeA) == sizeof(DEVMODEA));
static_assert(offsetof(DevModeA, dmFields) == offsetof(DEVMODEA, dmFields));
static_assert(offsetof(DevModeA, dmPrintQuality) == offsetof(DEVMODEA, dmPrintQuality));
static_assert(offsetof(DevModeA, dmYResolution) == offsetof(DEVMODEA, dmYResolution));
static_assert(offsetof(DevModeA, dmFormName) == offsetof(DEVMODEA, dmFormName));
static_assert(offsetof(DevModeA, dmDitherType) == offsetof(DEVMODEA, dmDitherType));
static_assert(sizeof(PrinterInfo9) == sizeof(PRINTER_INFO_9A));
static_assert(sizeof(WChar) == sizeof(WCHAR));

// The constants the library uses carry the Windows values.
static_assert(kKeyRead == KEY_READ && kKeyWrite == KEY_WRITE && kKeyAllAccess == KEY_ALL_ACCESS);
static_assert(kKeyWow64_64Key == KEY_WOW64_64KEY && kKeyWow64_32Key == KEY_WOW64_32KEY);
static_assert(kDelete == DELETE);
// The roots as <windows.h> makes them: a LONG widened to the handle's size,
// so sign-extended on 64-bit Windows. (The handles themselves are pointers,
// which a constant expression cannot compare; ToHkey hands the calls
// <windows.h>'s own.)
static_assert(sizeof(HKey) == sizeof(HKEY));
static_assert(static_cast<LONG_PTR>(kHkeyCurrentUser) == static_cast<LONG>(0x80000001));
static_assert(static_cast<LONG_PTR>(kHkeyLocalMachine) == static_cast<LONG>(0x80000002));
static_assert(kErrorInsufficientBuffer == ERROR_INSUFFICIENT_BUFFER);
static_assert(kErrorNoMoreItems == ERROR_NO_MORE_ITEMS && kErrorBadKey == ERROR_BADKEY);
static_assert(kErrorInvalidPrinterName == ERROR_INVALID_PRINTER_NAME);
static_assert(kCpAcp == CP_ACP && kCpOemCp == CP_OEMCP && kCpUtf8 == CP_UTF8);
static_assert(kPrinterAccessUse == PRINTER_ACCESS_USE);
static_assert(kDmOutBuffer == DM_OUT_BUFFER && kDmInBuffer == DM_IN_BUFFER && kIdOk == IDOK);
static_assert(kWmDevModeChange == WM_DEVMODECHANGE && kSmtoNormal == SMTO_NORMAL);
static_assert(kDmFormName == DM_FORMNAME && kDmYResolution == DM_YRESOLUTION);
static_assert(kDmScale == DM_SCALE && kDmCopies == DM_COPIES &&
              kDmDefaultSource == DM_DEFAULTSOURCE);
static_assert(kDmDuplex == DM_DUPLEX && kDmTTOption == DM_TTOPTION && kDmCollate == DM_COLLATE);

inline HKEY ToHkey(HKey key) {
  if (key == kHkeyCurrentUser) return HKEY_CURRENT_USER;
  if (key == kHkeyLocalMachine) return HKEY_LOCAL_MACHINE;
  return reinterpret_cast<HKEY>(key);
}
inline HKey FromHkey(HKEY key) { return reinterpret_cast<HKey>(key); }
inline HANDLE ToHandle(PrinterHandle handle) { return reinterpret_cast<HANDLE>(handle); }
inline PrinterHandle FromHandle(HANDLE handle) { return reinterpret_cast<PrinterHandle>(handle); }
inline LPCWSTR ToWide(const WChar* text) { return reinterpret_cast<LPCWSTR>(text); }
inline LPWSTR ToWide(WChar* text) { return reinterpret_cast<LPWSTR>(text); }
inline DEVMODEA* ToDevMode(DevModeA* devMode) { return reinterpret_cast<DEVMODEA*>(devMode); }

}  // namespace ps::platform::win32
