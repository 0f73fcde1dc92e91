// A one-file C++ host of the C interface, as a host built with a compiler
// whose C++ ABI is not the library's would use it: the handle in a
// unique_ptr, the setting by name and its number.
#include <cstdio>
#include <memory>

#include "printer_settings_c.h"

namespace {

struct Close {
  void operator()(ps_printer* printer) const { ps_close(printer); }
};
using Printer = std::unique_ptr<ps_printer, Close>;

}  // namespace

int main(int argc, char** argv) {
  const char* name = argc > 1 ? argv[1] : "Virtual Printer";
  ps_printer* opened = nullptr;
  if (const int status = ps_open(name, &opened); status != PS_OK) {
    std::printf("%s: %s\n", name, ps_error_text(status));
    return 1;
  }
  const Printer printer(opened);
  const ps_setting_info* orientation = ps_schema_find("orientation");
  int failures = orientation == nullptr ? 1 : 0;
  for (unsigned i = 0; orientation != nullptr && i < orientation->value_count; ++i) {
    const int wanted = orientation->values[i].value;
    int got = -1;
    int status = ps_set_int(printer.get(), "orientation", wanted);
    if (status == PS_OK) status = ps_get_int(printer.get(), "orientation", &got);
    if (status != PS_OK || got != wanted) {
      std::printf("orientation %d read back as %d (%s)\n", wanted, got, ps_error_text(status));
      ++failures;
    }
  }
  if (failures == 0) std::printf("%s: orientation set and read back from C++ over C\n", name);
  return failures == 0 ? 0 : 1;
}
