/* printer-settings, the C interface: every setting by its name, the list of
 * settings with their types and values, the paper catalogue and the page
 * header and footer. Plain C89; exported from the same shared library as the
 * C++ class, under these very names (no decoration), so a host can also reach
 * it through LoadLibrary/GetProcAddress or dlopen/dlsym.
 *
 * Conventions shared by every function:
 * - Each returns a status, PS_OK or one of the PS_E_ codes below;
 *   ps_error_text gives a sentence for each. Outputs are written only on
 *   PS_OK (and, for a result that does not fit, the size it needs).
 * - Text is UTF-8 both ways. The private record holds UTF-16, so its texts
 *   travel without loss. The printer name, the page header and footer and the
 *   name of a paper to delete go through the narrow (ANSI code page) calls of
 *   the platform: a character the ANSI code page cannot hold is refused with
 *   PS_E_NOT_REPRESENTABLE, never replaced.
 * - Results longer than a number go into the caller's buffer. Pass its size
 *   in bytes; *needed (when not null) receives the size the result needs,
 *   terminator included. A buffer too small (a null one counts as size 0)
 *   gets PS_E_BUFFER_TOO_SMALL and is left untouched, so a first call with
 *   no buffer asks for the size.
 * - Nothing is cached and no buffer is shared: a handle holds only the
 *   printer's name. Several threads may use the library at once, each on a
 *   handle of its own or all on one.
 * - Every setter is one transaction, as a C++ member is: it reads the store,
 *   changes the one value and stores it before it returns.
 * - No C++ exception leaves these functions.
 *
 * Where the C interface differs from the C++ members: a value the library
 * would not store as given is refused and nothing is stored, where the
 * member stores (or, for the cases marked *, commits an unchanged DEVMODE
 * and broadcasts the change):
 * - a number outside the entry's range, an unknown enumeration name, a text
 *   too long for its field (PS_E_OUT_OF_RANGE); the member keeps the low
 *   bits of a 16-bit number, and an unknown resolution (*) or a text that
 *   does not fit (*) leaves the DEVMODE as it was;
 * - a page-size of an id or name the catalogue lacks (PS_E_NO_SUCH_PAPER;
 *   SetPageSize and SetPaperByName *);
 * - a page-width or page-height while the paper is not the custom-size one
 *   (PS_E_NOT_APPLICABLE; SetPageWidth and SetPageHeight *);
 * - any DEVMODE setting of a printer whose DEVMODE has no private record
 *   when the setting lives there (PS_E_STORE_UNREACHABLE; the members *).
 * A getter whose store cannot be read returns its error where the member
 * returns a fallback.
 *
 * Calling convention: on 32-bit Windows every function is __stdcall (PS_CALL),
 * as Visual Basic for Applications and most foreign-function layers expect;
 * the DLL exports the undecorated names. printer_settings_c.def lists each
 * export with its name@N form, from which an import library for Visual C++
 * is made (lib /def:printer_settings_c.def /machine:x86, or llvm-dlltool -k).
 * Elsewhere PS_CALL is empty and the platform's C convention applies. */
#ifndef PRINTER_SETTINGS_C_H
#define PRINTER_SETTINGS_C_H

#include <stddef.h>

#if defined(_WIN32)
#if defined(PS_BUILDING_LIBRARY)
#define PS_C_API __declspec(dllexport)
#else
#define PS_C_API __declspec(dllimport)
#endif
#if defined(_M_IX86) || defined(__i386__)
#define PS_CALL __stdcall
#else
#define PS_CALL
#endif
#else
#define PS_C_API __attribute__((visibility("default")))
#define PS_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Status codes ------------------------------------------------------ */

#define PS_OK 0
/* The printer cannot be opened under that name. */
#define PS_E_NO_SUCH_PRINTER 1
/* No entry of the schema has that name. */
#define PS_E_NO_SUCH_SETTING 2
/* The call's type does not suit the setting's (see ps_setting_info.type). */
#define PS_E_WRONG_TYPE 3
/* A number outside the setting's range, an enumeration name it does not
 * have, or a text longer than its field holds. */
#define PS_E_OUT_OF_RANGE 4
/* The store refused the change (the driver refused the DEVMODE, the spooler
 * or the registry refused the write); what was stored before stays. */
#define PS_E_NOT_STORED 5
/* The store cannot be read: no DEVMODE, no private record in it, a registry
 * key that cannot be opened, a printer name no key may carry. */
#define PS_E_STORE_UNREACHABLE 6
/* The result does not fit the buffer; *needed says what does. */
#define PS_E_BUFFER_TOO_SMALL 7
#define PS_E_NO_MEMORY 8
/* A character of the text has no place in the ANSI code page. */
#define PS_E_NOT_REPRESENTABLE 9
/* A null pointer where one is needed, or text that is not UTF-8. */
#define PS_E_INVALID_ARGUMENT 10
/* The setting can be read but not changed. */
#define PS_E_READ_ONLY 11
/* The paper catalogue has no paper of that id or name. */
#define PS_E_NO_SUCH_PAPER 12
/* The setting cannot change in the printer's present state. */
#define PS_E_NOT_APPLICABLE 13
/* The setting is kept in the registry, not in the DEVMODE that an edit or a
 * snapshot holds: use ps_get_ and ps_set_ on the printer. */
#define PS_E_NOT_IN_DEVMODE 14

/* A sentence for the code, in English, constant; never null. */
PS_C_API const char* PS_CALL ps_error_text(int status);

/* ---- The schema -------------------------------------------------------- */

/* ps_setting_info.type */
#define PS_TYPE_INTEGER 0     /* ps_get_int / ps_set_int */
#define PS_TYPE_BOOLEAN 1     /* ps_get_bool / ps_set_bool; ps_set_int of 0 or 1 */
#define PS_TYPE_ENUMERATION 2 /* by number (int) or by name (text) */
#define PS_TYPE_TEXT 3        /* ps_get_text / ps_set_text */
#define PS_TYPE_PAPER 4       /* the paper's id (int) or name (text) */

/* ps_setting_info.store */
#define PS_STORE_DEVMODE 0        /* the public part of the per-user DEVMODE */
#define PS_STORE_PRIVATE_RECORD 1 /* the driver's record inside that DEVMODE */
#define PS_STORE_REGISTRY 2       /* the current user's registry branch */

/* ps_setting_info.text_units: what text_capacity counts. */
#define PS_UNITS_NONE 0
#define PS_UNITS_UTF16 1      /* UTF-16 code units */
#define PS_UNITS_ANSI_BYTES 2 /* bytes of the ANSI code page */

typedef struct ps_named_value {
  const char* name;
  int value;
} ps_named_value;

/* One setting. Every pointer is to constant data of the library, valid while
 * the library is loaded. */
typedef struct ps_setting_info {
  const char* name;        /* kebab-case, stable */
  const char* description; /* one line */
  int type;                /* PS_TYPE_ */
  int store;               /* PS_STORE_ */
  /* Integer, enumeration, boolean (0..1) and paper: the numbers a setter
   * takes; anything else is PS_E_OUT_OF_RANGE. */
  int minimum;
  int maximum;
  /* Non-zero when the library stores a value of the range clamped to
   * clamp_minimum..clamp_maximum; otherwise those equal the range. */
  int clamps;
  int clamp_minimum;
  int clamp_maximum;
  /* Text: the field's size, terminator included, in text_units. */
  unsigned text_capacity;
  int text_units;
  /* Enumeration: the named values. A setter takes other numbers of the
   * range too, and the name getter returns such a number in decimal. */
  const ps_named_value* values;
  unsigned value_count;
  int secret;   /* a password: show it masked */
  int writable; /* zero: read only */
} ps_setting_info;

/* Entries 0 .. ps_schema_count() - 1, or null past the end. */
PS_C_API unsigned PS_CALL ps_schema_count(void);
PS_C_API const ps_setting_info* PS_CALL ps_schema_entry(unsigned index);
/* The entry of that name, or null. */
PS_C_API const ps_setting_info* PS_CALL ps_schema_find(const char* name);

/* ---- Printers ---------------------------------------------------------- */

typedef struct ps_printer ps_printer;

/* Opens a handle for the printer, after checking that the printer can be
 * opened: PS_E_NO_SUCH_PRINTER otherwise. *printer is null unless PS_OK.
 * Close it with ps_close. */
PS_C_API int PS_CALL ps_open(const char* name, ps_printer** printer);
/* A null handle is ignored. */
PS_C_API void PS_CALL ps_close(ps_printer* printer);

/* ---- Settings by name -------------------------------------------------- */

PS_C_API int PS_CALL ps_get_int(ps_printer* printer, const char* setting, int* value);
PS_C_API int PS_CALL ps_set_int(ps_printer* printer, const char* setting, int value);
/* *value is 0 or 1; a setter stores any non-zero value as 1. */
PS_C_API int PS_CALL ps_get_bool(ps_printer* printer, const char* setting, int* value);
PS_C_API int PS_CALL ps_set_bool(ps_printer* printer, const char* setting, int value);
/* Text settings; an enumeration's name; a paper's name. */
PS_C_API int PS_CALL ps_get_text(ps_printer* printer, const char* setting, char* buffer,
                                 size_t size, size_t* needed);
PS_C_API int PS_CALL ps_set_text(ps_printer* printer, const char* setting, const char* value);

/* ---- The paper catalogue ----------------------------------------------- */

typedef struct ps_paper {
  int id;    /* what page-size takes */
  int width; /* tenths of a millimetre, as a DEVMODE takes them */
  int height;
  char name[96]; /* UTF-8, at most 31 UTF-16 units */
} ps_paper;

/* The built-in papers, the custom ones and the custom-size paper, in the
 * catalogue's order. *count receives how many there are; fewer than that
 * in `capacity` gets PS_E_BUFFER_TOO_SMALL (papers may be null then). */
PS_C_API int PS_CALL ps_list_papers(ps_printer* printer, ps_paper* papers, size_t capacity,
                                    size_t* count);
/* Creates the custom paper, or resizes the one of that name, in tenths of a
 * millimetre; *id (when not null) receives its id. */
PS_C_API int PS_CALL ps_add_paper(ps_printer* printer, const char* name, int width, int height,
                                  int* id);
/* Deletes the custom paper; PS_E_NO_SUCH_PAPER when there is none. */
PS_C_API int PS_CALL ps_delete_paper(ps_printer* printer, const char* name);
/* Selects the paper of that name: ps_set_text of "page-size". */
PS_C_API int PS_CALL ps_select_paper(ps_printer* printer, const char* name);

/* ---- Page header and footer -------------------------------------------- */

#define PS_BAND_HEADER 0
#define PS_BAND_FOOTER 1

/* One band, as the registry keeps it. The texts are UTF-8; the key holds
 * them in the ANSI code page, 259 and 55 bytes at most. */
typedef struct ps_page_band {
  char content[800];
  char font_name[176];
  int font_size;
  int left_margin;
  int edge_margin; /* the header's top margin, the footer's bottom margin */
} ps_page_band;

/* A band never written reads as empty texts and zeros. */
PS_C_API int PS_CALL ps_get_page_band(ps_printer* printer, int band, ps_page_band* value);
/* Writes all five values; the numbers are kept to 16 bits signed
 * (PS_E_OUT_OF_RANGE otherwise). */
PS_C_API int PS_CALL ps_set_page_band(ps_printer* printer, int band, const ps_page_band* value);

/* ---- Edits and snapshots ---------------------------------------------- */

/* An edit: one read of the printer's DEVMODE, many settings set on that copy
 * by name, and one commit (one driver merge, one store, one broadcast) that
 * applies what the edit set to a fresh read of the user's DEVMODE. Only
 * settings kept in the DEVMODE (ps_setting_info.store PS_STORE_DEVMODE or
 * PS_STORE_PRIVATE_RECORD) can be edited; the others get
 * PS_E_NOT_IN_DEVMODE. The setters check values as ps_set_ does and change
 * nothing when they refuse one; the getters read the edit's copy. */
typedef struct ps_edit ps_edit;

/* *edit is null unless PS_OK; PS_E_STORE_UNREACHABLE when the DEVMODE cannot
 * be read. End it with ps_edit_commit and ps_edit_abandon, or ps_edit_abandon
 * alone. */
PS_C_API int PS_CALL ps_edit_begin(ps_printer* printer, ps_edit** edit);
PS_C_API int PS_CALL ps_edit_get_int(ps_edit* edit, const char* setting, int* value);
PS_C_API int PS_CALL ps_edit_set_int(ps_edit* edit, const char* setting, int value);
PS_C_API int PS_CALL ps_edit_get_bool(ps_edit* edit, const char* setting, int* value);
PS_C_API int PS_CALL ps_edit_set_bool(ps_edit* edit, const char* setting, int value);
PS_C_API int PS_CALL ps_edit_get_text(ps_edit* edit, const char* setting, char* buffer, size_t size,
                                      size_t* needed);
PS_C_API int PS_CALL ps_edit_set_text(ps_edit* edit, const char* setting, const char* value);
/* Stores what the edit set: PS_OK, or PS_E_NOT_STORED (the printer is gone,
 * the driver refused the DEVMODE, the spooler did not store it) with nothing
 * stored and the edit's changes kept, so it may be committed again. An edit
 * that set nothing stores nothing and returns PS_OK. After PS_OK the edit
 * holds what was stored. */
PS_C_API int PS_CALL ps_edit_commit(ps_edit* edit);
/* The settings the edit set whose value the driver's merge changed at the
 * last ps_edit_commit (also when the store then failed): their number, and
 * the name of each, index 0 .. count - 1 (null past the end). The names are
 * constant data of the library. */
PS_C_API unsigned PS_CALL ps_edit_changed_count(ps_edit* edit);
PS_C_API const char* PS_CALL ps_edit_changed_name(ps_edit* edit, unsigned index);
/* Frees the edit; stores nothing of what was not committed. A null edit is
 * ignored. */
PS_C_API void PS_CALL ps_edit_abandon(ps_edit* edit);

/* A snapshot: every DEVMODE-kept setting read from one read of the DEVMODE.
 * Registry-kept settings get PS_E_NOT_IN_DEVMODE. */
typedef struct ps_snapshot ps_snapshot;

PS_C_API int PS_CALL ps_snapshot_take(ps_printer* printer, ps_snapshot** snapshot);
PS_C_API int PS_CALL ps_snapshot_get_int(ps_snapshot* snapshot, const char* setting, int* value);
PS_C_API int PS_CALL ps_snapshot_get_bool(ps_snapshot* snapshot, const char* setting, int* value);
PS_C_API int PS_CALL ps_snapshot_get_text(ps_snapshot* snapshot, const char* setting, char* buffer,
                                          size_t size, size_t* needed);
/* A null snapshot is ignored. */
PS_C_API void PS_CALL ps_snapshot_free(ps_snapshot* snapshot);

#ifdef __cplusplus
}
#endif

#endif /* PRINTER_SETTINGS_C_H */
