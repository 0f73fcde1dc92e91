// The tool's host on Windows: the real spooler and registry.
#include <windows.h>
// The host's own functions of these names are not the spooler's.
#undef AddPrinter
#undef SetDefaultPrinter

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iostream>

#include "exit_status.h"
#include "host.h"

namespace pstool::host {
namespace {

// Converts in two calls, the first measuring. The length is passed explicitly, so no terminator is
// counted. Empty text and a failed conversion both give an empty string; a caller that must tell
// them apart checks for empty text first, as ToLibrary does.
std::wstring Wide(const std::string& text, UINT codePage, DWORD flags = 0) {
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// The reverse of Wide, also measuring first. When lossy is given, it tells whether a character had
// no counterpart in the code page or the conversion failed.
std::string Narrow(const std::wstring& text, UINT codePage, bool* lossy = nullptr) {
  if (lossy != nullptr) *lossy = false;
  if (text.empty()) return {};
  BOOL usedDefault = FALSE;
  // For CP_UTF8 the system call rejects both the no-best-fit flag and the used-default pointer, so
  // neither is passed. Elsewhere the flag keeps a look-alike character from standing in unnoticed.
  const bool askLoss = lossy != nullptr && codePage != CP_UTF8;
  const DWORD flags = askLoss ? WC_NO_BEST_FIT_CHARS : 0;
  const int n = WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, askLoss ? &usedDefault : nullptr);
  if (n <= 0) {
    // A failure counts as loss, so that ToLibrary refuses the text rather than pass on an empty
    // one.
    if (lossy != nullptr) *lossy = true;
    return {};
  }
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, askLoss ? &usedDefault : nullptr);
  if (lossy != nullptr) *lossy = usedDefault != FALSE;
  return out;
}

std::string Utf8(const std::wstring& text) { return Narrow(text, CP_UTF8); }

// Being noreturn, it lets Info and Broadcasts end without returning a value.
[[noreturn]] void NotHere() {
  throw Failure(
      kExitUsage,
      "`machine` manages the stand-in machine; on Windows the tool works on the real one");
}

}  // namespace

// The console shows the tool's UTF-8 while it runs, and its own code page
// again afterwards.
struct ConsoleOutput {
  // Initialised before the constructor's body runs, so it holds the code page from before the
  // change. Zero means none could be read, and then none is restored.
  UINT saved = GetConsoleOutputCP();
  ConsoleOutput() { SetConsoleOutputCP(CP_UTF8); }
  ~ConsoleOutput() {
    if (saved != 0) SetConsoleOutputCP(saved);
  }
};

void Open(const std::string& machinePath) {
  if (!machinePath.empty())
    throw Failure(kExitUsage,
                  "--machine names the stand-in machine's file; on Windows there is none");
  // Static, so the code page is put back at normal process exit rather than when Open returns.
  static ConsoleOutput console;
}

void CheckStore() {}

std::vector<std::string> Printers() {
  std::vector<std::string> names;
  DWORD needed = 0;
  DWORD count = 0;
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  // With no buffer, this call just reports the bytes needed. A failure of either call gives an
  // empty list, the same as no printers.
  EnumPrintersA(flags, nullptr, 4, nullptr, 0, &needed, &count);
  if (needed == 0) return names;
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersA(flags, nullptr, 4, buffer.data(), needed, &needed, &count)) return names;
  // The names point into buffer, so they are converted to strings of their own before it goes.
  const auto* info = reinterpret_cast<const PRINTER_INFO_4A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    if (info[i].pPrinterName != nullptr)
      names.push_back(FromLibrary(info[i].pPrinterName, GetterCodePage::Ansi));
  }
  return names;
}

std::string DefaultPrinter() {
  DWORD size = 0;
  // The size asked for here includes the terminator: a name of 3 characters gives 4. That is why
  // the name is read back through c_str() below.
  GetDefaultPrinterA(nullptr, &size);
  if (size == 0) return {};
  std::string name(size, '\0');
  if (!GetDefaultPrinterA(name.data(), &size)) return {};
  return FromLibrary(name.c_str(), GetterCodePage::Ansi);
}

std::optional<std::string> ToLibrary(const std::string& utf8) {
  // Handled first because an empty result from Wide is taken below to mean invalid UTF-8.
  if (utf8.empty()) return std::string();
  const std::wstring wide = Wide(utf8, CP_UTF8, MB_ERR_INVALID_CHARS);
  if (wide.empty()) return std::nullopt;
  bool lossy = false;
  std::string ansi = Narrow(wide, CP_ACP, &lossy);
  if (lossy) return std::nullopt;
  return ansi;
}

std::string FromLibrary(const char* text, GetterCodePage codePage) {
  if (text == nullptr) return {};
  return Utf8(Wide(text, codePage == GetterCodePage::Oem ? CP_OEMCP : CP_ACP));
}

std::string RoundTrip(const std::string& utf8, GetterCodePage codePage) {
  // Setters take ANSI text, so a getter in the same code page gives back what went in, provided
  // ToLibrary accepted it.
  if (codePage == GetterCodePage::Ansi) return utf8;
  // In through the ANSI code page, out through the OEM one.
  const std::string oem = Narrow(Wide(utf8, CP_UTF8), CP_OEMCP);
  return FromLibrary(oem.c_str(), GetterCodePage::Oem);
}

std::size_t MostBytesPerUnit() {
  // A character of UTF-8 takes up to three bytes a unit (four for two).
  if (GetOEMCP() == CP_UTF8) return 3;
  CPINFO info{};
  // Without the code page's details, the answer errs on the high side.
  if (!GetCPInfo(CP_OEMCP, &info)) return 4;
  return info.MaxCharSize;
}

std::string FromArgument(const char* argument) {
  return FromLibrary(argument, GetterCodePage::Ansi);
}

bool StandardOutputIsTerminal() {
  DWORD mode = 0;
  // The mode can be read for a console handle but not for a file or a pipe, which is what tells
  // them apart.
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != FALSE;
}

std::FILE* CreateNewFile(const std::string& path, bool /*ownerOnly*/) {
  // The new file takes its folder's access rights; CREATE_NEW refuses a
  // name that exists, a link included.
  HANDLE handle = CreateFileW(Wide(path, CP_UTF8).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Read at once, before another system call can replace it, then turned into the errno the
    // header promises.
    const DWORD error = GetLastError();
    errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST
            : error == ERROR_ACCESS_DENIED                              ? EACCES
            : error == ERROR_PATH_NOT_FOUND                             ? ENOENT
                                                                        : EIO;
    return nullptr;
  }
  // On success the descriptor owns the handle, and after _fdopen the stream owns the descriptor.
  // Each failure below therefore closes just the outermost owner reached so far.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    errno = EIO;
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) _close(fd);
  return file;
}

// The real machine's code pages need nothing opened.
void WithoutMachine() {}

void BinaryStandardInput() { _setmode(_fileno(stdin), _O_BINARY); }

void BinaryStandardOutput() {
  // Text already buffered goes out under the old mode before the switch.
  std::cout.flush();
  _setmode(_fileno(stdout), _O_BINARY);
}

std::optional<std::string> ReadSecretLine(const std::string& prompt) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  const bool console = GetConsoleMode(input, &mode) != FALSE;
  if (console) {
    std::cerr << prompt << std::flush;
    // Clears the echo bit alone; the other mode bits stay, and the saved mode is put back after
    // the line is read.
    SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  }
  std::string line;
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  if (console) {
    SetConsoleMode(input, mode);
    std::cerr << "\n";
  }
  if (!read && line.empty()) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A console hands over text in its own code page, a pipe in the ANSI one.
  return Utf8(Wide(line, console ? GetConsoleCP() : CP_ACP));
}

MachineInfo Info() { NotHere(); }
void AddPrinter(const std::string&, const DriverQuirks&) { NotHere(); }
void RemovePrinter(const std::string&) { NotHere(); }
void SetDefaultPrinter(const std::string&) { NotHere(); }
void SetSingleView(bool) { NotHere(); }
std::vector<LoggedBroadcast> Broadcasts() { NotHere(); }
void ClearBroadcasts() { NotHere(); }

}  // namespace pstool::host
