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
static_assert(sizeof(DocumentPropertyHeader) == (sizeof(void*) == 8 ? 48 : 28));

constexpr WORD kDriverVersion = 0x0001;
// The public fields the driver knows.
constexpr DWORD kDriverFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH |
                                DM_SCALE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY |
                                DM_COLOR | DM_DUPLEX | DM_YRESOLUTION | DM_TTOPTION | DM_COLLATE |
                                DM_FORMNAME;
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
    {3, 1, Kind::Byte, 1, nullptr},                            // record version
    {4, 4, Kind::Int32, 0, nullptr},                           // image file format
    {8, 4, Kind::Int32, 5, nullptr},                           // colour depth: true colour
    {12, 1, Kind::Byte, 1, nullptr},                           // dither threshold is non-zero
    {16, 4, Kind::Int32, 0, nullptr},                          // fill order
    {20, 4, Kind::Int32, 0, nullptr},                          // compression: none
    {24, 4, Kind::Int32, 75, nullptr},                         // TIFF JPEG quality
    {28, 4, Kind::Int32, 0, nullptr},                          // page mode
    {32, 4, Kind::Int32, 0, nullptr},                          // segmentation
    {36, 4, Kind::Int32, 0, nullptr},                          // dither type
    {40, 4, Kind::Int32, 2, nullptr},                          // dither colour threshold
    {44, 4, Kind::Int32, 0, nullptr},                          // print max page
    {48, 4, Kind::Int32, 0, nullptr},                          // save mode
    {52, 520, Kind::Text, 0, "C:\\Users\\Public\\Documents"},  // image file path
    {572, 520, Kind::Text, 0, "Untitled"},                     // image file name
    {1613, 1, Kind::Byte, 0, nullptr},                         // overwrite existing file
    {1614, 1, Kind::Byte, 0, nullptr},                         // auto open
    {1615, 1, Kind::Byte, 0, nullptr},                         // run the notify program
    {1616, 520, Kind::Text, 0, ""},                            // notify program path
    {2140, 1, Kind::Byte, 0, nullptr},                         // redirect to a printer
    {2142, 256, Kind::Text, 0, ""},                            // redirect printer name
    {2398, 2, Kind::Int16, 0, nullptr},                        // redirect offset x
    {2400, 2, Kind::Int16, 0, nullptr},                        // redirect offset y
    {2402, 1, Kind::Byte, 0, nullptr},                         // transfer by FTP
    {2404, 112, Kind::Text, 0, ""},                            // FTP host
    {2516, 2, Kind::Int16, 21, nullptr},                       // FTP port
    {2518, 112, Kind::Text, 0, ""},                            // FTP user
    {2630, 40, Kind::Text, 0, ""},                             // FTP password
    {2670, 520, Kind::Text, 0, ""},                            // FTP directory
    {3192, 4, Kind::Int32, 75, nullptr},                       // JPEG quality
    {3196, 4, Kind::Int32, 0, nullptr},                        // JPEG progressive
    {3208, 4, Kind::Int32, 0, nullptr},                        // text code mode
    {3212, 4, Kind::Int32, 0, nullptr},                        // embed fonts
    {3216, 4, Kind::Int32, 4, nullptr},                        // PDF version (1.4)
    {3220, 4, Kind::Int32, 75, nullptr},                       // PDF image quality
    {3224, 1, Kind::Byte, 0, nullptr},                         // PDF open needs a password
    {3226, 40, Kind::Text, 0, ""},                             // PDF open password
    {3266, 1, Kind::Byte, 0, nullptr},                         // force fax resolution
    {3272, 1, Kind::Byte, 0, nullptr},                         // simulate the printer's paper
};

void FillDefaultRecord(std::uint8_t* record) {
  for (std::size_t i = 0; i < kRecordSize; ++i) record[i] = RecordFillerByte(i);
  record[0] = record[1] = record[2] = kMarkerByte;
  for (const FieldDefault& f : kDefaults) {
    std::uint8_t* p = record + f.offset;
    switch (f.kind) {
      case Kind::Int32:
        Put32(p, f.number);
        break;
      case Kind::Int16:
        Put16(p, static_cast<std::uint16_t>(f.number));
        break;
      case Kind::Byte:
        *p = static_cast<std::uint8_t>(f.number);
        break;
      case Kind::Text:
        PutText(p, f.bytes, f.text);
        break;
    }
  }
}

// The driver's per-printer settings in the registry.
struct PrinterConfig {
  bool refuseMerge = false;
  // Non-zero: a merge lowers resolutions above it to it.
  short maxResolution = 0;
  std::size_t recordOffset = kDefaultRecordOffset;
  std::size_t extraSize = kDefaultExtraSize;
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
  // The 32-bit view, whichever build of the driver reads it.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
    return config;
  DWORD value = 0, size = sizeof value, type = 0;
  if (RegQueryValueExW(key, L"RefuseMerge", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                       &size) == ERROR_SUCCESS &&
      type == REG_DWORD) {
    config.refuseMerge = value != 0;
  }
  size = sizeof value;
  if (RegQueryValueExW(key, L"MaxResolution", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                       &size) == ERROR_SUCCESS &&
      type == REG_DWORD && value <= 0x7FFF) {
    config.maxResolution = static_cast<short>(value);
  }
  size = sizeof value;
  if (RegQueryValueExW(key, L"RecordOffset", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                       &size) == ERROR_SUCCESS &&
      type == REG_DWORD && ExtraSizeFor(value) <= 0xFFFF) {
    config.recordOffset = value;
    config.extraSize = ExtraSizeFor(value);
  }
  RegCloseKey(key);
  return config;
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
  bool CopyFrom(const void* bytes, std::size_t size) {
    if (!Allocate(size)) return false;
    std::memcpy(bytes_, bytes, size);
    return true;
  }
  DEVMODEW* get() { return reinterpret_cast<DEVMODEW*>(bytes_); }
  const DEVMODEW* get() const { return reinterpret_cast<const DEVMODEW*>(bytes_); }
  std::uint8_t* bytes() { return bytes_; }
  std::size_t size() const { return size_; }

 private:
  std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
};

// The driver's own DEVMODE for a printer: sizeof(DEVMODEW) + extraSize bytes.
bool MakeDefault(const WCHAR* printer, const PrinterConfig& config, DevModeBuffer& out) {
  if (!out.Allocate(sizeof(DEVMODEW) + config.extraSize)) return false;
  DEVMODEW* dm = out.get();
  if (printer != nullptr) {
    for (int i = 0; i < CCHDEVICENAME - 1 && printer[i] != 0; ++i) dm->dmDeviceName[i] = printer[i];
  }
  dm->dmSpecVersion = DM_SPECVERSION;
  dm->dmDriverVersion = kDriverVersion;
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = static_cast<WORD>(config.extraSize);
  dm->dmFields = kDriverFields;
  dm->dmOrientation = DMORIENT_PORTRAIT;
  dm->dmPaperSize = 257;  // "test page 1s"
  dm->dmPaperLength = 5940;
  dm->dmPaperWidth = 3200;
  dm->dmScale = 100;
  dm->dmCopies = 1;
  dm->dmDefaultSource = DMBIN_AUTO;
  dm->dmPrintQuality = 300;
  dm->dmColor = DMCOLOR_COLOR;
  dm->dmDuplex = DMDUP_SIMPLEX;
  dm->dmYResolution = 300;
  dm->dmTTOption = DMTT_BITMAP;
  dm->dmCollate = DMCOLLATE_FALSE;
  std::memcpy(dm->dmFormName, L"test page 1s", sizeof L"test page 1s");
  dm->dmNup = DMNUP_SYSTEM;
  std::uint8_t* area = out.bytes() + dm->dmSize;
  for (std::size_t i = 0; i < config.extraSize; ++i) area[i] = AreaFillerByte(i);
  area[58] = 3;  // colour mode of true colour
  area[60] = 0;  // dither type
  FillDefaultRecord(area + config.recordOffset);
  return true;
}

// Public fields of `in` that its dmFields names (and the driver knows) onto
// `base`, and in's driver-extra bytes when they have the driver's size.
// Values are taken as given: what they mean is the driver's business at
// print time, and the library stores them unchanged. `held` bounds every
// read of `in`.
void MergeOnto(DEVMODEW* base, std::size_t extraSize, const DEVMODEW* in, std::size_t held) {
  if (held < offsetof(DEVMODEW, dmFormName) || in->dmSize < offsetof(DEVMODEW, dmFormName)) {
    return;
  }
  const DWORD fields = in->dmFields & kDriverFields;
  DWORD taken = 0;
  auto take = [&](DWORD flag, auto apply) {
    if ((fields & flag) != 0) {
      apply();
      taken |= flag;
    }
  };
  take(DM_ORIENTATION, [&] { base->dmOrientation = in->dmOrientation; });
  take(DM_PAPERSIZE, [&] { base->dmPaperSize = in->dmPaperSize; });
  take(DM_PAPERLENGTH, [&] { base->dmPaperLength = in->dmPaperLength; });
  take(DM_PAPERWIDTH, [&] { base->dmPaperWidth = in->dmPaperWidth; });
  take(DM_SCALE, [&] { base->dmScale = in->dmScale; });
  take(DM_COPIES, [&] { base->dmCopies = in->dmCopies; });
  take(DM_DEFAULTSOURCE, [&] { base->dmDefaultSource = in->dmDefaultSource; });
  take(DM_PRINTQUALITY, [&] { base->dmPrintQuality = in->dmPrintQuality; });
  take(DM_COLOR, [&] { base->dmColor = in->dmColor; });
  take(DM_DUPLEX, [&] { base->dmDuplex = in->dmDuplex; });
  take(DM_YRESOLUTION, [&] { base->dmYResolution = in->dmYResolution; });
  take(DM_TTOPTION, [&] { base->dmTTOption = in->dmTTOption; });
  take(DM_COLLATE, [&] { base->dmCollate = in->dmCollate; });
  if (in->dmSize >= offsetof(DEVMODEW, dmLogPixels) && held >= offsetof(DEVMODEW, dmLogPixels)) {
    take(DM_FORMNAME,
         [&] { std::memcpy(base->dmFormName, in->dmFormName, sizeof base->dmFormName); });
  }
  base->dmFields |= taken;
  if (in->dmDriverExtra == extraSize && std::size_t{in->dmSize} + extraSize <= held) {
    std::memcpy(reinterpret_cast<std::uint8_t*>(base) + base->dmSize,
                reinterpret_cast<const std::uint8_t*>(in) + in->dmSize, extraSize);
  }
}

// The user's level-9 DEVMODE as the spooler holds it.
bool ReadUserDevMode(HANDLE printer, DevModeBuffer& out) {
  if (printer == nullptr) return false;
  DWORD needed = 0;
  GetPrinterW(printer, 9, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_9W)) return false;
  DevModeBuffer info;
  if (!info.Allocate(needed)) return false;
  std::uint8_t* raw = info.bytes();
  if (!GetPrinterW(printer, 9, raw, needed, &needed)) return false;
  PRINTER_INFO_9W record;
  std::memcpy(&record, raw, sizeof record);
  const auto* start = reinterpret_cast<const std::uint8_t*>(record.pDevMode);
  if (start == nullptr || start < raw || start >= raw + info.size()) return false;
  const std::size_t held = static_cast<std::size_t>(raw + info.size() - start);
  if (held < offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) return false;
  DEVMODEW head{};
  std::memcpy(&head, start, held < sizeof head ? held : sizeof head);
  const std::size_t size = std::size_t{head.dmSize} + head.dmDriverExtra;
  return out.CopyFrom(start, size < held ? size : held);
}

// What the driver hands out now: the user's DEVMODE as stored when it has
// the driver's shape, merged onto the default otherwise, or the default when
// the user has none.
bool CurrentView(const DocumentPropertyHeader& header, const PrinterConfig& config,
                 DevModeBuffer& out) {
  if (!MakeDefault(header.pszPrinterName, config, out)) return false;
  DevModeBuffer user;
  if (!ReadUserDevMode(header.hPrinter, user)) return true;
  const DEVMODEW* dm = user.get();
  if (user.size() == out.size() && dm->dmSize == sizeof(DEVMODEW) &&
      dm->dmDriverExtra == config.extraSize) {
    std::memcpy(out.bytes(), user.bytes(), out.size());
  } else {
    MergeOnto(out.get(), config.extraSize, dm, user.size());
  }
  return true;
}

// The driver's check of a DEVMODE handed in: the public part of its own
// size, its own dmDriverExtra, and the record's marker where it puts it.
bool Acceptable(const DEVMODEW* in, const PrinterConfig& config) {
  if (in->dmSize != sizeof(DEVMODEW) || in->dmDriverExtra != config.extraSize) return false;
  const auto* record = reinterpret_cast<const std::uint8_t*>(in) + in->dmSize + config.recordOffset;
  return record[0] == kMarkerByte && record[1] == kMarkerByte && record[2] == kMarkerByte;
}

LONG Answer(DocumentPropertyHeader& header) {
  const PrinterConfig config = ReadConfig(header.pszPrinterName);
  const DWORD size = static_cast<DWORD>(sizeof(DEVMODEW) + config.extraSize);
  const bool merging = (header.fMode & DM_IN_BUFFER) != 0;
  const bool filling = (header.fMode & DM_OUT_BUFFER) != 0;
  if (!merging && !filling) {
    header.cbOut = size;
    return static_cast<LONG>(size);
  }
  if ((header.fMode & DM_IN_PROMPT) != 0) {
    // No dialog to show.
    SetLastError(ERROR_INVALID_PARAMETER);
    return kFailed;
  }
  DevModeBuffer result;
  if (!CurrentView(header, config, result)) return kFailed;
  if (merging) {
    if (header.pdmIn == nullptr || config.refuseMerge || !Acceptable(header.pdmIn, config)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return kFailed;
    }
    MergeOnto(result.get(), config.extraSize, header.pdmIn, size);
    if (config.maxResolution > 0) {
      DEVMODEW* merged = result.get();
      if (merged->dmPrintQuality > config.maxResolution)
        merged->dmPrintQuality = config.maxResolution;
      if (merged->dmYResolution > config.maxResolution)
        merged->dmYResolution = config.maxResolution;
    }
  }
  if (filling) {
    if (header.pdmOut == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return kFailed;
    }
    // Windows passes pdmOut's size in cbOut. Wine 8 leaves cbOut unset on
    // its DocumentProperties path; it sizes pdmOut by the size query it makes
    // just before, which this driver answered with the same size.
    std::memmove(header.pdmOut, result.bytes(), size);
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

DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, PWSTR deviceName, WORD capability, void* output,
                                   DEVMODEW*) {
  const PrinterConfig config = ReadConfig(deviceName);
  static const WORD kPapers[] = {DMPAPER_A4, DMPAPER_LETTER};
  static const POINT kPaperSizes[] = {{2100, 2970}, {2159, 2794}};
  static const WCHAR kPaperNames[][64] = {L"A4", L"Letter"};
  static const LONG kResolutions[][2] = {{1200, 1200}, {600, 600}, {300, 300}, {204, 196},
                                         {200, 200},   {204, 98},  {200, 100}};
  (void)printer;
  switch (capability) {
    case DC_FIELDS:
      return kDriverFields;
    case DC_SIZE:
      return sizeof(DEVMODEW);
    case DC_EXTRA:
      return static_cast<DWORD>(config.extraSize);
    case DC_VERSION:
      return DM_SPECVERSION;
    case DC_DRIVER:
      return kDriverVersion;
    case DC_ORIENTATION:
      return 90;
    case DC_COPIES:
      return 1;
    case DC_COLORDEVICE:
      return 1;
    case DC_DUPLEX:
      return 0;
    case DC_BINS:
      return 0;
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
    default:
      return GDI_ERROR;
  }
}

}  // extern "C"
