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

  // ---- Custom paper maintenance ----

  // ---- Paper selection and page size ----

 private:
  char* printerName_;
};

// Returns 42.
PS_API int fnPrinterSettings();
// 0 at load; the library never reads or writes it.
extern PS_API int nPrinterSettings;
