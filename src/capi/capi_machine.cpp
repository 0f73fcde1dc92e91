// The C interface's questions about the library and the machine: its
// version, the printers and the default one.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "capi/capi_support.h"
#include "capi/utf8_text.h"
#include "platform/printer_list.h"

// The header's version is the build's.
static_assert(PS_VERSION_MAJOR == PS_BUILD_VERSION_MAJOR &&
                  PS_VERSION_MINOR == PS_BUILD_VERSION_MINOR &&
                  PS_VERSION_PATCH == PS_BUILD_VERSION_PATCH,
              "printer_settings_c.h's PS_VERSION_ macros differ from the project's version");

namespace ps::capi {

// Keeps "there is no default printer" apart from "it could not be asked": ListPrinters goes on
// after the first and stops at the second. A failure leaves the switch for the last return.
int DefaultPrinterAnsi(std::string* ansi) {
  switch (platform::DefaultPrinterName(ansi)) {
    case platform::DefaultPrinter::Found:
      return PS_OK;
    case platform::DefaultPrinter::None:
      return PS_E_NO_SUCH_PRINTER;
    case platform::DefaultPrinter::Failed:
      break;
  }
  return PS_E_STORE_UNREACHABLE;
}

namespace {

// With three printers and room for two, *count becomes 3, the status is PS_E_BUFFER_TOO_SMALL and
// no entry is written. A null out is the plain size query.
int ListPrinters(ps_printer_entry* out, std::size_t capacity, std::size_t* count) {
  if (count == nullptr) return PS_E_INVALID_ARGUMENT;
  std::vector<std::string> names;
  if (!platform::ListPrinterNames(&names)) return PS_E_STORE_UNREACHABLE;
  std::string byDefault;
  const int found = DefaultPrinterAnsi(&byDefault);
  // A machine without a default printer still gets its list, with is_default 0 in every entry.
  if (found != PS_OK && found != PS_E_NO_SUCH_PRINTER) return found;
  *count = names.size();
  if (out == nullptr || capacity < names.size()) return PS_E_BUFFER_TOO_SMALL;
  // Converted in full before the first entry is written.
  std::vector<std::string> utf8(names.size());
  // This pass only converts and measures, so a name that fails leaves the caller's array
  // untouched.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (const int status = AnsiToUtf8(names[i].c_str(), &utf8[i]); status != PS_OK) return status;
    // No name the spooler takes is that long: 255 UTF-16 units at most.
    if (utf8[i].size() >= sizeof out->name) return PS_E_NOT_REPRESENTABLE;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    ps_printer_entry& entry = out[i];
    // Clearing the field supplies the terminator; the length test in the first pass left at least
    // one byte for it.
    std::memset(entry.name, 0, sizeof entry.name);
    std::memcpy(entry.name, utf8[i].data(), utf8[i].size());
    // The names are compared in their ANSI form, as the platform layer gave them. The test of
    // found comes first because byDefault means something only after PS_OK.
    entry.is_default = found == PS_OK && names[i] == byDefault ? 1 : 0;
  }
  return PS_OK;
}

// The UTF-8 form is what gets measured, so the size a caller is told is that of the converted
// name.
int DefaultPrinter(char* buffer, std::size_t size, std::size_t* needed) {
  std::string ansi;
  if (const int status = DefaultPrinterAnsi(&ansi); status != PS_OK) return status;
  std::string utf8;
  if (const int status = AnsiToUtf8(ansi.c_str(), &utf8); status != PS_OK) return status;
  return CopyOut(utf8, buffer, size, needed);
}

}  // namespace
}  // namespace ps::capi

using ps::capi::Guarded;

extern "C" {

// Each of the three pointers may be null, for a caller that wants just the text or some of the
// numbers.
const char* PS_CALL ps_version(int* major, int* minor, int* patch) {
  if (major != nullptr) *major = PS_VERSION_MAJOR;
  if (minor != nullptr) *minor = PS_VERSION_MINOR;
  if (patch != nullptr) *patch = PS_VERSION_PATCH;
  return PS_VERSION;
}

int PS_CALL ps_list_printers(ps_printer_entry* printers, size_t capacity, size_t* count) {
  return Guarded([&] { return ps::capi::ListPrinters(printers, capacity, count); });
}

int PS_CALL ps_default_printer(char* buffer, size_t size, size_t* needed) {
  return Guarded([&] { return ps::capi::DefaultPrinter(buffer, size, needed); });
}

}  // extern "C"
