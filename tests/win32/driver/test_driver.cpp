// A stand-in printer driver configuration module, so that the library's
// DEVMODE traffic runs through the real spooler under test. The spooler
// calls DrvDocumentPropertySheets with no property sheet and a document
// property header; the driver answers size queries, hands out its current
// DEVMODE (the user's level-9 one when there is one, else its own default
// with the private record in the driver-extra area), and merges and validates
// a DEVMODE it is given. Test equipment only.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winspool.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <new>

#include "test_driver_layout.h"

namespace {

using namespace ps::test::driver;

// The header the spooler passes as the second argument when it asks for no
// property sheet (published field list).
struct DocumentPropertyHeader {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  DEVMODEW* pdmIn;
  DEVMODEW* pdmOut;
  DWORD cbOut;
  DWORD fMode;
};
static_assert(sizeof(DocumentPropertyHeader) == 28, "32-bit layout");

constexpr WORD kDriverVersion = 0x0100;
constexpr DWORD kDefaultFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH |
                                 DM_SCALE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR |
                                 DM_YRESOLUTION | DM_FORMNAME;
constexpr LONG kFailed = -1;

// Little-endian stores into the private record, byte by byte.
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutText(std::uint8_t* p, std::size_t bytes, const char* ascii) {
  std::memset(p, 0, bytes);
  for (std::size_t i = 0; ascii[i] != '\0' && 2 * i + 2 < bytes; ++i) {
    p[2 * i] = static_cast<std::uint8_t>(ascii[i]);
  }
}

// The record's fields and the driver's default for each.
enum class Kind { Int32, Int16, Byte, Text };
struct FieldDefault {
  std::uint16_t offset;
  std::uint16_t bytes;
  Kind kind;
  std::uint32_t number;
  const char* text;
};
constexpr FieldDefault kDefaults[] = {
    {4, 4, Kind::Int32, 1, nullptr},           // image file format
    {8, 4, Kind::Int32, 5, nullptr},           // colour depth: true colour
    {12, 1, Kind::Byte, 0, nullptr},           // dither threshold flag
    {16, 4, Kind::Int32, 1, nullptr},          // fill order
    {20, 4, Kind::Int32, 4, nullptr},          // compression: LZW
    {24, 4, Kind::Int32, 75, nullptr},         // TIFF JPEG quality
    {28, 4, Kind::Int32, 0, nullptr},          // page mode
    {32, 4, Kind::Int32, 0, nullptr},          // segmentation
    {36, 4, Kind::Int32, 0, nullptr},          // dither type
    {40, 4, Kind::Int32, 0, nullptr},          // dither colour threshold
    {44, 4, Kind::Int32, 0, nullptr},          // print max page
    {48, 4, Kind::Int32, 0, nullptr},          // save mode
    {52, 520, Kind::Text, 0, "C:\\output"},    // image file path
    {572, 520, Kind::Text, 0, "page"},         // image file name
    {1613, 1, Kind::Byte, 1, nullptr},         // overwrite existing file
    {1614, 1, Kind::Byte, 0, nullptr},         // auto open
    {1615, 1, Kind::Byte, 0, nullptr},         // allow the notify program
    {1616, 520, Kind::Text, 0, ""},            // notify program path
    {2140, 1, Kind::Byte, 0, nullptr},         // may redirect
    {2142, 256, Kind::Text, 0, ""},            // redirect printer name
    {2398, 2, Kind::Int16, 0, nullptr},        // redirect offset x
    {2400, 2, Kind::Int16, 0, nullptr},        // redirect offset y
    {2402, 1, Kind::Byte, 0, nullptr},         // may transfer to FTP
    {2404, 112, Kind::Text, 0, ""},            // FTP host
    {2516, 2, Kind::Int16, 21, nullptr},       // FTP port
    {2518, 112, Kind::Text, 0, ""},            // FTP user
    {2630, 40, Kind::Text, 0, ""},             // FTP password
    {2670, 520, Kind::Text, 0, "/"},           // FTP directory
    {3192, 4, Kind::Int32, 75, nullptr},       // JPEG quality
    {3196, 4, Kind::Int32, 0, nullptr},        // JPEG progressive
    {3208, 4, Kind::Int32, 0, nullptr},        // text code mode
    {3212, 4, Kind::Int32, 1, nullptr},        // embed fonts
    {3216, 4, Kind::Int32, 4, nullptr},        // PDF version
    {3220, 4, Kind::Int32, 75, nullptr},       // PDF image quality
    {3224, 1, Kind::Byte, 0, nullptr},         // PDF open needs a password
    {3226, 40, Kind::Text, 0, ""},             // PDF open password
    {3266, 1, Kind::Byte, 0, nullptr},         // force fax resolution
    {3272, 1, Kind::Byte, 0, nullptr},         // simulate the printer's paper
};

void FillDefaultRecord(std::uint8_t* record) {
  for (std::size_t i = 0; i < kRecordSize; ++i) record[i] = FillerByte(i);
  record[0] = record[1] = record[2] = kMarkerByte;
  for (const FieldDefault& f : kDefaults) {
    std::uint8_t* p = record + f.offset;
    switch (f.kind) {
      case Kind::Int32: Put32(p, f.number); break;
      case Kind::Int16: Put16(p, static_cast<std::uint16_t>(f.number)); break;
      case Kind::Byte: *p = static_cast<std::uint8_t>(f.number); break;
      case Kind::Text: PutText(p, f.bytes, f.text); break;
    }
  }
}

// The driver's per-printer settings in the registry.
struct PrinterConfig {
  bool refuseMerge = false;
  std::size_t recordOffset = kDefaultRecordOffset;
};

PrinterConfig ReadConfig(const WCHAR* printer) {
  PrinterConfig config;
  if (printer == nullptr) return config;
  WCHAR path[512];
  const int written = MultiByteToWideChar(CP_ACP, 0, kConfigKey, -1, path, 512);
  if (written <= 0) return config;
  const std::size_t base = static_cast<std::size_t>(written) - 1;
  const std::size_t nameLength = std::wcslen(printer);
  if (base + 1 + nameLength + 1 > 512) return config;
  path[base] = L'\\';
  std::memcpy(path + base + 1, printer, (nameLength + 1) * sizeof(WCHAR));
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return config;
  DWORD value = 0, size = sizeof value, type = 0;
  if (RegQueryValueExW(key, L"RefuseMerge", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                       &size) == ERROR_SUCCESS && type == REG_DWORD) {
    config.refuseMerge = value != 0;
  }
  size = sizeof value;
  if (RegQueryValueExW(key, L"RecordOffset", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                       &size) == ERROR_SUCCESS && type == REG_DWORD && value < 0x8000) {
    config.recordOffset = value;
  }
  RegCloseKey(key);
  return config;
}

std::size_t ExtraSize(const PrinterConfig& config) {
  return config.recordOffset + kRecordSize + kTrailerSize;
}

void CopyName(WCHAR* field, const WCHAR* name) {
  std::memset(field, 0, CCHDEVICENAME * sizeof(WCHAR));
  if (name == nullptr) return;
  for (int i = 0; i < CCHDEVICENAME - 1 && name[i] != 0; ++i) field[i] = name[i];
}

// A DEVMODE held by the driver while it answers one call.
class DevModeBuffer {
 public:
  DevModeBuffer() = default;
  ~DevModeBuffer() { delete[] bytes_; }
  DevModeBuffer(const DevModeBuffer&) = delete;
  DevModeBuffer& operator=(const DevModeBuffer&) = delete;

  bool Allocate(std::size_t size) {
    delete[] bytes_;
    bytes_ = new (std::nothrow) std::uint8_t[size]();
    size_ = bytes_ != nullptr ? size : 0;
    return bytes_ != nullptr;
  }
  DEVMODEW* get() { return reinterpret_cast<DEVMODEW*>(bytes_); }
  std::uint8_t* extra() { return bytes_ + get()->dmSize; }
  std::size_t size() const { return size_; }

 private:
  std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
};

bool MakeDefault(const WCHAR* printer, const PrinterConfig& config, DevModeBuffer& out) {
  const std::size_t extra = ExtraSize(config);
  if (!out.Allocate(sizeof(DEVMODEW) + extra)) return false;
  DEVMODEW* dm = out.get();
  CopyName(dm->dmDeviceName, printer);
  dm->dmSpecVersion = DM_SPECVERSION;
  dm->dmDriverVersion = kDriverVersion;
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = static_cast<WORD>(extra);
  dm->dmFields = kDefaultFields;
  dm->dmOrientation = DMORIENT_PORTRAIT;
  dm->dmPaperSize = DMPAPER_A4;
  dm->dmPaperLength = 2970;
  dm->dmPaperWidth = 2100;
  dm->dmScale = 100;
  dm->dmCopies = 1;
  dm->dmPrintQuality = 300;
  dm->dmYResolution = 300;
  dm->dmColor = DMCOLOR_COLOR;
  std::memcpy(dm->dmFormName, L"A4", 3 * sizeof(WCHAR));
  std::uint8_t* area = out.extra();
  area[58] = 3;  // colour mode of true colour
  area[60] = 0;  // dither type
  FillDefaultRecord(area + config.recordOffset);
  return true;
}

// The user's level-9 DEVMODE, when they have one that holds together.
bool ReadUserDevMode(HANDLE printer, DevModeBuffer& out) {
  if (printer == nullptr) return false;
  DWORD needed = 0;
  GetPrinterW(printer, 9, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_9W)) return false;
  DevModeBuffer info;
  if (!info.Allocate(needed)) return false;
  std::uint8_t* raw = reinterpret_cast<std::uint8_t*>(info.get());
  if (!GetPrinterW(printer, 9, raw, needed, &needed)) return false;
  const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_9W*>(raw)->pDevMode;
  if (dm == nullptr) return false;
  const auto* start = reinterpret_cast<const std::uint8_t*>(dm);
  if (start < raw || start >= raw + info.size()) return false;
  const std::size_t held = static_cast<std::size_t>(raw + info.size() - start);
  if (held < offsetof(DEVMODEW, dmFields) + sizeof dm->dmFields) return false;
  const std::size_t size = std::size_t{dm->dmSize} + dm->dmDriverExtra;
  if (dm->dmSize < offsetof(DEVMODEW, dmFormName) || size > held) return false;
  if (!out.Allocate(size)) return false;
  std::memcpy(out.get(), dm, size);
  return true;
}

// What the driver hands out now for this printer.
bool CurrentDevMode(const DocumentPropertyHeader& header, const PrinterConfig& config,
                    DevModeBuffer& out) {
  return ReadUserDevMode(header.hPrinter, out) ||
         MakeDefault(header.pszPrinterName, config, out);
}

// A driver-extra area of the expected size with a whole record in it.
bool ExtraHoldsRecord(const std::uint8_t* area, std::size_t size, std::size_t expected) {
  if (size != expected || size < kRecordSize) return false;
  for (std::size_t i = 0; i + kRecordSize <= size; ++i) {
    if (area[i] == kMarkerByte && area[i + 1] == kMarkerByte && area[i + 2] == kMarkerByte) {
      return true;
    }
  }
  return false;
}

// Copies the public fields that `in` names in dmFields into `base` where
// their values are valid, and the driver-extra bytes when they hold a record.
void Merge(DEVMODEW* base, std::uint8_t* baseExtra, const DEVMODEW* in, std::size_t inHeld) {
  if (inHeld < offsetof(DEVMODEW, dmFormName) || in->dmSize < offsetof(DEVMODEW, dmFormName)) {
    return;
  }
  const DWORD fields = in->dmFields;
  DWORD taken = 0;
  auto take = [&](DWORD flag, bool valid, auto apply) {
    if ((fields & flag) != 0 && valid) {
      apply();
      taken |= flag;
    }
  };
  take(DM_ORIENTATION,
       in->dmOrientation == DMORIENT_PORTRAIT || in->dmOrientation == DMORIENT_LANDSCAPE,
       [&] { base->dmOrientation = in->dmOrientation; });
  take(DM_PAPERSIZE, in->dmPaperSize > 0, [&] { base->dmPaperSize = in->dmPaperSize; });
  take(DM_PAPERLENGTH, true, [&] { base->dmPaperLength = in->dmPaperLength; });
  take(DM_PAPERWIDTH, true, [&] { base->dmPaperWidth = in->dmPaperWidth; });
  take(DM_SCALE, in->dmScale > 0, [&] { base->dmScale = in->dmScale; });
  take(DM_COPIES, in->dmCopies > 0, [&] { base->dmCopies = in->dmCopies; });
  take(DM_DEFAULTSOURCE, true, [&] { base->dmDefaultSource = in->dmDefaultSource; });
  take(DM_PRINTQUALITY, true, [&] { base->dmPrintQuality = in->dmPrintQuality; });
  take(DM_COLOR, in->dmColor == DMCOLOR_MONOCHROME || in->dmColor == DMCOLOR_COLOR,
       [&] { base->dmColor = in->dmColor; });
  take(DM_DUPLEX, true, [&] { base->dmDuplex = in->dmDuplex; });
  take(DM_YRESOLUTION, true, [&] { base->dmYResolution = in->dmYResolution; });
  take(DM_TTOPTION, true, [&] { base->dmTTOption = in->dmTTOption; });
  take(DM_COLLATE, true, [&] { base->dmCollate = in->dmCollate; });
  take(DM_FORMNAME, in->dmSize >= offsetof(DEVMODEW, dmLogPixels),
       [&] { std::memcpy(base->dmFormName, in->dmFormName, sizeof base->dmFormName); });
  base->dmFields |= taken;

  const std::size_t inSize = std::size_t{in->dmSize} + in->dmDriverExtra;
  if (inSize > inHeld) return;
  const auto* inExtra = reinterpret_cast<const std::uint8_t*>(in) + in->dmSize;
  if (ExtraHoldsRecord(inExtra, in->dmDriverExtra, base->dmDriverExtra)) {
    std::memcpy(baseExtra, inExtra, in->dmDriverExtra);
  }
}

LONG Answer(DocumentPropertyHeader& header) {
  const PrinterConfig config = ReadConfig(header.pszPrinterName);
  DevModeBuffer current;
  if (!CurrentDevMode(header, config, current)) return kFailed;
  const DWORD size = static_cast<DWORD>(current.size());

  const bool merging = (header.fMode & DM_IN_BUFFER) != 0 && header.pdmIn != nullptr;
  const bool filling = (header.fMode & DM_OUT_BUFFER) != 0 && header.pdmOut != nullptr;
  if (!merging && !filling) {
    header.cbOut = size;
    return static_cast<LONG>(size);
  }

  if (merging) {
    if (config.refuseMerge) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return kFailed;
    }
    // The spooler does not say how many bytes pdmIn holds; it holds at least
    // what its own header claims.
    const std::size_t inHeld =
        std::size_t{header.pdmIn->dmSize} + header.pdmIn->dmDriverExtra;
    Merge(current.get(), current.extra(), header.pdmIn, inHeld);
  }

  if (filling) {
    // Windows passes pdmOut's size in cbOut. Wine 8 leaves cbOut unset on
    // its DocumentProperties path; it sizes pdmOut by the size query it makes
    // just before, which this driver answered with the same size.
    std::memmove(header.pdmOut, current.get(), size);
  }
  return IDOK;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

LONG WINAPI DrvDocumentPropertySheets(void* propertySheet, LPARAM param) {
  if (propertySheet != nullptr || param == 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return kFailed;
  }
  auto* header = reinterpret_cast<DocumentPropertyHeader*>(param);
  if (header->cbSize < sizeof(DocumentPropertyHeader)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return kFailed;
  }
  return Answer(*header);
}

DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, PWSTR deviceName, WORD capability,
                                   void* output, DEVMODEW*) {
  const PrinterConfig config = ReadConfig(deviceName);
  static const WORD kPapers[] = {DMPAPER_A4, DMPAPER_LETTER};
  static const POINT kPaperSizes[] = {{2100, 2970}, {2159, 2794}};
  static const WCHAR kPaperNames[][64] = {L"A4", L"Letter"};
  static const LONG kResolutions[][2] = {{1200, 1200}, {600, 600}, {300, 300}, {204, 196},
                                         {200, 200}, {204, 98}, {200, 100}};
  (void)printer;
  switch (capability) {
    case DC_FIELDS: return kDefaultFields;
    case DC_SIZE: return sizeof(DEVMODEW);
    case DC_EXTRA: return static_cast<DWORD>(ExtraSize(config));
    case DC_VERSION: return DM_SPECVERSION;
    case DC_DRIVER: return kDriverVersion;
    case DC_ORIENTATION: return 90;
    case DC_COPIES: return 1;
    case DC_COLORDEVICE: return 1;
    case DC_DUPLEX: return 0;
    case DC_BINS: return 0;
    case DC_PAPERS:
      if (output != nullptr) std::memcpy(output, kPapers, sizeof kPapers);
      return 2;
    case DC_PAPERSIZE:
      if (output != nullptr) std::memcpy(output, kPaperSizes, sizeof kPaperSizes);
      return 2;
    case DC_PAPERNAMES:
      if (output != nullptr) std::memcpy(output, kPaperNames, sizeof kPaperNames);
      return 2;
    case DC_ENUMRESOLUTIONS:
      if (output != nullptr) std::memcpy(output, kResolutions, sizeof kResolutions);
      return 7;
    default: return GDI_ERROR;
  }
}

}  // extern "C"
