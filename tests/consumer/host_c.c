/* A one-file C89 host of the C interface: turns the printer named on the
 * command line (else "Virtual Printer") to landscape and back to portrait by
 * the setting's name, reading each back. */
#include <stdio.h>
#include <string.h>

#include "printer_settings_c.h"

int main(int argc, char** argv) {
  const char* name = argc > 1 ? argv[1] : "Virtual Printer";
  static const char* const sequence[] = {"landscape", "portrait"};
  ps_printer* printer = NULL;
  int failures = 0;
  unsigned i;
  int status = ps_open(name, &printer);
  if (status != PS_OK) {
    printf("%s: %s\n", name, ps_error_text(status));
    return 1;
  }
  for (i = 0; i < sizeof sequence / sizeof sequence[0]; ++i) {
    char got[32] = "sentinel";
    status = ps_set_text(printer, "orientation", sequence[i]);
    if (status == PS_OK) status = ps_get_text(printer, "orientation", got, sizeof got, NULL);
    if (status != PS_OK || strcmp(got, sequence[i]) != 0) {
      printf("orientation %s read back as %s (%s)\n", sequence[i], got, ps_error_text(status));
      ++failures;
    }
  }
  ps_close(printer);
  if (failures == 0) printf("%s: orientation set and read back from C\n", name);
  return failures == 0 ? 0 : 1;
}
