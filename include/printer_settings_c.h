/* printer-settings, the C interface: every setting by its name, the list of
 * settings with their types and values, the paper catalogue and the page
 * header and footer. Plain C89; exported from the same shared library as the
 * C++ class, under these very names (no decoration), so a host can also reach
 * it through LoadLibrary/GetProcAddress or dlopen/dlsym.
 *
 * Conventions shared by every function:
 * - Each returns a status, PS_OK or one of the PS_E_ codes below;
 *   ps_error_text gives a sentence for each, and ps_last_error_message the
 *   detail of the thread's last call. Outputs are written only on PS_OK
 *   (and, for a result that does not fit, the size it needs). The block
 *   above each function lists the statuses it returns besides PS_OK;
 *   PS_E_NO_MEMORY may come from any call that returns a status.
 * - A call that refuses a value stores nothing.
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
 *   changes the one value and stores it before it returns. A field of the
 *   page header or footer is written alone, so that writers of the band's
 *   other fields lose nothing. ps_set_registry_values stores several
 *   registry-kept settings as one transaction.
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
 * - a compression that does not suit the stored color-depth, which the
 *   colour/compression rule would replace (PS_E_NOT_APPLICABLE;
 *   SetCompressionMethod stores the replacement);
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
/* The bytes given are no DEVMODE: fewer than its 156-byte public part, or
 * fewer than its dmSize and dmDriverExtra claim. */
#define PS_E_NOT_A_DEVMODE 15

/* ps_error_text: a sentence for the code, in English; "unknown status" for
 * a code not listed here. Never null; constant data of the library. */
PS_C_API const char* PS_CALL ps_error_text(int status);

/* ps_last_error_message: what the thread's last call that returns a status
 * refused and why, in English, naming the setting, the value and the rule
 * where there are such ("ftp-port: 70000 is outside 0..65535",
 * "image-format: \"tif\" is none of bmp, png, ..."); empty after PS_OK.
 * Never null. Kept per thread: valid until the same thread's next call of
 * a function that returns a status; ps_error_text, ps_version, the schema
 * calls and the release functions leave it as it is. */
PS_C_API const char* PS_CALL ps_last_error_message(void);

/* ---- Version ----------------------------------------------------------- */

/* The version of this header. A host may compare them with what
 * ps_version reports of the library it loaded: the same major version (and
 * the ABI version in the library's file name) keeps every function and
 * record of this header. */
#define PS_VERSION_MAJOR 0
#define PS_VERSION_MINOR 2
#define PS_VERSION_PATCH 0
#define PS_VERSION "0.2.0"

/* ps_version: the loaded library's version as text ("0.2.0"), constant data
 * of the library; each number also goes to its output when that is not
 * null. Never fails. */
PS_C_API const char* PS_CALL ps_version(int* major, int* minor, int* patch);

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

/* ps_schema_count, ps_schema_entry: entries 0 .. ps_schema_count() - 1, or
 * null past the end; constant data of the library. Never fail. */
PS_C_API unsigned PS_CALL ps_schema_count(void);
PS_C_API const ps_setting_info* PS_CALL ps_schema_entry(unsigned index);
/* ps_schema_find: the entry of that name, or null (a null name too). */
PS_C_API const ps_setting_info* PS_CALL ps_schema_find(const char* name);

/* ---- Printers ---------------------------------------------------------- */

typedef struct ps_printer ps_printer;

/* One printer of the machine. */
typedef struct ps_printer_entry {
  char name[768]; /* UTF-8; what ps_open takes */
  int is_default; /* non-zero for the current user's default printer */
} ps_printer_entry;

/* ps_list_printers: the machine's printers (local ones and connections), in
 * the spooler's order. *count receives how many there are; fewer than that
 * in `capacity` gets PS_E_BUFFER_TOO_SMALL and writes no entry (printers
 * may be null then, to ask for the count).
 * Statuses: PS_E_INVALID_ARGUMENT (count null), PS_E_BUFFER_TOO_SMALL,
 * PS_E_STORE_UNREACHABLE (the spooler did not answer). */
PS_C_API int PS_CALL ps_list_printers(ps_printer_entry* printers, size_t capacity, size_t* count);

/* ps_default_printer: the current user's default printer's name, UTF-8, by
 * the size-query convention above.
 * Statuses: PS_E_NO_SUCH_PRINTER (the user has none), PS_E_BUFFER_TOO_SMALL,
 * PS_E_STORE_UNREACHABLE (the spooler did not answer). */
PS_C_API int PS_CALL ps_default_printer(char* buffer, size_t size, size_t* needed);

/* ps_open: a handle for the printer of that name (UTF-8), or for the
 * current user's default printer when name is null, after checking that the
 * printer can be opened. *printer is null unless PS_OK; the caller owns the
 * handle and releases it with ps_close.
 * Statuses: PS_E_INVALID_ARGUMENT (printer null, name not UTF-8),
 * PS_E_NOT_REPRESENTABLE (the name has a character the ANSI code page
 * lacks), PS_E_NO_SUCH_PRINTER (no printer opens under the name; name null
 * and the user has no default printer), PS_E_STORE_UNREACHABLE (name null
 * and the default could not be asked). */
PS_C_API int PS_CALL ps_open(const char* name, ps_printer** printer);
/* ps_close: releases the handle (and nothing else: every setter has stored
 * its value already). A null handle is ignored. */
PS_C_API void PS_CALL ps_close(ps_printer* printer);

/* ps_reset: stores the printer's own default DEVMODE as the user's (every
 * DEVMODE setting back to the printer's default; the registry-kept ones
 * stay) and announces the change. *changed (when not null) receives 1 when
 * that changed the user's DEVMODE, 0 when it already was the default (under
 * Wine, which keeps one DEVMODE for both, always; nothing stored then).
 * Statuses: PS_E_INVALID_ARGUMENT (printer null), PS_E_NOT_APPLICABLE (the
 * platform keeps no default of the printer apart from the user's),
 * PS_E_NO_SUCH_PRINTER, PS_E_STORE_UNREACHABLE (its DEVMODE cannot be
 * read), PS_E_NOT_STORED (the spooler did not store it; nothing changed). */
PS_C_API int PS_CALL ps_reset(ps_printer* printer, int* changed);

/* ---- Settings by name -------------------------------------------------- */

/* ps_get_int, ps_get_bool: the number of an integer, boolean (0 or 1),
 * enumeration or paper setting (ps_get_bool: boolean settings only), read
 * from its store.
 * Statuses: PS_E_INVALID_ARGUMENT (a null argument), PS_E_NO_SUCH_SETTING,
 * PS_E_WRONG_TYPE, PS_E_NO_SUCH_PRINTER (the printer is gone),
 * PS_E_STORE_UNREACHABLE. */
PS_C_API int PS_CALL ps_get_int(ps_printer* printer, const char* setting, int* value);
PS_C_API int PS_CALL ps_get_bool(ps_printer* printer, const char* setting, int* value);

/* ps_set_int, ps_set_bool: stores the number, in one transaction
 * (ps_set_bool: boolean settings only, any non-zero value stored as 1; a
 * boolean also takes ps_set_int of 0 or 1).
 * Statuses: PS_E_INVALID_ARGUMENT (printer or setting null),
 * PS_E_NO_SUCH_SETTING, PS_E_WRONG_TYPE, PS_E_READ_ONLY, PS_E_OUT_OF_RANGE
 * (outside ps_setting_info's minimum..maximum), PS_E_NO_SUCH_PAPER
 * (page-size: no paper of that id), PS_E_NOT_APPLICABLE (page-width,
 * page-height: the paper is not the custom-size one; compression: it does
 * not suit the stored color-depth), PS_E_NO_SUCH_PRINTER,
 * PS_E_STORE_UNREACHABLE, PS_E_NOT_STORED. */
PS_C_API int PS_CALL ps_set_int(ps_printer* printer, const char* setting, int value);
PS_C_API int PS_CALL ps_set_bool(ps_printer* printer, const char* setting, int value);

/* ps_get_text: a text setting, an enumeration's name (its number in decimal
 * when it has none), or a paper's name (its id in decimal when the catalogue
 * lacks it), UTF-8, by the size-query convention above.
 * Statuses: PS_E_INVALID_ARGUMENT (printer or setting null),
 * PS_E_NO_SUCH_SETTING, PS_E_WRONG_TYPE, PS_E_BUFFER_TOO_SMALL,
 * PS_E_NO_SUCH_PRINTER, PS_E_STORE_UNREACHABLE. */
PS_C_API int PS_CALL ps_get_text(ps_printer* printer, const char* setting, char* buffer,
                                 size_t size, size_t* needed);

/* ps_set_text: stores a text setting, an enumeration's value by name or a
 * paper by name (UTF-8), in one transaction.
 * Statuses: PS_E_INVALID_ARGUMENT (a null argument, text not UTF-8),
 * PS_E_NO_SUCH_SETTING, PS_E_WRONG_TYPE, PS_E_READ_ONLY, PS_E_OUT_OF_RANGE
 * (an unknown name, a text longer than text_capacity), PS_E_NO_SUCH_PAPER,
 * PS_E_NOT_APPLICABLE (a compression that does not suit the stored
 * color-depth), PS_E_NOT_REPRESENTABLE (a registry-kept text the ANSI code page cannot
 * hold), PS_E_NO_SUCH_PRINTER, PS_E_STORE_UNREACHABLE, PS_E_NOT_STORED. */
PS_C_API int PS_CALL ps_set_text(ps_printer* printer, const char* setting, const char* value);

/* One value of ps_set_registry_values: the setting's name, and its value as
 * ps_set_text takes it (UTF-8) when text is not null, else as ps_set_int
 * takes it. */
typedef struct ps_setting_value {
  const char* setting;
  const char* text;
  int number;
} ps_setting_value;

/* ps_set_registry_values: stores `count` registry-kept settings
 * (ps_setting_info.store PS_STORE_REGISTRY), in order, as one transaction.
 * Every value is checked first, as ps_set_int and ps_set_text check it; a
 * refusal stores none of them. Then they are written in one registry update
 * span: on the stand-in machine kept in a file they are one commit, with one
 * durable sync, which other processes see whole. Windows' registry offers
 * no transaction: there each value is its own write, and another process
 * may read some of them before the others are written. A field of the page
 * header or footer is written alone, as ps_set_ writes it. After
 * PS_E_NOT_STORED the values before the one that failed may stay written
 * (ps_last_error_message names it). A count of 0 stores nothing.
 * Statuses: PS_E_INVALID_ARGUMENT (printer null, values null with a count,
 * a setting null, a setting kept in the DEVMODE, text not UTF-8), and those
 * of ps_set_int and ps_set_text for each value. */
PS_C_API int PS_CALL ps_set_registry_values(ps_printer* printer, const ps_setting_value* values,
                                            size_t count);

/* ---- The paper catalogue ----------------------------------------------- */

typedef struct ps_paper {
  int id;    /* what page-size takes */
  int width; /* tenths of a millimetre, as a DEVMODE takes them */
  int height;
  char name[96]; /* UTF-8, at most 31 UTF-16 units */
} ps_paper;

/* ps_list_papers: the built-in papers, the custom ones and the custom-size
 * paper, in the catalogue's order. *count receives how many there are; fewer
 * than that in `capacity` gets PS_E_BUFFER_TOO_SMALL and writes no entry
 * (papers may be null then).
 * Statuses: PS_E_INVALID_ARGUMENT (printer or count null),
 * PS_E_BUFFER_TOO_SMALL, PS_E_STORE_UNREACHABLE. */
PS_C_API int PS_CALL ps_list_papers(ps_printer* printer, ps_paper* papers, size_t capacity,
                                    size_t* count);
/* ps_add_paper: creates the custom paper, or resizes the one of that name,
 * in tenths of a millimetre, 1 to 32767 each (what a DEVMODE holds); *id
 * (when not null) receives its id. A refusal writes nothing.
 * Statuses: PS_E_INVALID_ARGUMENT (printer or name null, name not UTF-8),
 * PS_E_OUT_OF_RANGE (a name of no or more than 31 UTF-16 units or with a
 * backslash; a size outside 1 to 32767), PS_E_READ_ONLY (the name of a
 * built-in paper or of the custom-size paper), PS_E_STORE_UNREACHABLE,
 * PS_E_NOT_STORED. */
PS_C_API int PS_CALL ps_add_paper(ps_printer* printer, const char* name, int width, int height,
                                  int* id);
/* ps_delete_paper: deletes the custom paper of that name.
 * Statuses: PS_E_INVALID_ARGUMENT, PS_E_NO_SUCH_PAPER (no custom paper of
 * that name), PS_E_NOT_REPRESENTABLE, PS_E_STORE_UNREACHABLE,
 * PS_E_NOT_STORED. */
PS_C_API int PS_CALL ps_delete_paper(ps_printer* printer, const char* name);
/* ps_select_paper: ps_set_text of "page-size", with its statuses. */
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

/* ps_get_page_band: one band; a band never written reads as empty texts
 * and zeros.
 * Statuses: PS_E_INVALID_ARGUMENT (a null argument, a band neither
 * PS_BAND_HEADER nor PS_BAND_FOOTER), PS_E_STORE_UNREACHABLE. */
PS_C_API int PS_CALL ps_get_page_band(ps_printer* printer, int band, ps_page_band* value);
/* ps_set_page_band: writes all five values, in one registry update span as
 * ps_set_registry_values writes its values (one commit on the stand-in
 * machine; on Windows each value its own write).
 * Statuses: PS_E_INVALID_ARGUMENT (a null argument, an unknown band, texts
 * without a terminator or not UTF-8), PS_E_OUT_OF_RANGE (a number beyond 16
 * bits signed, a text too long for the key), PS_E_NOT_REPRESENTABLE,
 * PS_E_STORE_UNREACHABLE, PS_E_NOT_STORED. */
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

/* ps_edit_begin: reads the printer's DEVMODE once into a new edit. *edit is
 * null unless PS_OK; the caller owns the edit and releases it with
 * ps_edit_free, committed or not. The edit keeps its own copy of the
 * printer's name: closing the printer first is allowed. It holds the
 * spooler's handle of the printer from its read until ps_edit_free, so that
 * its commits open none (a commit opens the printer by name again when that
 * handle no longer serves); it holds no lock.
 * Statuses: PS_E_INVALID_ARGUMENT (a null argument), PS_E_NO_SUCH_PRINTER,
 * PS_E_STORE_UNREACHABLE (the DEVMODE cannot be read). */
PS_C_API int PS_CALL ps_edit_begin(ps_printer* printer, ps_edit** edit);
/* ps_edit_get_int, ps_edit_get_bool, ps_edit_get_text: as ps_get_, from the
 * edit's copy.
 * Statuses: PS_E_INVALID_ARGUMENT, PS_E_NO_SUCH_SETTING, PS_E_WRONG_TYPE,
 * PS_E_NOT_IN_DEVMODE, PS_E_BUFFER_TOO_SMALL (text), PS_E_STORE_UNREACHABLE
 * (a private-record setting of a DEVMODE without one; a paper's name when
 * the catalogue cannot be read). */
PS_C_API int PS_CALL ps_edit_get_int(ps_edit* edit, const char* setting, int* value);
PS_C_API int PS_CALL ps_edit_get_bool(ps_edit* edit, const char* setting, int* value);
PS_C_API int PS_CALL ps_edit_get_text(ps_edit* edit, const char* setting, char* buffer, size_t size,
                                      size_t* needed);
/* ps_edit_set_int, ps_edit_set_bool, ps_edit_set_text: as ps_set_, on the
 * edit's copy; nothing is stored before ps_edit_commit.
 * Statuses: PS_E_INVALID_ARGUMENT, PS_E_NO_SUCH_SETTING, PS_E_WRONG_TYPE,
 * PS_E_NOT_IN_DEVMODE, PS_E_READ_ONLY, PS_E_OUT_OF_RANGE,
 * PS_E_NO_SUCH_PAPER, PS_E_NOT_APPLICABLE, PS_E_STORE_UNREACHABLE. */
PS_C_API int PS_CALL ps_edit_set_int(ps_edit* edit, const char* setting, int value);
PS_C_API int PS_CALL ps_edit_set_bool(ps_edit* edit, const char* setting, int value);
PS_C_API int PS_CALL ps_edit_set_text(ps_edit* edit, const char* setting, const char* value);
/* ps_edit_commit: stores what the edit set. An edit that set nothing stores
 * nothing, reads the printer's DEVMODE again and returns PS_OK (or the error
 * of that read). After PS_OK the edit holds what is stored; it still is the
 * caller's to free.
 * Statuses: PS_E_INVALID_ARGUMENT (edit null), PS_E_NOT_STORED (the printer
 * is gone, the driver refused the DEVMODE, the spooler did not store it or
 * the machine did not keep it: nothing stored, the edit's changes kept, so
 * it may be committed again), PS_E_STORE_UNREACHABLE. */
PS_C_API int PS_CALL ps_edit_commit(ps_edit* edit);
/* ps_edit_changed_count, ps_edit_changed_name: the settings the edit set
 * whose value the driver's merge changed at the last ps_edit_commit (also
 * when the store then failed): their number, and the name of each, index
 * 0 .. count - 1 (null past the end, and for a null edit). The names are
 * constant data of the library. Never fail. */
PS_C_API unsigned PS_CALL ps_edit_changed_count(ps_edit* edit);
PS_C_API const char* PS_CALL ps_edit_changed_name(ps_edit* edit, unsigned index);
/* ps_edit_job_devmode: the DEVMODE of one print job with the edit's
 * settings: what the edit set, applied to a fresh read of the user's
 * DEVMODE and merged by the driver as ps_edit_commit would merge it, but
 * neither stored nor announced, so the user's defaults stay as they are.
 * The bytes (the public part and the driver's extra bytes, *needed of them)
 * go to the caller's buffer by the size-query convention above, for
 * CreateDC, ResetDC or DocumentProperties as a DEVMODEA; each call merges
 * anew.
 * Statuses: PS_E_INVALID_ARGUMENT (edit null), PS_E_BUFFER_TOO_SMALL,
 * PS_E_NO_SUCH_PRINTER, PS_E_STORE_UNREACHABLE (the DEVMODE cannot be
 * read), PS_E_NOT_STORED (the driver refused the merged DEVMODE). */
PS_C_API int PS_CALL ps_edit_job_devmode(ps_edit* edit, void* buffer, size_t size, size_t* needed);
/* ps_edit_free: releases the edit, committed or not; stores nothing of what
 * was not committed. A null edit is ignored. */
PS_C_API void PS_CALL ps_edit_free(ps_edit* edit);
/* ps_edit_abandon: the former name of ps_edit_free, kept as a synonym. */
PS_C_API void PS_CALL ps_edit_abandon(ps_edit* edit);
/* Whether the DEVMODE the edit holds carries the driver's private record:
 * *held is 1 or 0. Without it the settings kept there
 * (ps_setting_info.store PS_STORE_PRIVATE_RECORD) get
 * PS_E_STORE_UNREACHABLE: the printer does not hold them. */
PS_C_API int PS_CALL ps_edit_has_private_record(ps_edit* edit, int* held);

/* A snapshot: every DEVMODE-kept setting read from one read of the DEVMODE.
 * Registry-kept settings get PS_E_NOT_IN_DEVMODE. */
typedef struct ps_snapshot ps_snapshot;

/* ps_snapshot_take: reads the printer's DEVMODE once. *snapshot is null
 * unless PS_OK; the caller owns it and releases it with ps_snapshot_free.
 * Statuses: as ps_edit_begin. */
PS_C_API int PS_CALL ps_snapshot_take(ps_printer* printer, ps_snapshot** snapshot);
/* ps_snapshot_get_int, ps_snapshot_get_bool, ps_snapshot_get_text: as
 * ps_edit_get_, from the snapshot's read, with their statuses. */
PS_C_API int PS_CALL ps_snapshot_get_int(ps_snapshot* snapshot, const char* setting, int* value);
PS_C_API int PS_CALL ps_snapshot_get_bool(ps_snapshot* snapshot, const char* setting, int* value);
PS_C_API int PS_CALL ps_snapshot_get_text(ps_snapshot* snapshot, const char* setting, char* buffer,
                                          size_t size, size_t* needed);
/* ps_snapshot_free: releases the snapshot. A null snapshot is ignored. */
PS_C_API void PS_CALL ps_snapshot_free(ps_snapshot* snapshot);
/* As ps_edit_has_private_record, for the DEVMODE the snapshot holds. */
PS_C_API int PS_CALL ps_snapshot_has_private_record(ps_snapshot* snapshot, int* held);

/* ---- DEVMODE bytes ------------------------------------------------------- */

/* A snapshot or an edit over DEVMODE bytes that the caller hands in, with no
 * printer: a job's DEVMODE as a renderer, print processor or port monitor
 * gets it, one saved or exported. The library copies exactly `size` bytes
 * and reads nothing past them; bytes that do not hold what their dmSize and
 * dmDriverExtra claim get PS_E_NOT_A_DEVMODE. The private record is found
 * as on a printer; without it, its settings get PS_E_STORE_UNREACHABLE.
 * With no printer there is no paper catalogue: "page-size" reads as the
 * built-in paper's name, or the id in decimal, and an edit selects a paper
 * by id (1 .. 32767; an id of no built-in paper by its number alone, the
 * dimensions kept) or a built-in paper by name (a custom paper's name gets
 * PS_E_NO_SUCH_PAPER). The getters and setters are those of snapshots and
 * edits above; free them with ps_snapshot_free and ps_edit_abandon. */
PS_C_API int PS_CALL ps_snapshot_from_devmode(const void* bytes, size_t size,
                                              ps_snapshot** snapshot);
/* No driver merges what the edit sets, nothing is stored or broadcast:
 * ps_edit_commit of such an edit stores nothing and returns
 * PS_E_NOT_STORED. Take the changed bytes with ps_devmode_edit_bytes; the
 * driver has not validated them (an edit on a printer gives bytes it has). */
PS_C_API int PS_CALL ps_devmode_edit_begin(const void* bytes, size_t size, ps_edit** edit);
/* The DEVMODE the edit holds, its changes made: `size` bytes as given to
 * ps_devmode_edit_begin (for an edit on a printer, the copy it read). In the
 * size-query convention: *needed receives the byte count; a buffer smaller
 * than that gets PS_E_BUFFER_TOO_SMALL and is left untouched. */
PS_C_API int PS_CALL ps_devmode_edit_bytes(ps_edit* edit, void* buffer, size_t size,
                                           size_t* needed);

#ifdef __cplusplus
}
#endif

#endif /* PRINTER_SETTINGS_C_H */
