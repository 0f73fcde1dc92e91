/* One writer of several processes that change one printer at once:
 *
 *   writer_host PRINTER SETTING SETS
 *
 * sets the text setting SETTING of PRINTER to "SETTING-0" .. "SETTING-<SETS-1>"
 * through the C interface, reading it back after each set. Exits with 0 when
 * every set read back its own value, 1 when one read back another value
 * (another process's commit put an old one back), 2 when a call failed.
 *
 *   writer_host PRINTER --papers PREFIX COUNT
 *
 * adds the custom papers "PREFIX 0" .. "PREFIX <COUNT-1>" to PRINTER, each
 * once. Exits with 0 when every add succeeded, 2 when one failed.
 *
 * When the named semaphore and event of the test are there, the host
 * releases the semaphore once it is ready and waits for the event before it
 * begins, so that every host's calls overlap the others'. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "printer_settings_c.h"

/* The names the test gives the semaphore and the event. */
#define WRITER_HOSTS_READY "Local\\ps-test-writer-hosts-ready"
#define WRITER_HOSTS_GO "Local\\ps-test-writer-hosts-go"

static int SetTexts(ps_printer* printer, const char* setting, int sets) {
  int n = 0;
  int lost = 0;
  int status = PS_OK;
  char value[128];
  char back[128];
  for (n = 0; n < sets && status == PS_OK; ++n) {
    sprintf(value, "%s-%d", setting, n);
    status = ps_set_text(printer, setting, value);
    if (status == PS_OK) status = ps_get_text(printer, setting, back, sizeof back, NULL);
    if (status == PS_OK && strcmp(back, value) != 0) ++lost;
  }
  if (status != PS_OK) {
    fprintf(stderr, "%s: %s\n", setting, ps_error_text(status));
    return 2;
  }
  if (lost > 0) fprintf(stderr, "%s: %d of %d sets read back another value\n", setting, lost, sets);
  return lost > 0 ? 1 : 0;
}

static int AddPapers(ps_printer* printer, const char* prefix, int count) {
  int n = 0;
  char name[128];
  for (n = 0; n < count; ++n) {
    int id = 0;
    int status = PS_OK;
    sprintf(name, "%s %d", prefix, n);
    status = ps_add_paper(printer, name, 1000 + n, 2000 + n, &id);
    if (status != PS_OK) {
      fprintf(stderr, "%s: %s\n", name, ps_last_error_message());
      return 2;
    }
  }
  return 0;
}

int main(int argc, char** argv) {
  ps_printer* printer = NULL;
  int status = PS_OK;
  int papers = argc == 5 && strcmp(argv[2], "--papers") == 0;
  const char* word = papers ? argv[3] : argc == 4 ? argv[2] : NULL;
  int result = 2;
  if (word == NULL || strlen(word) > 64) {
    fprintf(stderr,
            "usage: writer_host PRINTER SETTING SETS\n"
            "       writer_host PRINTER --papers PREFIX COUNT\n");
    return 2;
  }
  status = ps_open(argv[1], &printer);
  if (status != PS_OK) {
    fprintf(stderr, "ps_open: %s\n", ps_error_text(status));
    return 2;
  }
  {
    HANDLE ready = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, WRITER_HOSTS_READY);
    HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, WRITER_HOSTS_GO);
    if (ready != NULL) ReleaseSemaphore(ready, 1, NULL);
    if (go != NULL) WaitForSingleObject(go, 60000);
    if (ready != NULL) CloseHandle(ready);
    if (go != NULL) CloseHandle(go);
  }
  result =
      papers ? AddPapers(printer, word, atoi(argv[4])) : SetTexts(printer, word, atoi(argv[3]));
  ps_close(printer);
  return result;
}
