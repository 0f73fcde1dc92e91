// Plain types, constants and record layouts shared by the platform interfaces.
// They carry the published Win32 values so that the win32 layer can pass them
// straight through, while nothing above the platform layer needs a Win32 header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ps::platform {

// Opaque handles. On Win32 they hold the real HKEY / HANDLE values.
using HKey = std::uintptr_t;
using PrinterHandle = std::uintptr_t;

// UTF-16 code unit, as the wide Win32 calls take it.
using WChar = char16_t;

// Predefined registry roots: 32-bit values, sign-extended to a handle's
// width as Windows defines them (0xFFFFFFFF80000001 on 64-bit Windows).
constexpr HKey PredefinedRoot(std::int32_t value) {
  return static_cast<HKey>(static_cast<std::intptr_t>(value));
}
inline constexpr HKey kHkeyCurrentUser = PredefinedRoot(static_cast<std::int32_t>(0x80000001u));
inline constexpr HKey kHkeyLocalMachine = PredefinedRoot(static_cast<std::int32_t>(0x80000002u));

// Registry access rights.
inline constexpr std::uint32_t kKeyQueryValue = 0x0001;
inline constexpr std::uint32_t kKeySetValue = 0x0002;
inline constexpr std::uint32_t kKeyCreateSubKey = 0x0004;
inline constexpr std::uint32_t kKeyEnumerateSubKeys = 0x0008;
inline constexpr std::uint32_t kKeyWow64_64Key = 0x0100;
inline constexpr std::uint32_t kKeyWow64_32Key = 0x0200;
inline constexpr std::uint32_t kDelete = 0x00010000;
inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr std::uint32_t kKeyWrite = 0x20006;
inline constexpr std::uint32_t kKeyAllAccess = 0xF003F;

// Registry value types.
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

// RegCreateKeyEx dispositions.
inline constexpr std::uint32_t kRegCreatedNewKey = 1;
inline constexpr std::uint32_t kRegOpenedExistingKey = 2;

// Win32 error codes the library and the stand-in use.
inline constexpr long kErrorSuccess = 0;
inline constexpr long kErrorFileNotFound = 2;
inline constexpr long kErrorAccessDenied = 5;
inline constexpr long kErrorInvalidHandle = 6;
inline constexpr long kErrorInvalidParameter = 87;
inline constexpr long kErrorInsufficientBuffer = 122;
inline constexpr long kErrorInvalidName = 123;
inline constexpr long kErrorBadPathname = 161;
inline constexpr long kErrorMoreData = 234;
inline constexpr long kErrorNoMoreItems = 259;
inline constexpr long kErrorBadKey = 1010;
inline constexpr long kErrorInvalidPrinterName = 1801;

// Code pages.
inline constexpr std::uint32_t kCpAcp = 0;
inline constexpr std::uint32_t kCpOemCp = 1;
inline constexpr std::uint32_t kCpUtf8 = 65001;

// Spooler.
inline constexpr std::uint32_t kPrinterAccessUse = 0x00000008;
inline constexpr std::uint32_t kDmOutBuffer = 2;  // DM_OUT_BUFFER
inline constexpr std::uint32_t kDmInBuffer = 8;   // DM_IN_BUFFER
inline constexpr int kIdOk = 1;

// Broadcast.
inline constexpr std::uintptr_t kHwndBroadcast = 0xFFFF;
inline constexpr std::uint32_t kWmDevModeChange = 0x001B;
inline constexpr std::uint32_t kSmtoNormal = 0x0000;

// DEVMODE dmFields bits.
inline constexpr std::uint32_t kDmOrientation = 0x00000001;
inline constexpr std::uint32_t kDmPaperSize = 0x00000002;
inline constexpr std::uint32_t kDmPaperLength = 0x00000004;
inline constexpr std::uint32_t kDmPaperWidth = 0x00000008;
inline constexpr std::uint32_t kDmScale = 0x00000010;
inline constexpr std::uint32_t kDmCopies = 0x00000100;
inline constexpr std::uint32_t kDmDefaultSource = 0x00000200;
inline constexpr std::uint32_t kDmPrintQuality = 0x00000400;
inline constexpr std::uint32_t kDmColor = 0x00000800;
inline constexpr std::uint32_t kDmDuplex = 0x00001000;
inline constexpr std::uint32_t kDmYResolution = 0x00002000;
inline constexpr std::uint32_t kDmTTOption = 0x00004000;
inline constexpr std::uint32_t kDmCollate = 0x00008000;
inline constexpr std::uint32_t kDmFormName = 0x00010000;

// The public part of the published DEVMODEA record (156 bytes). The
// driver's dmDriverExtra bytes follow it in the same buffer.
struct DevModeA {
  std::uint8_t dmDeviceName[32];
  std::uint16_t dmSpecVersion;
  std::uint16_t dmDriverVersion;
  std::uint16_t dmSize;
  std::uint16_t dmDriverExtra;
  std::uint32_t dmFields;
  std::int16_t dmOrientation;
  std::int16_t dmPaperSize;
  std::int16_t dmPaperLength;
  std::int16_t dmPaperWidth;
  std::int16_t dmScale;
  std::int16_t dmCopies;
  std::int16_t dmDefaultSource;
  std::int16_t dmPrintQuality;
  std::int16_t dmColor;
  std::int16_t dmDuplex;
  std::int16_t dmYResolution;
  std::int16_t dmTTOption;
  std::int16_t dmCollate;
  std::uint8_t dmFormName[32];
  std::uint16_t dmLogPixels;
  std::uint32_t dmBitsPerPel;
  std::uint32_t dmPelsWidth;
  std::uint32_t dmPelsHeight;
  std::uint32_t dmNup;  // union with dmDisplayFlags
  std::uint32_t dmDisplayFrequency;
  std::uint32_t dmICMMethod;
  std::uint32_t dmICMIntent;
  std::uint32_t dmMediaType;
  std::uint32_t dmDitherType;
  std::uint32_t dmReserved1;
  std::uint32_t dmReserved2;
  std::uint32_t dmPanningWidth;
  std::uint32_t dmPanningHeight;
};

inline constexpr std::size_t kDevModePublicSize = 156;
static_assert(sizeof(DevModeA) == kDevModePublicSize);
static_assert(offsetof(DevModeA, dmSize) == 36);
static_assert(offsetof(DevModeA, dmDriverExtra) == 38);
static_assert(offsetof(DevModeA, dmFields) == 40);
static_assert(offsetof(DevModeA, dmOrientation) == 44);
static_assert(offsetof(DevModeA, dmPaperSize) == 46);
static_assert(offsetof(DevModeA, dmPaperLength) == 48);
static_assert(offsetof(DevModeA, dmPaperWidth) == 50);
static_assert(offsetof(DevModeA, dmPrintQuality) == 58);
static_assert(offsetof(DevModeA, dmColor) == 60);
static_assert(offsetof(DevModeA, dmYResolution) == 64);
static_assert(offsetof(DevModeA, dmFormName) == 70);
static_assert(offsetof(DevModeA, dmLogPixels) == 102);
static_assert(offsetof(DevModeA, dmBitsPerPel) == 104);
static_assert(offsetof(DevModeA, dmPanningHeight) == 152);

// PRINTER_INFO_9: one pointer to the per-user DEVMODE.
struct PrinterInfo9 {
  DevModeA* pDevMode;
};
static_assert(sizeof(PrinterInfo9) == sizeof(void*));

// PRINTER_INFO_4A: the printer's name, its server's (null for a local
// printer) and its attributes.
struct PrinterInfo4A {
  char* pPrinterName;
  char* pServerName;
  std::uint32_t Attributes;
};

// EnumPrintersA's flags and PRINTER_INFO_4A's attributes.
inline constexpr std::uint32_t kPrinterEnumLocal = 0x00000002;
inline constexpr std::uint32_t kPrinterEnumConnections = 0x00000004;
inline constexpr std::uint32_t kPrinterAttributeLocal = 0x00000040;

// PRINTER_DEFAULTSA.
struct PrinterDefaultsA {
  const char* pDatatype;
  DevModeA* pDevMode;
  std::uint32_t DesiredAccess;
};

}  // namespace ps::platform
