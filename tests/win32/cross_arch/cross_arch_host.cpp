// One host program, built 32-bit and 64-bit, run by cross_arch.sh on one Wine
// prefix: what one build sets, the other must read, in every store the
// library keeps (the DEVMODE, the driver's private record, the page header
// and footer, the spreadsheet-page flag, the custom papers and the custom
// size).
//
//   cross_arch_host setup PRINTER        install this build's driver, add PRINTER
//   cross_arch_host set PRINTER A|B      store variant A's or B's values
//   cross_arch_host check PRINTER A|B    read them back; exit 1 on a difference
//   cross_arch_host teardown PRINTER     delete PRINTER
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "printer_settings.h"
#include "win32/test_driver_install.h"

namespace {

constexpr DWORD kErrorPrinterAlreadyExists = 1802;

// Two sets of distinct values, so that a check of B cannot pass on A's.
struct Variant {
  ORIENTATION orientation;
  RESOLUTION resolution;
  IMAGE_FORMAT format;
  const char* filePath;
  const char* header;
  short headerSize;
  const char* footer;
  short footerSize;
  bool forceExcelPage;
  const char* paper;
  int paperWidth, paperHeight;      // tenths of a millimetre
  DWORD customWidth, customHeight;  // tenths of a millimetre
};
constexpr Variant kVariants[] = {
    {ORIENTATION_LANDSCAPE, RESOLUTION_600, IMAGE_FORMAT_TIFF, "C:\\out-a", "Header A", 10,
     "Footer A", 8, true, "Paper A", 1000, 1500, 2100, 2970},
    {ORIENTATION_PORTRAIT, RESOLUTION_300, IMAGE_FORMAT_PDF, "D:\\out-b", "Header B", 12,
     "Footer B", 9, false, "Paper B", 1200, 800, 1480, 2100},
};

const Variant* VariantNamed(const char* name) {
  if (std::strcmp(name, "A") == 0) return &kVariants[0];
  if (std::strcmp(name, "B") == 0) return &kVariants[1];
  return nullptr;
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The custom size as a 32-bit installation leaves it: under the printer's
// CustomPapers key in the local machine's 32-bit view (a 32-bit program's
// default view).
bool StoreCustomSize32(const std::string& printer, DWORD width, DWORD height) {
  const std::wstring path = Wide("Software\\" + printer + "\\CustomPapers");
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                      KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const bool ok =
      RegSetValueExW(key, L"Width", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&width),
                     sizeof width) == ERROR_SUCCESS &&
      RegSetValueExW(key, L"Height", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&height),
                     sizeof height) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

int failures = 0;
void Check(const char* store, bool ok) {
  if (!ok) {
    std::printf("%d-bit build: %s did not read back\n", static_cast<int>(sizeof(void*) * 8), store);
    ++failures;
  }
}

void Set(CPrinterSettings& s, const std::string& printer, const Variant& v) {
  s.SetPageOrientation(v.orientation);
  s.SetResolution(v.resolution);
  s.SetCurImageFileFormat(v.format);
  s.SetImageFilePath(v.filePath);
  s.SetPageHeader(v.header, v.headerSize, "Arial", 5, 6);
  s.SetPageFooter(v.footer, v.footerSize, "Courier", 7, 8);
  s.SetForceExcelPage(v.forceExcelPage);
  Check("the new paper", s.AddCustomPaper(v.paper, v.paperWidth, v.paperHeight, 2) >= 300);
  Check("the custom size (written)", StoreCustomSize32(printer, v.customWidth, v.customHeight));
}

void CheckAll(CPrinterSettings& s, const Variant& v) {
  Check("DEVMODE orientation", s.GetPageOrientation() == v.orientation);
  Check("DEVMODE resolution", s.GetResolution() == v.resolution);
  Check("private record image format", s.GetCurImageFileFormat() == v.format);
  Check("private record file path", std::strcmp(s.GetImageFilePath(), v.filePath) == 0);
  tagPageHeader header;
  Check("page header", s.GetPageHeader(header) && std::strcmp(header.content, v.header) == 0 &&
                           header.fontSize == v.headerSize);
  tagPageFooter footer;
  Check("page footer", s.GetPageFooter(footer) && std::strcmp(footer.content, v.footer) == 0 &&
                           footer.fontSize == v.footerSize);
  Check("spreadsheet-page flag", s.GetForceExcelPage() == v.forceExcelPage);
  int width = -1, height = -1;
  Check("custom paper", s.QueryCustomPaper(v.paper) >= 300 &&
                            s.QueryCustomPaperSize(v.paper, &width, &height) &&
                            width == v.paperWidth / 100 && height == v.paperHeight / 100);
  // Selecting the custom-size paper takes its size from the catalogue.
  Check("custom size", s.SetPageSize(256) == 256 &&
                           s.GetPageWidth() == static_cast<int>(v.customWidth) &&
                           s.GetPageHeight() == static_cast<int>(v.customHeight));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: cross_arch_host setup|set|check|teardown PRINTER [A|B]\n");
    return 2;
  }
  const std::string command = argv[1];
  const std::string printer = argv[2];
  if (command == "setup") {
    if (!ps::test::InstallTestDriver()) {
      std::printf("the driver could not be installed: %lu\n", GetLastError());
      return 1;
    }
    if (!ps::test::AddTestDriverPrinter(Wide(printer)) &&
        GetLastError() != kErrorPrinterAlreadyExists) {
      std::printf("the printer could not be added: %lu\n", GetLastError());
      return 1;
    }
    return 0;
  }
  if (command == "teardown") {
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterA(const_cast<char*>(printer.c_str()), &handle, &defaults)) return 1;
    const bool deleted = DeletePrinter(handle) != FALSE;
    ClosePrinter(handle);
    return deleted ? 0 : 1;
  }
  const Variant* variant = argc > 3 ? VariantNamed(argv[3]) : nullptr;
  if (variant == nullptr) return 2;
  CPrinterSettings settings(printer.c_str());
  if (command == "set") {
    Set(settings, printer, *variant);
  } else if (command == "check") {
    CheckAll(settings, *variant);
  } else {
    return 2;
  }
  if (failures == 0)
    std::printf("%d-bit build: %s %s done\n", static_cast<int>(sizeof(void*) * 8), command.c_str(),
                argv[3]);
  return failures == 0 ? 0 : 1;
}
