// printer-settings: reads and changes the settings of a virtual printer.
//
// Make one CPrinterSettings for a printer name and call its getters and
// setters. Each call goes straight to the store that holds its setting (the
// printer's per-user DEVMODE in the print spooler, or the registry) and, for
// a setter, commits before it returns. Nothing is cached between calls.
//
// Conventions shared by every member:
// - No exception leaves the library. A store that finds no memory fails as
//   one that cannot be reached.
// - A setter whose store cannot be reached does nothing.
// - A getter whose store cannot be reached returns the fallback named in its
//   comment.
// - Text crosses the boundary narrow: setters take the ANSI code page, string
//   getters return the OEM code page.
// - Several threads and processes may change one printer at once. A setter
//   reads the DEVMODE it changes afresh just before it stores it, and holds
//   the printer's update span from that read to its store: on the stand-in
//   machine its lock (kept in a file: the file's write lock), on Windows a
//   lock of the printer's own that every thread and process of this library
//   in the user's session takes. No writer of this library loses another's
//   update of the DEVMODE. Programs that do not use this library write
//   without that lock: a change of theirs made within that short span can
//   still be lost (the later store wins). The same lock is held from the
//   finding of a new paper's free id to its writing, so that AddCustomPaper
//   calls of this library at once never hand out one id.
// - SetPageHeader and SetPageFooter write the record's five values in one
//   registry update span: on the stand-in machine one commit, which other
//   processes see whole. Windows' registry has no transaction the library
//   may use, so there each value is its own write: a reader may see some of
//   the five values new and the others old. The span holds the printer's
//   lock there, so that writers of this library do not mix two records'
//   values; a program without the library still may.
// - String getters return a pointer to a 260-byte buffer of the library's,
//   one per getter and shared by all objects; the text stays valid until the
//   same getter is called again. Calls of one string getter from several
//   threads at once must be serialized by the caller.
// - A 32-bit and a 64-bit host on one machine see the same settings: the
//   DEVMODE is the spooler's, the preferences are the current user's (one
//   registry view), the custom papers are read and written in the 64-bit
//   view, and the custom-size paper's size is read from the 32-bit view,
//   where a 32-bit host's default view lands, by both builds.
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

// The DEVMODE's own orientation values. Other values are stored as they
// are, in the DEVMODE's 16 bits (see SetPageOrientation).
enum ORIENTATION : int {
  ORIENTATION_PORTRAIT = 1,
  ORIENTATION_LANDSCAPE = 2,
};

// Output resolution, horizontal x vertical dpi. The two fax resolutions come
// in a 204-dpi-wide and a 200-dpi-wide family; setting one keeps the family
// the DEVMODE already uses (204 wide stays 204 wide, anything else becomes
// 200 wide).
enum RESOLUTION : int {
  RESOLUTION_FAX_FINE = 0,      // 204 x 196, or 200 x 200
  RESOLUTION_FAX_STANDARD = 1,  // 204 x 98, or 200 x 100
  RESOLUTION_1200 = 2,          // 1200 x 1200
  RESOLUTION_600 = 3,           // 600 x 600
  RESOLUTION_300 = 4,           // 300 x 300
  RESOLUTION_150 = 5,           // 150 x 150
  RESOLUTION_120 = 6,           // 120 x 120
  RESOLUTION_100 = 7,           // 100 x 100
  RESOLUTION_75 = 8,            // 75 x 75
  RESOLUTION_60 = 9,            // 60 x 60
  RESOLUTION_50 = 10,           // 50 x 50
};

// -- Colour depth, compression and dither --

// Colour depth of raster output.
enum COLOR_DEPTH : int {
  COLOR_DEPTH_MONO = 0,        // black and white, 1 bit
  COLOR_DEPTH_16_COLORS = 1,   // 4 bits
  COLOR_DEPTH_16_GRAYS = 2,    // 4 bits of grey
  COLOR_DEPTH_256_COLORS = 3,  // 8 bits
  COLOR_DEPTH_256_GRAYS = 4,   // 8 bits of grey
  COLOR_DEPTH_TRUE_COLOR = 5,  // 24 bits
};

// Compression of raster output. Not every compression suits every depth:
// the CCITT codings need COLOR_DEPTH_MONO and JPEG needs
// COLOR_DEPTH_TRUE_COLOR; the others suit any depth.
enum COMPRESSION : int {
  COMPRESSION_NONE = 0,
  COMPRESSION_CCITT_G3_1D = 1,
  COMPRESSION_CCITT_G3_2D = 2,
  COMPRESSION_CCITT_G4 = 3,
  COMPRESSION_LZW = 4,
  COMPRESSION_JPEG = 5,
  COMPRESSION_PACKBITS = 6,
  COMPRESSION_FLATE = 7,
};

// The printer driver gives the dither values their meaning; the names are
// this library's labels for the plain numbers. A dither type is stored as
// one byte: only the low 8 bits of a value are kept, read back signed
// (-1 stays -1, 300 reads back as 44).
enum DITHER_TYPE : int {
  DITHER_NONE = 0,
  DITHER_ORDERED = 1,
  DITHER_ERROR_DIFFUSION = 2,
};

// The driver gives the threshold values their meaning; 0 turns the
// threshold off. Values are stored as 32-bit integers, unchanged.
enum DITHER_COLOR_THRESHOLD : int {
  DITHER_COLOR_THRESHOLD_OFF = 0,
  DITHER_COLOR_THRESHOLD_LOW = 1,
  DITHER_COLOR_THRESHOLD_MEDIUM = 2,
  DITHER_COLOR_THRESHOLD_HIGH = 3,
};

// -- Private-record settings --

// The printer driver gives the values of the enum types below their
// meaning; the names are this library's labels for the plain numbers 0, 1,
// 2, ... The library stores and returns any int unchanged, enumerator or not.

enum IMAGE_FORMAT : int {
  IMAGE_FORMAT_BMP = 0,
  IMAGE_FORMAT_JPEG = 1,
  IMAGE_FORMAT_TIFF = 2,
  IMAGE_FORMAT_PDF = 3,
  IMAGE_FORMAT_PNG = 4,
  IMAGE_FORMAT_GIF = 5,
};

// Bit order within a byte of raster output.
enum FILL_ORDER : int {
  FILL_ORDER_MSB_FIRST = 0,
  FILL_ORDER_LSB_FIRST = 1,
};

// One file per page, or all pages in one file.
enum PAGE_MODE : int {
  PAGE_MODE_FILE_PER_PAGE = 0,
  PAGE_MODE_ONE_FILE = 1,
};

enum SEGMENTATION : int {
  SEGMENTATION_OFF = 0,
  SEGMENTATION_ON = 1,
};

// Save under the configured path and name, or ask for a name.
enum SAVE_MODE : int {
  SAVE_MODE_AUTOMATIC = 0,
  SAVE_MODE_ASK = 1,
};

// Fonts embedded in PDF output.
enum EMBED_FONTS : int {
  EMBED_FONTS_NONE = 0,
  EMBED_FONTS_SUBSET = 1,
  EMBED_FONTS_ALL = 2,
};

// ---- Records ----------------------------------------------------------------

// -- Page header and footer --
// The page header and footer kept in the current user's registry branch
// under the printer's name. Texts are narrow and NUL-terminated; the numbers
// are 16-bit values as the setters took them, sign-extended.

#include <cstddef>  // offsetof, for the layout checks below; std::size_t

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

// ---- Edits, snapshots, job settings and reset --------------------------------
// Beside the members, each its own transaction, the library offers:
// - CPrinterSettingsSnapshot: every DEVMODE getter answered from one read of
//   the DEVMODE, made as the members' getters read it (the driver's copy).
// - CPrinterSettingsEdit: every DEVMODE getter and setter over one read;
//   setters change the edit's own copy only, and Commit() applies the
//   settings the edit set (not the whole copy) to a fresh read of the user's
//   DEVMODE, with one driver merge, one store and one broadcast. An edit
//   that ends without Commit() stores and broadcasts nothing: its end
//   commits nothing.
// - CPrinterJobDevMode: the driver-validated DEVMODE of one print job, made
//   from an edit, never stored nor broadcast.
// - CPrinterSettings::ResetToPrinterDefaults(): the printer's own default
//   DEVMODE stored as the user's, where the platform keeps one apart.
// - DEVMODE bytes with no printer behind them (a job's DEVMODE as a
//   renderer, print processor or port monitor receives it; bytes a host got
//   from CPrinterJobDevMode, saved or exported): a snapshot over them
//   (CPrinterSettingsSnapshot::FromDevMode) and an edit over them
//   (CPrinterSettingsEdit::OverDevMode) whose changed bytes the caller takes
//   back. See "DEVMODE bytes" below.
// A snapshot, an edit and a job read the registry for the paper catalogue
// (selecting a paper by id or name builds it) and write nothing to the
// registry, except what building the catalogue itself writes (recording the
// custom size when the printer has none yet). The custom size that
// SetPageWidth/SetPageHeight record goes to the registry at Commit(), after
// the DEVMODE was stored, and only then.
//
// Concurrency: Commit() holds the printer's update span from its fresh read
// to its store (see the conventions above), so no writer of this library
// loses another's update; only a program that writes without the library
// can still lose one, within the commit itself. An open edit made on a
// printer holds a handle of that printer, from its read until it ends, so
// that its commits open none (when that handle no longer serves, a commit
// opens the printer by name again); it holds no lock.

// The DEVMODE settings an edit can set, as Commit() names those the driver
// changed. One per setter; the record's settings in the order of its members
// above.
enum PRINTER_SETTING : int {
  PRINTER_SETTING_PAGE_ORIENTATION = 0,
  PRINTER_SETTING_RESOLUTION,
  PRINTER_SETTING_COLOR_DEPTH,
  PRINTER_SETTING_COMPRESSION,
  PRINTER_SETTING_PRINTER_DITHER,
  PRINTER_SETTING_DITHER_COLOR_THRESHOLD,
  PRINTER_SETTING_IMAGE_FILE_FORMAT,
  PRINTER_SETTING_FILL_ORDER,
  PRINTER_SETTING_TIFF_JPEG_QUALITY,
  PRINTER_SETTING_PAGE_MODE,
  PRINTER_SETTING_SEGMENTATION,
  PRINTER_SETTING_PRINT_MAX_PAGE,
  PRINTER_SETTING_SAVE_MODE,
  PRINTER_SETTING_IMAGE_FILE_PATH,
  PRINTER_SETTING_IMAGE_FILE_NAME,
  PRINTER_SETTING_OVERWRITE_EXISTING_FILE,
  PRINTER_SETTING_AUTO_OPEN_MODE,
  PRINTER_SETTING_ALLOW_RUN_NOTIFY_APP,
  PRINTER_SETTING_NOTIFY_APP_PATH,
  PRINTER_SETTING_CAN_REDIRECT_TO_PRINTER,
  PRINTER_SETTING_REDIRECT_PRINTER_NAME,
  PRINTER_SETTING_REDIRECT_PRINTER_OFFSET_X,
  PRINTER_SETTING_REDIRECT_PRINTER_OFFSET_Y,
  PRINTER_SETTING_CAN_TRANSFER_TO_FTP,
  PRINTER_SETTING_FTP_HOST_NAME,
  PRINTER_SETTING_FTP_PORT,
  PRINTER_SETTING_FTP_USER_NAME,
  PRINTER_SETTING_FTP_PASSWORD,
  PRINTER_SETTING_FTP_DIRECTOR,
  PRINTER_SETTING_JPEG_QUALITY,
  PRINTER_SETTING_JPEG_PROGRESSIVE,
  PRINTER_SETTING_TEXT_CODE_MODE,
  PRINTER_SETTING_EMBED_FONTS,
  PRINTER_SETTING_PDF_VER,
  PRINTER_SETTING_PDF_IMAGE_QUALITY,
  PRINTER_SETTING_PDF_OPEN_NEED_PASSWORD,
  PRINTER_SETTING_PDF_OPEN_PASSWORD,
  PRINTER_SETTING_FORCE_FAX_RESOLUTION,
  PRINTER_SETTING_SIMULATE_VPRINTER_PAPER,
  PRINTER_SETTING_PAGE_SIZE,  // SetPageSize and SetPaperByName
  PRINTER_SETTING_PAGE_WIDTH,
  PRINTER_SETTING_PAGE_HEIGHT,
  PRINTER_SETTING_COUNT
};

// What CPrinterSettingsEdit::Commit() did.
enum COMMIT_STATUS : int {
  // Merged, stored as the user's default and broadcast, once.
  COMMIT_STORED = 0,
  // The edit set nothing (or everything it set was already committed):
  // nothing stored, nothing broadcast, no call made.
  COMMIT_NOTHING_SET = 1,
  // The printer could not be opened or its DEVMODE read: nothing stored.
  COMMIT_PRINTER_GONE = 2,
  // The driver refused the merged DEVMODE: nothing stored.
  COMMIT_MERGE_REFUSED = 3,
  // The spooler did not store it, or the machine did not keep what it
  // stored: nothing stored. The edit keeps what it set.
  COMMIT_STORE_FAILED = 4,
};

struct tagCommitResult {
  COMMIT_STATUS status;
  // The settings the edit set whose value the driver's merge changed (a
  // clamp, a value it refused), in PRINTER_SETTING order: the first
  // driverChangedCount entries of driverChanged. Also filled when the store
  // then failed; empty when no merge was made.
  int driverChangedCount;
  PRINTER_SETTING driverChanged[PRINTER_SETTING_COUNT];
  // The edit resized the custom-size paper and the DEVMODE was stored: true
  // when the custom size was then recorded in the registry too.
  bool customSizeRecorded;
};

// What CPrinterSettings::ResetToPrinterDefaults() did.
enum RESET_STATUS : int {
  // The printer's default DEVMODE is now the user's; one broadcast.
  RESET_DONE = 0,
  // The user's DEVMODE already is the printer's default (where the platform
  // keeps both in one place, as Wine does, it always is): nothing stored.
  RESET_ALREADY_DEFAULT = 1,
  // The platform gives no default DEVMODE of the printer apart from the
  // user's: nothing stored.
  RESET_NOT_OFFERED = 2,
  // The printer could not be opened or its DEVMODE read: nothing stored.
  RESET_PRINTER_GONE = 3,
  // The spooler did not store it, or the machine did not keep what it
  // stored: nothing stored.
  RESET_STORE_FAILED = 4,
};

class CPrinterSettingsSnapshot;
class CPrinterSettingsEdit;

// What bytes handed in as a DEVMODE are (CheckDevModeBytes).
enum DEVMODE_BYTES : int {
  // The public part and every byte dmSize and dmDriverExtra claim are there.
  DEVMODE_BYTES_OK = 0,
  // Fewer than the 156 bytes of the public part (or none).
  DEVMODE_BYTES_TOO_SHORT = 1,
  // Fewer bytes than dmSize (taken as at least 156) and dmDriverExtra claim.
  DEVMODE_BYTES_CUT = 2,
};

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
  // Public DEVMODE fields only.

  // dmOrientation; ORIENTATION_PORTRAIT when the DEVMODE cannot be read.
  ORIENTATION GetPageOrientation();
  // Stores the low 16 bits of o in dmOrientation.
  void SetPageOrientation(ORIENTATION o);
  // Read from the vertical resolution (the horizontal one only tells
  // RESOLUTION_100 from RESOLUTION_FAX_STANDARD at 100 or 98 dpi high: 204 or
  // 200 wide is the fax). A resolution of no enumerator reads as -1, and so
  // does a DEVMODE that cannot be read.
  RESOLUTION GetResolution();
  // Writes the value's resolution. A value that is no enumerator changes no
  // resolution, but the setter still commits.
  void SetResolution(RESOLUTION r);
  // dmPrintQuality and dmYResolution in dpi; 0 when the DEVMODE cannot be read.
  short QueryPrintQuality();
  short QueryPrintYResolution();

  // ---- Colour depth, compression and dither ----
  // Setting a depth also sets the DEVMODE's colour mode for the driver and,
  // when the stored compression does not suit the depth, replaces it
  // (COMPRESSION_CCITT_G3_1D for COLOR_DEPTH_MONO, COMPRESSION_LZW for the
  // others). Setting a compression that does not suit the stored depth stores
  // that replacement instead. A depth outside COLOR_DEPTH_MONO ..
  // COLOR_DEPTH_TRUE_COLOR, or a compression outside COMPRESSION_NONE ..
  // COMPRESSION_FLATE, is stored as given and nothing else changes: a depth
  // still marks the DEVMODE's colour field as set (DM_COLOR), as every depth
  // does, but dmColor and the driver's colour mode are not touched, and no
  // compression is replaced (the rule judges neither such a value nor one
  // already stored).
  // The driver's colour-mode byte and its copy of the dither type sit at
  // DEVMODE bytes 214 and 216; where the private record covers one of those
  // places the byte is the record's and is left to it (the dither is then
  // read from the record).
  // Without the driver's private record the setters change nothing.

  // COLOR_DEPTH_TRUE_COLOR when the record cannot be read.
  COLOR_DEPTH GetColorDepth();
  void SetColorDepth(COLOR_DEPTH c);
  // COMPRESSION_NONE (which suits every depth) when the record cannot be read.
  COMPRESSION GetCompressionMethod();
  void SetCompressionMethod(COMPRESSION m);
  // Only the low 8 bits are kept, read back signed. DITHER_NONE when the
  // record cannot be read.
  DITHER_TYPE GetPrinterDither();
  void SetPrinterDither(DITHER_TYPE d);
  // DITHER_COLOR_THRESHOLD_MEDIUM (2) when the record cannot be read.
  DITHER_COLOR_THRESHOLD GetDitherColorThreshold();
  void SetDitherColorThreshold(DITHER_COLOR_THRESHOLD t);

  // ---- Private-record settings ----
  // Settings kept in the driver's private record. Without the record a
  // setter changes nothing and a getter returns the fallback named here.
  // Text setters take ANSI text and reject (keeping the old text) a null
  // pointer or a text that does not fit its field with its terminator: the
  // field's capacity in UTF-16 units is given below, so 259 units of text
  // fit a 260-unit field. Text getters return OEM text in their own result
  // buffer; without the record, or when the text does not fit 260 bytes, the
  // buffer keeps the last text it returned ("" if it never returned one).

  // Fallback 0 (IMAGE_FORMAT_BMP).
  IMAGE_FORMAT GetCurImageFileFormat();
  void SetCurImageFileFormat(IMAGE_FORMAT f);
  // Fallback 0 (FILL_ORDER_MSB_FIRST).
  FILL_ORDER GetFillOrder();
  void SetFillOrder(FILL_ORDER f);
  // 1..100, clamped. Fallback 0.
  int GetTiffJPEGQuality();
  void SetTiffJPEGQuality(int q);
  // Fallback 0 (PAGE_MODE_FILE_PER_PAGE).
  PAGE_MODE GetPageMode();
  void SetPageMode(PAGE_MODE m);
  // Fallback 0 (SEGMENTATION_OFF).
  SEGMENTATION GetSegmentation();
  void SetSegmentation(SEGMENTATION s);
  // Fallback 0.
  int GetPrintMaxPage();
  void SetPrintMaxPage(int pages);
  // Fallback 0 (SAVE_MODE_AUTOMATIC).
  SAVE_MODE GetSaveMode();
  void SetSaveMode(SAVE_MODE m);
  // 260 units.
  const char* GetImageFilePath();
  void SetImageFilePath(const char* path);
  // 260 units.
  const char* GetImageFileName();
  void SetImageFileName(const char* name);
  // Fallback false (never overwrite on a guess).
  bool GetOverwriteExistingFile();
  void SetOverwriteExistingFile(bool overwrite);
  // Fallback false.
  bool GetAutoOpenMode();
  void SetAutoOpenMode(bool open);
  // Fallback false (never run a program on a guess).
  bool GetAllowRunNotifyApp();
  void SetAllowRunNotifyApp(bool allow);
  // 260 units.
  const char* GetNotifyAppPath();
  void SetNotifyAppPath(const char* path);
  // Fallback false.
  bool GetCanRedirectToPrinter();
  void SetCanRedirectToPrinter(bool redirect);
  // 128 units.
  const char* GetRedirectPrinterName();
  void SetRedirectPrinterName(const char* name);
  // 16 bits, signed: the setter keeps the low 16 bits. Fallback 0.
  int GetRedirectPrinterOffset_x();
  void SetRedirectPrinterOffset_x(int x);
  int GetRedirectPrinterOffset_y();
  void SetRedirectPrinterOffset_y(int y);
  // Fallback false.
  bool GetCanTransferToFtp();
  void SetCanTransferToFtp(bool transfer);
  // 56 units.
  const char* GetFtpHostName();
  void SetFtpHostName(const char* host);
  // 16 bits, unsigned: the setter keeps the low 16 bits. Fallback 21.
  int GetFtpPort();
  void SetFtpPort(int port);
  // 56 units.
  const char* GetFtpUserName();
  void SetFtpUserName(const char* user);
  // 20 units. Stored as the driver reads it, in the record.
  const char* GetFtpPassword();
  void SetFtpPassword(const char* password);
  // 260 units.
  const char* GetFtpDirector();
  void SetFtpDirector(const char* directory);
  // 1..100, clamped. Fallback 0.
  int GetJPEGQuality();
  void SetJPEGQuality(int q);
  // True only when the stored value is exactly 1. Fallback false.
  bool GetJpegProgressive();
  void SetJpegProgressive(bool progressive);
  // The driver gives the value its meaning. Fallback 0.
  int GetTextCodeMode();
  void SetTextCodeMode(int mode);
  // Fallback 0 (EMBED_FONTS_NONE).
  EMBED_FONTS GetEmbedFonts();
  void SetEmbedFonts(EMBED_FONTS e);
  // The driver gives the value its meaning. Fallback 0.
  int GetPdfVer();
  void SetPdfVer(int version);
  // 0..100, clamped. Fallback 1.
  int GetPdfImageQuality();
  void SetPdfImageQuality(int q);
  // Fallback false.
  bool GetPdfOpenNeedPassword();
  void SetPdfOpenNeedPassword(bool need);
  // 20 units. Stored as the driver reads it, in the record.
  const char* GetPdfOpenPassword();
  void SetPdfOpenPassword(const char* password);
  // 1 or 0: any non-zero value sets it. Fallback 0.
  int GetForceFaxResolution();
  void SetForceFaxResolution(int force);
  // Fallback false.
  bool GetSimulateVPrinterPaper();
  void SetSimulateVPrinterPaper(bool simulate);

  // ---- Registry-kept preferences ----
  // Kept under HKEY_CURRENT_USER\Software\<printer>. A printer name that
  // is missing, empty or contains a backslash could address a key outside the
  // printer's own branch, so these members refuse it: the getters return
  // false (with the record zeroed) and the setters do nothing. So do names too
  // long for the key path.

  // Fills h from the PageHeader key. The record is zeroed first; a missing
  // value leaves its field zero or empty, and so does a value of more than
  // 521 bytes; a text is cut to fit its field.
  // False when the key cannot be opened or a value it holds cannot be read,
  // true otherwise, even if every value is missing.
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
  // returns its id: an existing paper keeps its id (the registry decides
  // which name is the same paper, folding the case of every letter; 256-259
  // for the names of the built-in and custom-size papers), a new one gets the
  // smallest free id from 300 up to 32767 that no paper has and that the
  // calling user's DEVMODE does not select (so a deleted paper that is still
  // selected keeps its id from a new one; other users' DEVMODEs cannot be
  // seen, and a new paper may get an id one of them still selects). units 2:
  // width and height are tenths of a millimetre, truncated; any other units:
  // inches, stored rounded to tenths of a millimetre.
  // Returns -1, and writes nothing, when the call is refused: a null, empty
  // or unconvertible name, a name with a backslash or longer than 31
  // characters, a printer name that is empty or holds a backslash, a
  // dimension that is not finite or comes to less than 1 or more than 32767
  // tenths of a millimetre (what a DEVMODE's paper size holds), no memory
  // for the paper list, no free id, or a paper
  // whose key holds an "ID" whose low 16 bits are 0xFFFF.
  // Returns -1 also when the paper's key cannot be created, a value cannot
  // be written or the store did not keep what was written; values written
  // before a failed write stay.
  int AddCustomPaper(const char* name, double width, double height, int units);
  // Removes the paper's key and everything below it. Always returns 9; a
  // null, empty or unconvertible name, or one with a backslash, deletes
  // nothing.
  int DeleteCustomPaper(const char* name);

  // ---- Paper selection and page size ----
  // The paper list: "test page 1s" (id 257, 32.0 x 59.4 cm), "test page 2s"
  // (258, 39.7 x 42.0 cm), "test page 3s" (259, 41.0 x 29.7 cm), then the
  // custom papers, then the custom-size paper (id 256) when the printer has
  // a custom-paper key (its size from that key in the local machine's
  // 32-bit view when it exists there, for a 64-bit host too). Names are
  // listed with at most 31 characters. A paper key without an "ID" lists
  // with id 0; a missing "Width" or "Height" lists as 22.0 cm. A printer
  // name that cannot be one registry key name (a network printer's
  // "\\server\queue") has no custom-paper key: its list is the three
  // built-in papers alone. When no memory can be had for the list, the
  // printer name is null or empty, or a paper name cannot be converted or
  // holds a backslash, nothing is found: the calls below return -1 or false,
  // write no output and change no DEVMODE.
  // A selected paper's width and height go into the DEVMODE in tenths of a
  // millimetre, as its key holds them, and its name as listed into the form
  // name, in the ANSI code page; a name that does not fit the form name's 32
  // bytes, or has a character without a byte of its own in that code page,
  // leaves the form name empty (it then names no paper).

  // Selects the paper with this id (sizes and form name, all marked). Returns id, or
  // -1 when no DEVMODE or no such paper; a write access still commits.
  int SetPageSize(int id);
  // Selects the paper of this name (sizes and form name; the form name is
  // not marked, and keeps its mark as it was). False when no DEVMODE or no such paper;
  // a write access still commits.
  bool SetPaperByName(const char* name);
  // The DEVMODE's paper id, width and height (tenths of a millimetre);
  // 0 without a DEVMODE.
  int GetPageSize();
  int GetPageWidth();
  int GetPageHeight();
  // Tenths of a millimetre. When the custom-size paper (256) is selected the
  // DEVMODE takes the low 16 bits (and the custom-size paper's form name)
  // and the whole value is recorded as the custom size; otherwise nothing
  // changes. The DEVMODE is committed either
  // way.
  void SetPageWidth(int width);
  void SetPageHeight(int height);
  // The id of the paper of this name, or -1.
  int QueryCustomPaper(const char* name);
  // The size of the paper of this name in whole centimetres (truncated).
  // False, outputs untouched, when there is no such paper; a null output is
  // skipped.
  bool QueryCustomPaperSize(const char* name, int* width, int* height);

  // ---- Edits, snapshots and reset ----
  // See the section above the class. An edit or snapshot made from an object
  // keeps its own copy of the printer name.

  // Reads the DEVMODE once; the edit is valid when that read succeeded.
  CPrinterSettingsEdit BeginEdit();
  // Reads the DEVMODE once, as the members' getters do.
  CPrinterSettingsSnapshot TakeSnapshot();
  // Stores the printer's own default DEVMODE (GetPrinter level 8, the
  // printer's global DEVMODE) as the user's level-9 DEVMODE, unmerged, and
  // broadcasts the change. On Windows the user's settings go back to what
  // the printer's administrator set. Wine keeps levels 8 and 9 in one
  // place: there the user's DEVMODE always is the default, and this returns
  // RESET_ALREADY_DEFAULT without storing. The stand-in machine's printers
  // take their driver's default DEVMODE as the printer's.
  RESET_STATUS ResetToPrinterDefaults();

 private:
  char* printerName_;
};

// ---- Snapshots and edits ------------------------------------------------------

// The DEVMODE getters of CPrinterSettings, answered from the DEVMODE this
// object holds, each with the member's fallback when it holds none (or no
// private record). Text getters return a buffer of this object, one per
// getter, valid until the same getter is called again on it or the object
// ends. The paper queries (QueryCustomPaper...) read the catalogue and stay
// members of CPrinterSettings.
class PS_API CPrinterSettingsView {
 public:
  // False when the DEVMODE could not be read; every getter then returns its
  // fallback.
  bool IsValid() const;
  // The printer's name as this object keeps it; null if it has none.
  const char* GetPrinterName() const;
  // Whether the DEVMODE this object holds carries the driver's private
  // record. Without it the record's getters return their fallbacks, which
  // are no values of the printer, and its setters change nothing.
  bool HasPrivateRecord() const;

  ORIENTATION GetPageOrientation() const;
  RESOLUTION GetResolution() const;
  short QueryPrintQuality() const;
  short QueryPrintYResolution() const;
  COLOR_DEPTH GetColorDepth() const;
  COMPRESSION GetCompressionMethod() const;
  DITHER_TYPE GetPrinterDither() const;
  DITHER_COLOR_THRESHOLD GetDitherColorThreshold() const;
  IMAGE_FORMAT GetCurImageFileFormat() const;
  FILL_ORDER GetFillOrder() const;
  int GetTiffJPEGQuality() const;
  PAGE_MODE GetPageMode() const;
  SEGMENTATION GetSegmentation() const;
  int GetPrintMaxPage() const;
  SAVE_MODE GetSaveMode() const;
  const char* GetImageFilePath() const;
  const char* GetImageFileName() const;
  bool GetOverwriteExistingFile() const;
  bool GetAutoOpenMode() const;
  bool GetAllowRunNotifyApp() const;
  const char* GetNotifyAppPath() const;
  bool GetCanRedirectToPrinter() const;
  const char* GetRedirectPrinterName() const;
  int GetRedirectPrinterOffset_x() const;
  int GetRedirectPrinterOffset_y() const;
  bool GetCanTransferToFtp() const;
  const char* GetFtpHostName() const;
  int GetFtpPort() const;
  const char* GetFtpUserName() const;
  const char* GetFtpPassword() const;
  const char* GetFtpDirector() const;
  int GetJPEGQuality() const;
  bool GetJpegProgressive() const;
  int GetTextCodeMode() const;
  EMBED_FONTS GetEmbedFonts() const;
  int GetPdfVer() const;
  int GetPdfImageQuality() const;
  bool GetPdfOpenNeedPassword() const;
  const char* GetPdfOpenPassword() const;
  int GetForceFaxResolution() const;
  bool GetSimulateVPrinterPaper() const;
  int GetPageSize() const;
  int GetPageWidth() const;
  int GetPageHeight() const;

 private:
  // What the object holds; the library's own.
  struct Impl;
  friend class CPrinterJobDevMode;

 protected:
  explicit CPrinterSettingsView(const char* printerName);
  // Over a copy of DEVMODE bytes, with no printer.
  CPrinterSettingsView(const void* devMode, std::size_t size);
  CPrinterSettingsView(CPrinterSettingsView&& other) noexcept;
  CPrinterSettingsView& operator=(CPrinterSettingsView&& other) noexcept;
  ~CPrinterSettingsView();
  CPrinterSettingsView(const CPrinterSettingsView&) = delete;
  CPrinterSettingsView& operator=(const CPrinterSettingsView&) = delete;

  Impl* impl_;
};

// ---- DEVMODE bytes ----
// A snapshot or an edit over DEVMODE bytes a caller hands in reads and
// changes its own copy of exactly `size` bytes: nothing past them is read,
// whatever dmSize and dmDriverExtra say, and bytes that do not hold what
// those claim are refused (the object is not valid; CheckDevModeBytes says
// why). The driver-extra area starts at byte 156 as on a printer, and the
// private record is found in it as there; without the record its getters
// return their fallbacks and its setters change nothing. No printer is
// opened, no driver merges, nothing is stored or broadcast. With no printer
// there is no paper catalogue: a paper is selected by id (the built-in
// papers by name too; a custom paper's name finds nothing), and an id other
// than a built-in paper's goes in by its number alone (see SetPageSize).
// GetPrinterName() is null.

// What the bytes are; null bytes are DEVMODE_BYTES_TOO_SHORT.
PS_API DEVMODE_BYTES CheckDevModeBytes(const void* devMode, std::size_t size);

// Every DEVMODE getter from one read: one printer open and one driver copy
// of the DEVMODE, made when the snapshot is made. Stores nothing. Its text
// getters share one conversion of all the texts, made at the first one's
// call; each returns the same buffer for the snapshot's life.
class PS_API CPrinterSettingsSnapshot : public CPrinterSettingsView {
 public:
  explicit CPrinterSettingsSnapshot(const char* printerName);
  CPrinterSettingsSnapshot(CPrinterSettingsSnapshot&&) noexcept = default;
  CPrinterSettingsSnapshot& operator=(CPrinterSettingsSnapshot&&) noexcept = default;
  ~CPrinterSettingsSnapshot() = default;

  // Every DEVMODE getter over a copy of the `size` bytes at devMode (see
  // "DEVMODE bytes" above). Not valid when CheckDevModeBytes refuses them
  // or no memory could be had for the copy.
  static CPrinterSettingsSnapshot FromDevMode(const void* devMode, std::size_t size);

 private:
  CPrinterSettingsSnapshot(const void* devMode, std::size_t size);
};

// Many DEVMODE settings, one commit. The edit reads the DEVMODE once when
// made (as a snapshot does); its setters work as the members of the same
// name, on the edit's copy only, and the getters read that copy. Setters of
// the private record change nothing without the record, as the members do.
class PS_API CPrinterSettingsEdit : public CPrinterSettingsView {
 public:
  explicit CPrinterSettingsEdit(const char* printerName);
  CPrinterSettingsEdit(CPrinterSettingsEdit&&) noexcept = default;
  CPrinterSettingsEdit& operator=(CPrinterSettingsEdit&&) noexcept = default;
  // Stores nothing and broadcasts nothing.
  ~CPrinterSettingsEdit() = default;

  void SetPageOrientation(ORIENTATION o);
  void SetResolution(RESOLUTION r);
  void SetColorDepth(COLOR_DEPTH c);
  void SetCompressionMethod(COMPRESSION m);
  void SetPrinterDither(DITHER_TYPE d);
  void SetDitherColorThreshold(DITHER_COLOR_THRESHOLD t);
  void SetCurImageFileFormat(IMAGE_FORMAT f);
  void SetFillOrder(FILL_ORDER f);
  void SetTiffJPEGQuality(int q);
  void SetPageMode(PAGE_MODE m);
  void SetSegmentation(SEGMENTATION s);
  void SetPrintMaxPage(int pages);
  void SetSaveMode(SAVE_MODE m);
  void SetOverwriteExistingFile(bool overwrite);
  void SetAutoOpenMode(bool open);
  void SetAllowRunNotifyApp(bool allow);
  void SetCanRedirectToPrinter(bool redirect);
  void SetRedirectPrinterOffset_x(int x);
  void SetRedirectPrinterOffset_y(int y);
  void SetCanTransferToFtp(bool transfer);
  void SetFtpPort(int port);
  void SetJPEGQuality(int q);
  void SetJpegProgressive(bool progressive);
  void SetTextCodeMode(int mode);
  void SetEmbedFonts(EMBED_FONTS e);
  void SetPdfVer(int version);
  void SetPdfImageQuality(int q);
  void SetPdfOpenNeedPassword(bool need);
  void SetForceFaxResolution(int force);
  void SetSimulateVPrinterPaper(bool simulate);
  // Text setters: false, and nothing set, when the text is rejected (null,
  // or too long for its field) or there is no record.
  bool SetImageFilePath(const char* path);
  bool SetImageFileName(const char* name);
  bool SetNotifyAppPath(const char* path);
  bool SetRedirectPrinterName(const char* name);
  bool SetFtpHostName(const char* host);
  bool SetFtpUserName(const char* user);
  bool SetFtpPassword(const char* password);
  bool SetFtpDirector(const char* directory);
  bool SetPdfOpenPassword(const char* password);
  // The paper from the catalogue as the edit is made to select it (the
  // catalogue is read now; its sizes are what Commit() stores). -1 or false,
  // and nothing set, when there is no such paper or no DEVMODE. Over bytes:
  // a built-in paper by id or name; any other id 1 .. 32767 by its number
  // alone (dmPaperSize and its mark; the form name emptied, or for the
  // custom-size paper 256 its own; the dimensions kept).
  int SetPageSize(int id);
  bool SetPaperByName(const char* name);
  // As the members: only while the custom-size paper (256) is selected. The
  // custom size goes to the registry at Commit(), once the DEVMODE is stored.
  void SetPageWidth(int width);
  void SetPageHeight(int height);

  // Over DEVMODE bytes (see "DEVMODE bytes" above): the setters change a
  // copy of the `size` bytes at devMode, and DevMode() gives them back. The
  // driver has not validated the result: a host that needs a DEVMODE the
  // driver checked makes its edit on a printer. Commit() stores nothing and
  // returns COMMIT_PRINTER_GONE. Not valid when CheckDevModeBytes refuses
  // the bytes or no memory could be had for the copy.
  static CPrinterSettingsEdit OverDevMode(const void* devMode, std::size_t size);
  // The DEVMODE the edit holds with the changes made so far: as many bytes
  // as it was made with (for an edit over bytes, the size given). Null and
  // 0 when it holds none. Valid until the next setter call, or the edit's
  // end, move or assignment.
  const void* DevMode() const;
  std::size_t DevModeSize() const;

  // True when a setter set something not yet committed.
  bool HasChanges() const;
  // Applies what the edit set, in the order it was set, to a fresh read of
  // the user's DEVMODE: one driver merge, one store, one broadcast. A
  // setting another process changed since the edit was made survives unless
  // the edit set it too. After COMMIT_STORED the edit holds the stored
  // DEVMODE and has no changes; after a failure it keeps its changes, so
  // Commit() may be called again.
  tagCommitResult Commit();

 private:
  CPrinterSettingsEdit(const void* devMode, std::size_t size);
};

// The DEVMODE of one print job: the edit's settings over a fresh read of the
// user's DEVMODE, merged by the driver as Commit() would merge them, but
// neither stored nor broadcast: the user's defaults stay as they are. Hand
// DevMode() to CreateDC, ResetDC or DocumentProperties as a DEVMODEA. The
// bytes belong to this object: they live until it is destroyed (or moved
// from, or assigned), and its destructor frees them.
class PS_API CPrinterJobDevMode {
 public:
  // Made from an edit; empty when the printer cannot be reached or the
  // driver refused the DEVMODE.
  explicit CPrinterJobDevMode(const CPrinterSettingsEdit& edit);
  CPrinterJobDevMode(CPrinterJobDevMode&& other) noexcept;
  CPrinterJobDevMode& operator=(CPrinterJobDevMode&& other) noexcept;
  ~CPrinterJobDevMode();
  CPrinterJobDevMode(const CPrinterJobDevMode&) = delete;
  CPrinterJobDevMode& operator=(const CPrinterJobDevMode&) = delete;

  bool IsValid() const { return bytes_ != nullptr; }
  // The DEVMODEA (public part and driver-extra bytes), or null when empty.
  const void* DevMode() const { return bytes_; }
  // Its size in bytes (dmSize + dmDriverExtra as the driver wrote them).
  int Size() const { return size_; }

 private:
  unsigned char* bytes_;
  int size_;
};

// Returns 42.
PS_API int fnPrinterSettings();
// 0 at load; the library never reads or writes it.
extern PS_API int nPrinterSettings;
