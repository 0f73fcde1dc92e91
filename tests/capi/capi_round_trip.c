/* A host program in C over the C interface: every setting of the schema set
 * and read back by name, and the errors a host meets first. Compiled as C89.
 * Takes the printer's name as its argument ("Virtual Printer" by default).
 * Prints what failed (never a value: two settings are passwords) and exits
 * non-zero. */
#include <stdio.h>
#include <string.h>

#include "printer_settings_c.h"

/* Each failed check adds one and the run goes on, so one run reports several failures; main turns
   the total into the exit status. */
static int failures = 0;

static void Check(int ok, const char* what, const char* name) {
  if (!ok) {
    printf("failed: %s (%s)\n", what, name);
    ++failures;
  }
}

/* Compares exact status codes, so a call that fails for the wrong reason counts as a failure too.
   It does not stop the caller: a step that depends on this one may then fail as well. */
static void Status(int got, int want, const char* what, const char* name) {
  if (got != want) {
    printf("failed: %s (%s): status %d, %s; wanted %d\n", what, name, got, ps_error_text(got),
           want);
    ++failures;
  }
}

/* Values the round trip sets where the first choice would be changed by a
 * rule of another setting: a compression that suits every depth. */
static const char* Preferred(const char* name) {
  if (strcmp(name, "compression") == 0) return "packbits";
  if (strcmp(name, "color-depth") == 0) return "256-grays";
  /* NULL leaves the choice to RoundTripEnumeration, which then picks from the schema's own list. */
  return NULL;
}

static void RoundTripNumber(ps_printer* p, const ps_setting_info* s) {
  int value = 123;
  int read = -1;
  /* 123 is used when the clamp range holds it, otherwise the minimum plus one. A range of 0 to 100
     gives 1; a range of 5 to 5 gives 6, which the next line brings back to 5. */
  if (value < s->clamp_minimum || value > s->clamp_maximum) value = s->clamp_minimum + 1;
  if (value > s->clamp_maximum) value = s->clamp_maximum;
  /* The size fields are refused while a fixed paper is selected, and SelectCustomSize or the paper
     round trip may have left one selected, so the custom size is chosen again right before the
     write. */
  if (strcmp(s->name, "page-width") == 0 || strcmp(s->name, "page-height") == 0)
    Status(ps_set_int(p, "page-size", 256), PS_OK, "select the custom size", s->name);
  Status(ps_set_int(p, s->name, value), PS_OK, "set_int", s->name);
  Status(ps_get_int(p, s->name, &read), PS_OK, "get_int", s->name);
  Check(read == value, "reads back", s->name);
  /* Two limits are at work: a value above clamp_maximum but within maximum is accepted and stored
     as clamp_maximum, while one above maximum is refused. With limits of 100 and 1000, 101 would
     read back as 100 and 1001 would fail. */
  if (s->clamps && s->clamp_maximum < s->maximum) {
    Status(ps_set_int(p, s->name, s->clamp_maximum + 1), PS_OK, "set_int clamped", s->name);
    Status(ps_get_int(p, s->name, &read), PS_OK, "get_int clamped", s->name);
    Check(read == s->clamp_maximum, "clamps", s->name);
  }
  /* 2147483647 is the largest 32-bit int; adding one to it would overflow, which is undefined in
     C, so such a setting has no value above its range to try. */
  if (s->maximum < 2147483647)
    Status(ps_set_int(p, s->name, s->maximum + 1), PS_E_OUT_OF_RANGE, "above range", s->name);
}

static void RoundTripBoolean(ps_printer* p, const ps_setting_info* s) {
  int want;
  /* True goes first, so the second pass has a stored 1 to clear. Writing 7 shows that any non-zero
     input reads back as exactly 1. */
  for (want = 1; want >= 0; --want) {
    int read = -1;
    Status(ps_set_bool(p, s->name, want ? 7 : 0), PS_OK, "set_bool", s->name);
    Status(ps_get_bool(p, s->name, &read), PS_OK, "get_bool", s->name);
    Check(read == want, "reads back", s->name);
  }
  Status(ps_set_text(p, s->name, "true"), PS_E_WRONG_TYPE, "set_text of a boolean", s->name);
}

static void RoundTripEnumeration(ps_printer* p, const ps_setting_info* s) {
  const char* name = Preferred(s->name);
  int value = 0;
  int read = -1;
  char text[64];
  unsigned i;
  /* Taking the second value, where there is one, means that the later write of values[0] by number
     has to change the setting before it can read back. */
  if (name == NULL) name = s->values[s->value_count > 1 ? 1 : 0].name;
  for (i = 0; i < s->value_count; ++i)
    if (strcmp(s->values[i].name, name) == 0) value = s->values[i].value;
  Status(ps_set_text(p, s->name, name), PS_OK, "set_text by name", s->name);
  Status(ps_get_int(p, s->name, &read), PS_OK, "get_int", s->name);
  Check(read == value, "reads back as its number", s->name);
  Status(ps_get_text(p, s->name, text, sizeof text, NULL), PS_OK, "get_text", s->name);
  Check(strcmp(text, name) == 0, "reads back as its name", s->name);
  Status(ps_set_int(p, s->name, s->values[0].value), PS_OK, "set_int by number", s->name);
  Status(ps_get_text(p, s->name, text, sizeof text, NULL), PS_OK, "get_text", s->name);
  Check(strcmp(text, s->values[0].name) == 0, "number reads back as its name", s->name);
  Status(ps_set_text(p, s->name, "no-such-value"), PS_E_OUT_OF_RANGE, "unknown name", s->name);
}

static void RoundTripText(ps_printer* p, const ps_setting_info* s) {
  char value[600];
  char read[600];
  size_t needed = 0;
  unsigned i;
  /* The text carries the setting's own name, so two text settings sharing storage would not go
     unnoticed as equal strings. For "header-text" it is "t-header-text", 13 characters, and the
     size query must say 14. */
  sprintf(value, "t-%s", s->name);
  Status(ps_set_text(p, s->name, value), PS_OK, "set_text", s->name);
  Status(ps_get_text(p, s->name, NULL, 0, &needed), PS_E_BUFFER_TOO_SMALL, "size query", s->name);
  Check(needed == strlen(value) + 1, "size query says the size", s->name);
  Status(ps_get_text(p, s->name, read, sizeof read, NULL), PS_OK, "get_text", s->name);
  Check(strcmp(read, value) == 0, "reads back", s->name);
  /* The longest text that fits, and one more character. */
  for (i = 0; i + 1 < s->text_capacity; ++i) value[i] = 'x';
  /* text_capacity includes the terminator. With a capacity of 32 the loop stops at i = 31, and 31
     characters fit; the write below makes it 32, which must be refused. That longer text puts its
     terminator at index text_capacity, so value needs more bytes than the largest capacity in the
     schema. */
  value[i] = '\0';
  Status(ps_set_text(p, s->name, value), PS_OK, "longest text", s->name);
  value[i] = 'x';
  value[i + 1] = '\0';
  Status(ps_set_text(p, s->name, value), PS_E_OUT_OF_RANGE, "text one too long", s->name);
  Status(ps_get_text(p, s->name, read, sizeof read, NULL), PS_OK, "get_text", s->name);
  /* The length is still that of the longest accepted text, so the refused one was neither stored
     nor cut to fit. */
  Check(strlen(read) + 1 == s->text_capacity, "too long a text stores nothing", s->name);
  Status(ps_set_int(p, s->name, 1), PS_E_WRONG_TYPE, "set_int of a text", s->name);
}

static void RoundTripPaper(ps_printer* p, const ps_setting_info* s) {
  ps_paper papers[16];
  size_t count = 0;
  int read = 0;
  char name[96];
  Status(ps_list_papers(p, papers, 16, &count), PS_OK, "list_papers", s->name);
  /* Two papers are needed because the test selects papers[1] by name and then papers[0] by id;
     with a single paper the second selection would change nothing. */
  if (count < 2) {
    Check(0, "at least two papers", s->name);
    return;
  }
  Status(ps_set_text(p, s->name, papers[1].name), PS_OK, "select by name", s->name);
  Status(ps_get_int(p, s->name, &read), PS_OK, "get_int", s->name);
  Check(read == papers[1].id, "reads back as its id", s->name);
  Status(ps_set_int(p, s->name, papers[0].id), PS_OK, "select by id", s->name);
  Status(ps_get_text(p, s->name, name, sizeof name, NULL), PS_OK, "get_text", s->name);
  Check(strcmp(name, papers[0].name) == 0, "reads back as its name", s->name);
  Status(ps_set_text(p, s->name, "no such paper"), PS_E_NO_SUCH_PAPER, "unknown paper", s->name);
  Status(ps_set_int(p, s->name, 31999), PS_E_NO_SUCH_PAPER, "unknown id", s->name);
}

/* page-width and page-height take a value only while the custom-size paper
 * is selected; the catalogue has it once the printer has a custom paper. */
static void SelectCustomSize(ps_printer* p) {
  int id = 0;
  Status(ps_add_paper(p, "capi test paper", 1000, 2000, &id), PS_OK, "add_paper", "");
  Check(id >= 300, "a new paper gets an id from 300", "");
  Status(ps_set_int(p, "page-size", id), PS_OK, "select the new paper", "");
  /* The new paper has fixed dimensions and stays selected on return, so a width is refused here
     although 1500 is a plausible value. */
  Status(ps_set_int(p, "page-width", 1500), PS_E_NOT_APPLICABLE, "width of a fixed paper", "");
}

/* An edit sets several settings on its copy and stores them with one commit;
 * an abandoned one stores nothing; a snapshot reads what was stored. */
static void EditAndSnapshot(ps_printer* p) {
  ps_edit* e = NULL;
  ps_snapshot* snap = NULL;
  int value = -1;
  char text[32];
  Status(ps_edit_begin(p, &e), PS_OK, "edit_begin", "");
  if (e == NULL) return;
  Status(ps_edit_set_int(e, "jpeg-quality", 77), PS_OK, "edit_set_int", "jpeg-quality");
  Status(ps_edit_set_bool(e, "jpeg-progressive", 1), PS_OK, "edit_set_bool", "jpeg-progressive");
  Status(ps_edit_set_text(e, "image-file-name", "edited"), PS_OK, "edit_set_text",
         "image-file-name");
  /* This setting is not kept in the DEVMODE, so an edit cannot carry it. The refusal must not
     spoil the edit: the commit below still has to store the three settings accepted before it. */
  Status(ps_edit_set_text(e, "header-text", "x"), PS_E_NOT_IN_DEVMODE, "edit_set_text",
         "header-text");
  Status(ps_get_int(p, "jpeg-quality", &value), PS_OK, "get_int", "before the commit");
  /* This relies on main having stored jpeg-quality 0 shortly before; a 77 left from elsewhere
     would fail the check without any early store. */
  Check(value != 77, "nothing stored before the commit", "jpeg-quality");
  Status(ps_edit_commit(e), PS_OK, "edit_commit", "");
  /* The edit outlives its commit: the count is read from it first, and only then is it freed. */
  Check(ps_edit_changed_count(e) == 0, "the driver changed nothing", "");
  ps_edit_free(e);

  /* Cleared so that a failed second begin cannot leave the pointer to the edit just freed. */
  e = NULL;
  Status(ps_edit_begin(p, &e), PS_OK, "edit_begin", "again");
  Status(ps_edit_set_int(e, "jpeg-quality", 12), PS_OK, "edit_set_int", "abandoned");
  ps_edit_abandon(e);

  Status(ps_snapshot_take(p, &snap), PS_OK, "snapshot_take", "");
  if (snap == NULL) return;
  Status(ps_snapshot_get_int(snap, "jpeg-quality", &value), PS_OK, "snapshot_get_int", "");
  Check(value == 77, "the commit stored it; the abandoned edit did not", "jpeg-quality");
  Status(ps_snapshot_get_bool(snap, "jpeg-progressive", &value), PS_OK, "snapshot_get_bool", "");
  Check(value == 1, "stored by the same commit", "jpeg-progressive");
  /* Gives text a defined content, so the comparison below fails cleanly instead of reading an
     uninitialised array when the get fails. */
  strcpy(text, "sentinel");
  Status(ps_snapshot_get_text(snap, "image-file-name", text, sizeof text, NULL), PS_OK,
         "snapshot_get_text", "");
  Check(strcmp(text, "edited") == 0, "stored by the same commit", "image-file-name");
  ps_snapshot_free(snap);
}

/* The library's version, the machine's printers and the default one: the
 * size queries write nothing, and ps_open(NULL) opens the default. */
static void VersionAndPrinters(const char* printerName) {
  ps_printer_entry entries[8];
  size_t count = 0;
  size_t i;
  int major = -1;
  int minor = -1;
  int patch = -1;
  int listed = 0;
  int defaults = 0;
  char name[768];
  size_t needed = 0;
  int status;
  ps_printer* p = NULL;

  Check(strcmp(ps_version(&major, &minor, &patch), PS_VERSION) == 0, "version text", PS_VERSION);
  Check(major == PS_VERSION_MAJOR && minor == PS_VERSION_MINOR && patch == PS_VERSION_PATCH,
        "version numbers", PS_VERSION);
  Check(ps_version(NULL, NULL, NULL) != NULL, "version without outputs", "");

  Status(ps_list_printers(NULL, 0, NULL), PS_E_INVALID_ARGUMENT, "list_printers", "no count");
  Status(ps_list_printers(NULL, 0, &count), PS_E_BUFFER_TOO_SMALL, "list_printers", "count");
  /* The upper bound is the size of entries. The lower one protects count - 1 below, which would
     wrap to a huge size_t if count were 0. */
  if (count < 1 || count > 8) {
    Check(0, "between one and eight printers", printerName);
    return;
  }
  memset(entries, 0xA5, sizeof entries);
  Status(ps_list_printers(entries, count - 1, &count), PS_E_BUFFER_TOO_SMALL, "list_printers",
         "one short");
  /* Plain char may be signed, where the byte 0xA5 reads as -91 and never equals 0xA5; the cast
     avoids that. The 0x5A used for the name further down is positive either way and needs no cast. */
  Check((unsigned char)entries[0].name[0] == 0xA5, "one short writes no entry", "");
  Status(ps_list_printers(entries, 8, &count), PS_OK, "list_printers", "");
  for (i = 0; i < count; ++i) {
    if (strcmp(entries[i].name, printerName) == 0) ++listed;
    if (entries[i].is_default) ++defaults;
  }
  Check(listed == 1, "the printer is listed once", printerName);
  Check(defaults <= 1, "one default at most", "");

  status = ps_default_printer(NULL, 0, &needed);
  /* A machine without a default printer is a valid setup, not a failure; the list and
     ps_open(NULL) then have to agree that there is none. */
  if (status == PS_E_NO_SUCH_PRINTER) {
    Check(defaults == 0, "no default printer, none listed as default", "");
    Status(ps_open(NULL, &p), PS_E_NO_SUCH_PRINTER, "open", "no default printer");
    return;
  }
  Status(status, PS_E_BUFFER_TOO_SMALL, "default_printer", "size query");
  memset(name, 0x5A, sizeof name);
  /* needed counts the terminator, so a usable name takes at least 2 bytes, and needed - 1 still
     offers a real but too small buffer. */
  if (needed < 2 || needed > sizeof name) {
    Check(0, "a default printer's name fits", "");
    return;
  }
  Status(ps_default_printer(name, needed - 1, &needed), PS_E_BUFFER_TOO_SMALL, "default_printer",
         "one short");
  Check(name[0] == 0x5A, "one short writes nothing", "");
  Status(ps_default_printer(name, sizeof name, &needed), PS_OK, "default_printer", "");
  Check(strlen(name) + 1 == needed, "the size needed", name);
  for (i = 0; i < count; ++i)
    if (entries[i].is_default) Check(strcmp(entries[i].name, name) == 0, "listed as default", name);
  Status(ps_open(NULL, &p), PS_OK, "open", "the default printer");
  ps_close(p);
}

/* A job's own DEVMODE: the edit's settings merged, nothing stored; the size
 * query writes nothing. Then reset, which a second time finds nothing to do. */
static void JobAndReset(ps_printer* p) {
  ps_edit* e = NULL;
  unsigned char dm[4096];
  size_t needed = 0;
  int before = -1;
  int after = -1;
  int changed = -1;
  /* The stored orientation is set to portrait first, so that landscape in the job can be told
     apart from what the printer keeps. */
  Status(ps_set_text(p, "orientation", "portrait"), PS_OK, "set", "orientation");
  Status(ps_edit_begin(p, &e), PS_OK, "edit_begin", "job");
  if (e == NULL) return;
  Status(ps_edit_set_text(e, "orientation", "landscape"), PS_OK, "edit_set_text", "orientation");
  Status(ps_edit_job_devmode(NULL, dm, sizeof dm, &needed), PS_E_INVALID_ARGUMENT,
         "edit_job_devmode", "a null edit");
  Status(ps_edit_job_devmode(e, NULL, 0, &needed), PS_E_BUFFER_TOO_SMALL, "edit_job_devmode",
         "size query");
  /* 156 bytes is the size of the public DEVMODEA, so a smaller answer could not hold the fields
     read below. This early return has to free the edit itself. */
  if (needed < 156 || needed > sizeof dm) {
    Check(0, "a job DEVMODE of a public part and its extra", "");
    ps_edit_free(e);
    return;
  }
  memset(dm, 0xA5, sizeof dm);
  Status(ps_edit_job_devmode(e, dm, needed - 1, NULL), PS_E_BUFFER_TOO_SMALL, "edit_job_devmode",
         "one short");
  /* The call was offered needed - 1 bytes, so needed - 2 is the last of them: both ends of the
     buffer must still hold the fill. */
  Check(dm[0] == 0xA5 && dm[needed - 2] == 0xA5, "one short writes nothing", "");
  Status(ps_edit_job_devmode(e, dm, sizeof dm, &needed), PS_OK, "edit_job_devmode", "");
  /* dmOrientation at 44, dmSize at 36, dmDriverExtra at 38, little-endian. */
  Check(dm[44] == 2 && dm[45] == 0, "the job is landscape", "orientation");
  /* The shift binds before the or, so each byte pair makes one 16-bit number. Bytes 0x9C and 0x00
     give a dmSize of 156, 0xE8 and 0x03 an extra of 1000, and needed would be 1156. */
  Check((size_t)(dm[36] | dm[37] << 8) + (size_t)(dm[38] | dm[39] << 8) == needed,
        "dmSize and dmDriverExtra make the size", "");
  Check(dm[needed] == 0xA5, "nothing past the DEVMODE", "");
  Status(ps_get_int(p, "orientation", &after), PS_OK, "get_int", "orientation");
  /* 1 is portrait, the value stored before the edit began; 2 here would mean that building the
     job's DEVMODE had written to the printer. */
  Check(after == 1, "the job stored nothing", "orientation");
  ps_edit_free(e);
  /* Freeing a null edit has to do nothing, as free(NULL) does. */
  ps_edit_free(NULL);

  Status(ps_set_int(p, "jpeg-quality", 41), PS_OK, "set", "before reset");
  Status(ps_get_int(p, "jpeg-quality", &before), PS_OK, "get_int", "before reset");
  Status(ps_reset(NULL, &changed), PS_E_INVALID_ARGUMENT, "reset", "a null printer");
  Status(ps_reset(p, &changed), PS_OK, "reset", "");
  Check(changed == 0 || changed == 1, "reset says whether it changed anything", "");
  Status(ps_get_int(p, "jpeg-quality", &after), PS_OK, "get_int", "after reset");
  /* Only an answer of 0 is tied to the value: if reset says it changed nothing, the quality must
     be the one read before. After an answer of 1 any quality is accepted, since the default is not
     known here. */
  Check(changed == 1 || after == before, "nothing changed, nothing stored", "jpeg-quality");
  Status(ps_reset(p, &changed), PS_OK, "reset", "again");
  Check(changed == 0, "a second reset finds the default", "");
  Status(ps_reset(p, NULL), PS_OK, "reset", "without an output");
}

int main(int argc, char** argv) {
  const char* printerName = argc > 1 ? argv[1] : "Virtual Printer";
  ps_printer* p = NULL;
  unsigned i;
  int value = 0;
  char small[2];
  size_t needed = 0;

  /* Tried while p is still NULL, so the next check shows that a failed open hands out no handle. */
  Status(ps_open("no such printer here", &p), PS_E_NO_SUCH_PRINTER, "open", "a missing printer");
  Check(p == NULL, "no handle for a missing printer", "");
  Status(ps_open(printerName, &p), PS_OK, "open", printerName);
  if (p == NULL) return 1;

  Check(ps_schema_count() > 50, "the schema lists every setting", "");
  /* Entries run from 0 to count - 1, so the count itself is the first index past the end and must
     give NULL. */
  Check(ps_schema_entry(ps_schema_count()) == NULL, "nothing past the end", "");
  Check(ps_schema_find("jpeg-quality") != NULL &&
            strcmp(ps_schema_find("jpeg-quality")->name, "jpeg-quality") == 0,
        "find by name", "jpeg-quality");
  Check(ps_schema_find("no-such-setting") == NULL, "find of a missing name", "");

  /* Has to come before the loop, which meets page-width and page-height and needs the custom size
     in the catalogue by then. */
  SelectCustomSize(p);
  for (i = 0; i < ps_schema_count(); ++i) {
    const ps_setting_info* s = ps_schema_entry(i);
    if (!s->writable) {
      /* The value written back is the one just read, so the refusal can only come from the setting
         being read-only, not from its range. */
      Status(ps_get_int(p, s->name, &value), PS_OK, "get_int", s->name);
      Status(ps_set_int(p, s->name, value), PS_E_READ_ONLY, "set of a read-only", s->name);
      continue;
    }
    switch (s->type) {
      case PS_TYPE_INTEGER:
        RoundTripNumber(p, s);
        break;
      case PS_TYPE_BOOLEAN:
        RoundTripBoolean(p, s);
        break;
      case PS_TYPE_ENUMERATION:
        RoundTripEnumeration(p, s);
        break;
      case PS_TYPE_TEXT:
        RoundTripText(p, s);
        break;
      case PS_TYPE_PAPER:
        RoundTripPaper(p, s);
        break;
      default:
        Check(0, "a known type", s->name);
    }
  }

  Status(ps_get_int(p, "no-such-setting", &value), PS_E_NO_SUCH_SETTING, "get", "no-such-setting");
  /* Besides the type checks that follow, this 0 is the starting value EditAndSnapshot needs to
     tell its 77 from what was there. */
  Status(ps_set_int(p, "jpeg-quality", 0), PS_OK, "set", "jpeg-quality");
  Status(ps_get_bool(p, "jpeg-quality", &value), PS_E_WRONG_TYPE, "get_bool", "jpeg-quality");
  Status(ps_set_text(p, "jpeg-quality", "90"), PS_E_WRONG_TYPE, "set_text", "jpeg-quality");
  /* A port number has 16 bits and ends at 65535, so 70000 must be refused rather than cut to its
     low bits, which would be 4464. */
  Status(ps_set_int(p, "ftp-port", 70000), PS_E_OUT_OF_RANGE, "set", "ftp-port 70000");
  Status(ps_set_text(p, "image-file-name", "ab"), PS_OK, "set", "image-file-name");
  Status(ps_get_text(p, "image-file-name", small, sizeof small, &needed), PS_E_BUFFER_TOO_SMALL,
         "get_text", "a small buffer");
  /* "ab" takes 2 characters and a terminator, one byte more than small holds; the call reports the
     full size even though it fails. */
  Check(needed == 3, "the size needed", "image-file-name");
  Status(ps_get_text(p, "image-file-name", NULL, 0, NULL), PS_E_BUFFER_TOO_SMALL, "get_text",
         "no buffer");
  /* 0xC3 opens a two-byte UTF-8 sequence and must be followed by a byte from 0x80 to 0xBF; "(" is
     0x28, so the text is malformed. */
  Status(ps_set_text(p, "image-file-name", "\xC3("), PS_E_INVALID_ARGUMENT, "set_text",
         "not UTF-8");
  Status(ps_get_int(NULL, "jpeg-quality", &value), PS_E_INVALID_ARGUMENT, "get", "a null handle");
  EditAndSnapshot(p);
  VersionAndPrinters(printerName);
  /* Runs after the other checks on settings because its reset may replace the values they stored. */
  JobAndReset(p);
  /* The paper added by SelectCustomSize must have survived the reset. Deleting it leaves the
     catalogue without the test's entry, and the second delete shows that it is really gone. */
  Status(ps_delete_paper(p, "capi test paper"), PS_OK, "delete_paper", "");
  Status(ps_delete_paper(p, "capi test paper"), PS_E_NO_SUCH_PAPER, "delete_paper", "again");
  Check(strcmp(ps_error_text(PS_E_NO_SUCH_PRINTER), ps_error_text(PS_OK)) != 0, "error texts", "");
  ps_close(p);

  if (failures == 0) printf("every setting read back\n");
  return failures == 0 ? 0 : 1;
}
