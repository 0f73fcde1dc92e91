#include "win32/test_driver_install.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winspool.h>

#include <cstring>

#include "win32/driver/test_driver_layout.h"

namespace ps::test {
namespace {

constexpr DWORD kErrorPrinterDriverAlreadyInstalled = 1795;

std::wstring ModuleDirectory() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, length);
  const std::size_t slash = dir.find_last_of(L"\\/");
  // The slash is kept, so a file name can be appended directly; without one the result is empty
  // and the file name stays relative.
  return slash == std::wstring::npos ? std::wstring() : dir.substr(0, slash + 1);
}

std::wstring WideAscii(const char* ascii) {
  return std::wstring(ascii, ascii + std::strlen(ascii));
}

}  // namespace

bool InstallTestDriver() {
  char directory[MAX_PATH];
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(directory),
                                  sizeof directory, &needed)) {
    return false;
  }
  const std::wstring source = ModuleDirectory() + WideAscii(driver::kDriverFile);
  const std::wstring target = WideAscii(directory) + L"\\" + WideAscii(driver::kDriverFile);
  // FALSE lets the copy replace a file from an earlier run.
  if (!CopyFileW(source.c_str(), target.c_str(), FALSE)) return false;
  std::string name = driver::kDriverName;
  std::string dll = driver::kDriverFile;
  // The record only points at the strings above, which must outlive the call. pEnvironment stays
  // null, meaning the calling program's own environment.
  DRIVER_INFO_3A info{};
  info.cVersion = 3;
  info.pName = name.data();
  info.pDriverPath = dll.data();
  info.pDataFile = dll.data();
  info.pConfigFile = dll.data();
  return AddPrinterDriverA(nullptr, 3, reinterpret_cast<BYTE*>(&info)) ||
         GetLastError() == kErrorPrinterDriverAlreadyInstalled;
}

bool AddTestDriverPrinter(const std::wstring& name) {
  // Added through the wide call: Wine 8's AddPrinterA frees the wide copies
  // of the record's texts on a heap they were not taken from, which the
  // heap-checked run reports.
  std::wstring printer = name;
  std::wstring port = L"FILE:";
  std::wstring driverName = WideAscii(driver::kDriverName);
  std::wstring processor = L"WinPrint";
  std::wstring dataType = L"RAW";
  PRINTER_INFO_2W info{};
  info.pPrinterName = printer.data();
  info.pPortName = port.data();
  info.pDriverName = driverName.data();
  info.pPrintProcessor = processor.data();
  info.pDatatype = dataType.data();
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
  if (added == nullptr) return false;
  // Only the handle goes; the printer stays until it is deleted.
  ClosePrinter(added);
  return true;
}

}  // namespace ps::test
