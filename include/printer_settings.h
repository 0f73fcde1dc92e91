// printer-settings: reads and changes the settings of a virtual printer.
//
// Make one CPrinterSettings for a printer name and call its getters and
// setters. Each call goes straight to the store that holds its setting (the
// printer's per-user DEVMODE in the print spooler, or the registry) and, for
// a setter, commits before it returns. Nothing is cached between calls.
//
// Conventions shared by every member:
// - No exception leaves the library.
// - A setter whose store cannot be reached does nothing.
// - A getter whose store cannot be reached returns the fallback named in its
//   comment.
// - Text crosses the boundary narrow: setters take the ANSI code page, string
//   getters return the OEM code page.
// - String getters return a pointer to a 260-byte buffer of the library's,
//   one per getter and shared by all objects; the text stays valid until the
//   same getter is called again. Calls of one string getter from several
//   threads at once must be serialized by the caller.
#pragma once

#if defined(_WIN32)
#if defined(PS_BUILDING_LIBRARY)
#define PS_API __declspec(dllexport)
#else
#define PS_API __declspec(dllimport)
#endif
#else
#define PS_API __attribute__((visibility("default")))
#endif

// ---- Enum types -------------------------------------------------------------
// Every enum type has int as its fixed underlying type: values beyond the
// enumerators are well defined and cross the boundary as 32-bit integers.

// -- Orientation and resolution --

// -- Colour depth, compression and dither --

// -- Private-record settings --

// ---- Records ----------------------------------------------------------------

// -- Page header and footer --
// The page header and footer kept in the current user's registry branch
// under the printer's name. Texts are narrow and NUL-terminated; the numbers
// are 16-bit values as the setters took them, sign-extended.

#include <cstddef>  // offsetof, for the layout checks below

struct tagPageHeader {
  char content[260];
  char fontName[56];
  int fontSize;
  int leftMargin;
  int topMargin;
};

struct tagPageFooter {
  char content[260];
  char fontName[56];
  int fontSize;
  int leftMargin;
  int bottomMargin;
};

static_assert(sizeof(int) == 4, "the records' numbers are 32-bit");
static_assert(offsetof(tagPageHeader, content) == 0);
static_assert(offsetof(tagPageHeader, fontName) == 260);
static_assert(offsetof(tagPageHeader, fontSize) == 316);
static_assert(offsetof(tagPageHeader, leftMargin) == 320);
static_assert(offsetof(tagPageHeader, topMargin) == 324);
static_assert(sizeof(tagPageHeader) == 328);
static_assert(offsetof(tagPageFooter, content) == 0);
static_assert(offsetof(tagPageFooter, fontName) == 260);
static_assert(offsetof(tagPageFooter, fontSize) == 316);
static_assert(offsetof(tagPageFooter, leftMargin) == 320);
static_assert(offsetof(tagPageFooter, bottomMargin) == 324);
static_assert(sizeof(tagPageFooter) == 328);

// ---- The settings object ----------------------------------------------------

class PS_API CPrinterSettings {
 public:
  // Stores a copy of printerName; null leaves the object without a name, and
  // so does a copy that cannot be allocated.
  explicit CPrinterSettings(const char* printerName);
  CPrinterSettings(const CPrinterSettings& other);
  CPrinterSettings& operator=(const CPrinterSettings& other);
  virtual ~CPrinterSettings();

  // The stored name, or null. Valid until the next SetPrinterName or the
  // object's destruction.
  const char* GetPrinterName();
  // Replaces the name (null returns -1 and keeps the old one), then checks
  // that the printer can be opened for use: 0 if so, -1 otherwise. The new
  // name is kept even when the check fails.
  int SetPrinterName(const char* printerName);

  // ---- Orientation and resolution ----

  // ---- Colour depth, compression and dither ----

  // ---- Private-record settings ----

  // ---- Registry-kept preferences ----
  // Kept under HKEY_CURRENT_USER\Software\<printer>. A printer name that
  // is missing, empty or contains a backslash could address a key outside the
  // printer's own branch, so these members refuse it: the getters return
  // false (with the record zeroed) and the setters do nothing. So do names too
  // long for the key path.

  // Fills h from the PageHeader key. The record is zeroed first; a missing
  // value leaves its field zero or empty, and so does a value of more than
  // 521 bytes; a text is cut to fit its field.
  // False when the key cannot be opened, true otherwise, even if every value
  // is missing.
  bool GetPageHeader(tagPageHeader& h);
  // Writes the five PageHeader values, creating the key if needed. A null
  // content or fontName is stored as an empty text. Write failures are
  // silent.
  void SetPageHeader(const char* content, short fontSize, const char* fontName, short leftMargin,
                     short topMargin);
  // The same over the PageFooter key, with a bottom margin in place of the
  // top margin.
  bool GetPageFooter(tagPageFooter& f);
  void SetPageFooter(const char* content, short fontSize, const char* fontName, short leftMargin,
                     short bottomMargin);
  // The "ForceExcelPage" flag: false when the key or value is missing.
  bool GetForceExcelPage();
  void SetForceExcelPage(bool force);

  // ---- Custom paper maintenance ----
  // Custom papers are kept under the machine's registry branch of the
  // printer, one key per paper name, in the 64-bit view where there are two.
  // Paper names are compared with ASCII letters in any case.

  // Creates the paper, or updates the size of the one of that name, and
  // returns its id: an existing name keeps its id (256-259 for the names of
  // the built-in and custom-size papers), a new one gets the smallest free
  // id from 300 up to 32767. units 2: width and height are tenths of a
  // millimetre, truncated; any other units: inches, stored rounded to tenths
  // of a millimetre. A failed registry write still returns the id.
  // Returns -1, and writes nothing, when the call is refused: a null, empty
  // or unconvertible name, a name with a backslash or longer than 31
  // characters, a printer name that is empty or holds a backslash, a
  // dimension that is not finite, is negative or exceeds 2147483647 tenths
  // of a millimetre, no memory for the paper list, or no free id.
  int AddCustomPaper(const char* name, double width, double height, int units);
  // Removes the paper's key and everything below it. Always returns 9; a
  // null, empty or unconvertible name, or one with a backslash, deletes
  // nothing.
  int DeleteCustomPaper(const char* name);

  // ---- Paper selection and page size ----
  // The paper list: "test page 1s" (id 257, 32.0 x 59.4 cm), "test page 2s"
  // (258, 39.7 x 42.0 cm), "test page 3s" (259, 41.0 x 29.7 cm), then the
  // custom papers, then the custom-size paper (id 256) when the printer has
  // a custom-paper key. Names are listed with at most 31 characters. A paper
  // key without an "ID" lists with id 0; a missing "Width" or "Height" lists
  // as 22.0 cm. When no memory can be had for the list, or a name cannot be
  // converted or holds a backslash, nothing is found: the calls below return
  // -1 or false, write no output and change no DEVMODE.

  // Selects the paper with this id (sizes, form name marked). Returns id, or
  // -1 when no DEVMODE or no such paper; a write access still commits.
  int SetPageSize(int id);
  // Selects the paper of this name. False when no DEVMODE or no such paper;
  // a write access still commits.
  bool SetPaperByName(const char* name);
  // The DEVMODE's paper id, width and height (tenths of a millimetre);
  // 0 without a DEVMODE.
  int GetPageSize();
  int GetPageWidth();
  int GetPageHeight();
  // Tenths of a millimetre. When the custom-size paper (256) is selected the
  // DEVMODE takes the low 16 bits and the whole value is recorded as the
  // custom size; otherwise nothing changes. The DEVMODE is committed either
  // way.
  void SetPageWidth(int width);
  void SetPageHeight(int height);
  // The id of the paper of this name, or -1.
  int QueryCustomPaper(const char* name);
  // The size of the paper of this name in whole centimetres (truncated).
  // False, outputs untouched, when there is no such paper; a null output is
  // skipped.
  bool QueryCustomPaperSize(const char* name, int* width, int* height);

 private:
  char* printerName_;
};

// Returns 42.
PS_API int fnPrinterSettings();
// 0 at load; the library never reads or writes it.
extern PS_API int nPrinterSettings;
