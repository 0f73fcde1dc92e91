// Another writer that comes between the tool's commit and its read-back:
// preloaded into the tool, it runs the library's own commit calls and, once
// the first of them has stored, sets PS_TEST_OTHER_WRITER's NAME=VALUE on the
// printer PS_TEST_OTHER_WRITER_PRINTER through the C interface, as a second
// process would. A VALUE of digits is a number, any other a text.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "printer_settings.h"
#include "printer_settings_c.h"

namespace {

void OtherWriterActs() {
  static bool acted = false;
  const char* change = std::getenv("PS_TEST_OTHER_WRITER");
  const char* printerName = std::getenv("PS_TEST_OTHER_WRITER_PRINTER");
  if (acted || change == nullptr || printerName == nullptr) return;
  acted = true;
  const char* equals = std::strchr(change, '=');
  if (equals == nullptr) std::abort();
  const std::string name(change, equals);
  const std::string value(equals + 1);
  ps_printer* printer = nullptr;
  if (ps_open(printerName, &printer) != PS_OK) std::abort();
  const bool number = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
  const int status = number ? ps_set_int(printer, name.c_str(), std::atoi(value.c_str()))
                            : ps_set_text(printer, name.c_str(), value.c_str());
  ps_close(printer);
  if (status != PS_OK) std::abort();
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The member as the library exports it; `this` is its first argument.
tagCommitResult CPrinterSettingsEdit::Commit() {
  using Real = tagCommitResult (*)(CPrinterSettingsEdit*);
  static const Real real = Next<Real>("_ZN20CPrinterSettingsEdit6CommitEv");
  const tagCommitResult result = real(this);
  if (result.status == COMMIT_STORED) OtherWriterActs();
  return result;
}

extern "C" int ps_set_registry_values(ps_printer* printer, const ps_setting_value* values,
                                      size_t count) {
  using Real = int (*)(ps_printer*, const ps_setting_value*, size_t);
  static const Real real = Next<Real>("ps_set_registry_values");
  const int status = real(printer, values, count);
  if (status == PS_OK) OtherWriterActs();
  return status;
}
