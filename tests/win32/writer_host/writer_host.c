/* One writer of several processes that change one printer at once:
 *
 *   writer_host PRINTER SETTING SETS
 *
 * sets the text setting SETTING of PRINTER to "SETTING-0" .. "SETTING-<SETS-1>"
 * through the C interface, reading it back after each set. Exits with 0 when
 * every set read back its own value, 1 when one read back another value
 * (another process's commit put an old one back), 2 when a call failed. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "printer_settings_c.h"

int main(int argc, char** argv) {
  ps_printer* printer = NULL;
  int sets = 0;
  int n = 0;
  int lost = 0;
  int status = PS_OK;
  char value[128];
  char back[128];
  if (argc != 4 || strlen(argv[2]) > 64) {
    fprintf(stderr, "usage: writer_host PRINTER SETTING SETS\n");
    return 2;
  }
  sets = atoi(argv[3]);
  status = ps_open(argv[1], &printer);
  if (status != PS_OK) {
    fprintf(stderr, "ps_open: %s\n", ps_error_text(status));
    return 2;
  }
  for (n = 0; n < sets && status == PS_OK; ++n) {
    sprintf(value, "%s-%d", argv[2], n);
    status = ps_set_text(printer, argv[2], value);
    if (status == PS_OK) status = ps_get_text(printer, argv[2], back, sizeof back, NULL);
    if (status == PS_OK && strcmp(back, value) != 0) ++lost;
  }
  ps_close(printer);
  if (status != PS_OK) {
    fprintf(stderr, "%s: %s\n", argv[2], ps_error_text(status));
    return 2;
  }
  if (lost > 0) fprintf(stderr, "%s: %d of %d sets read back another value\n", argv[2], lost, sets);
  return lost > 0 ? 1 : 0;
}
