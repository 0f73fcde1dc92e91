// The settings table: one row per getter/setter pair of CPrinterSettings.
#include "settings_table.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "host.h"
#include "printer_settings.h"

namespace pstool {
namespace {

constexpr long long kIntMin = INT_MIN;
constexpr long long kIntMax = INT_MAX;

Value Num(long long n) { return Value{n, {}}; }
Value Oem(const char* text) { return Value{0, host::FromLibrary(text, host::Back::Oem)}; }
Value Ansi(const char* text) { return Value{0, host::FromLibrary(text, host::Back::Ansi)}; }
// Texts are checked before any setter runs, so the conversion succeeds here.
std::string Lib(const Value& v) { return host::ToLibrary(v.text).value_or(std::string()); }
int Int(const Value& v) { return static_cast<int>(v.number); }

// ---- Named values -----------------------------------------------------------

constexpr Named kOrientation[] = {{"portrait", ORIENTATION_PORTRAIT},
                                  {"landscape", ORIENTATION_LANDSCAPE}};
constexpr Named kResolution[] = {{"fax-fine", RESOLUTION_FAX_FINE},
                                 {"fax-standard", RESOLUTION_FAX_STANDARD},
                                 {"1200", RESOLUTION_1200},
                                 {"600", RESOLUTION_600},
                                 {"300", RESOLUTION_300},
                                 {"150", RESOLUTION_150},
                                 {"120", RESOLUTION_120},
                                 {"100", RESOLUTION_100},
                                 {"75", RESOLUTION_75},
                                 {"60", RESOLUTION_60},
                                 {"50", RESOLUTION_50}};
constexpr Named kColorDepth[] = {
    {"mono", COLOR_DEPTH_MONO},           {"16-colors", COLOR_DEPTH_16_COLORS},
    {"16-grays", COLOR_DEPTH_16_GRAYS},   {"256-colors", COLOR_DEPTH_256_COLORS},
    {"256-grays", COLOR_DEPTH_256_GRAYS}, {"true-color", COLOR_DEPTH_TRUE_COLOR}};
constexpr Named kCompression[] = {{"none", COMPRESSION_NONE},
                                  {"ccitt-g3-1d", COMPRESSION_CCITT_G3_1D},
                                  {"ccitt-g3-2d", COMPRESSION_CCITT_G3_2D},
                                  {"ccitt-g4", COMPRESSION_CCITT_G4},
                                  {"lzw", COMPRESSION_LZW},
                                  {"jpeg", COMPRESSION_JPEG},
                                  {"packbits", COMPRESSION_PACKBITS},
                                  {"flate", COMPRESSION_FLATE}};
constexpr Named kDither[] = {{"none", DITHER_NONE},
                             {"ordered", DITHER_ORDERED},
                             {"error-diffusion", DITHER_ERROR_DIFFUSION}};
constexpr Named kThreshold[] = {{"off", DITHER_COLOR_THRESHOLD_OFF},
                                {"low", DITHER_COLOR_THRESHOLD_LOW},
                                {"medium", DITHER_COLOR_THRESHOLD_MEDIUM},
                                {"high", DITHER_COLOR_THRESHOLD_HIGH}};
constexpr Named kImageFormat[] = {{"bmp", IMAGE_FORMAT_BMP},   {"jpeg", IMAGE_FORMAT_JPEG},
                                  {"tiff", IMAGE_FORMAT_TIFF}, {"pdf", IMAGE_FORMAT_PDF},
                                  {"png", IMAGE_FORMAT_PNG},   {"gif", IMAGE_FORMAT_GIF}};
constexpr Named kFillOrder[] = {{"msb-first", FILL_ORDER_MSB_FIRST},
                                {"lsb-first", FILL_ORDER_LSB_FIRST}};
constexpr Named kPageMode[] = {{"file-per-page", PAGE_MODE_FILE_PER_PAGE},
                               {"one-file", PAGE_MODE_ONE_FILE}};
constexpr Named kSegmentation[] = {{"off", SEGMENTATION_OFF}, {"on", SEGMENTATION_ON}};
constexpr Named kSaveMode[] = {{"automatic", SAVE_MODE_AUTOMATIC}, {"ask", SAVE_MODE_ASK}};
constexpr Named kEmbedFonts[] = {
    {"none", EMBED_FONTS_NONE}, {"subset", EMBED_FONTS_SUBSET}, {"all", EMBED_FONTS_ALL}};

// ---- Checks against the other settings in effect ---------------------------

// The depth each compression needs, as the library's rule has it: -1 any.
long long DepthNeeded(long long compression) {
  switch (compression) {
    case COMPRESSION_CCITT_G3_1D:
    case COMPRESSION_CCITT_G3_2D:
    case COMPRESSION_CCITT_G4:
      return COLOR_DEPTH_MONO;
    case COMPRESSION_JPEG:
      return COLOR_DEPTH_TRUE_COLOR;
    default:
      return -1;
  }
}

std::optional<std::string> CheckCompression(const Value& v, const InEffect& inEffect) {
  const long long depth = inEffect("color-depth").number;
  const long long needed = DepthNeeded(v.number);
  // The rule judges only depths and compressions of its tables.
  if (needed < 0 || depth < COLOR_DEPTH_MONO || depth > COLOR_DEPTH_TRUE_COLOR) return std::nullopt;
  if (depth == needed) return std::nullopt;
  std::string suits;
  for (const Named& n : kCompression) {
    const long long d = DepthNeeded(n.value);
    if (d < 0 || d == depth) suits += std::string(suits.empty() ? "" : ", ") + n.name;
  }
  return std::string(kCompression[v.number].name) + " needs color-depth " +
         kColorDepth[needed].name + ", and color-depth is " + kColorDepth[depth].name + " (with " +
         kColorDepth[depth].name + ": " + suits + ")";
}

constexpr long long kCustomSize = 256;

std::optional<std::string> CheckCustomSize(const Value&, const InEffect& inEffect) {
  if (inEffect("page-size").number == kCustomSize) return std::nullopt;
  return std::string(
      "only the custom-size paper (page-size 256) takes a width and height of its own; "
      "select it with page-size=256, or use `papers size`");
}

// ---- Header and footer fields ----------------------------------------------

tagPageHeader Header(CPrinterSettings& p) {
  tagPageHeader h;
  std::memset(&h, 0, sizeof h);
  p.GetPageHeader(h);
  return h;
}
tagPageFooter Footer(CPrinterSettings& p) {
  tagPageFooter f;
  std::memset(&f, 0, sizeof f);
  p.GetPageFooter(f);
  return f;
}
std::string Field(const char* text, std::size_t size) {
  return std::string(text, strnlen(text, size));
}
void Put(CPrinterSettings& p, const tagPageHeader& h) {
  p.SetPageHeader(Field(h.content, sizeof h.content).c_str(), static_cast<short>(h.fontSize),
                  Field(h.fontName, sizeof h.fontName).c_str(), static_cast<short>(h.leftMargin),
                  static_cast<short>(h.topMargin));
}
void Put(CPrinterSettings& p, const tagPageFooter& f) {
  p.SetPageFooter(Field(f.content, sizeof f.content).c_str(), static_cast<short>(f.fontSize),
                  Field(f.fontName, sizeof f.fontName).c_str(), static_cast<short>(f.leftMargin),
                  static_cast<short>(f.bottomMargin));
}
void CopyText(char* field, std::size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// ---- The table --------------------------------------------------------------

constexpr Group kGroups[] = {
    {"page", "Page"},
    {"colour", "Colour, compression and dither"},
    {"output", "Output file"},
    {"delivery", "After a file is written"},
    {"pdf", "PDF"},
    {"fax", "Fax and paper"},
    {"page-text", "Page header, footer and spreadsheet page"},
};

// Shorthands for the rows.
#define GET(expr) [](CPrinterSettings& p) { return expr; }
#define SET(stmt) [](CPrinterSettings& p, const Value& v) { stmt; }
#define SHORT_RANGE -32768, 32767
#define INT_RANGE kIntMin, kIntMax

const Setting kSettings[] = {
    // -- Page --
    {"orientation", "page", Kind::Enum, "page orientation", kOrientation, 1, 2, false, 0, 0, 0,
     Capacity::Units, false, GET(Num(p.GetPageOrientation())),
     SET(p.SetPageOrientation(static_cast<ORIENTATION>(Int(v))))},
    {"resolution", "page", Kind::Enum,
     "output resolution in dpi, or a fax resolution (fax-fine 204x196 or 200x200, "
     "fax-standard 204x98 or 200x100, keeping the 204 or 200 width in use)",
     kResolution, 0, 10, false, 0, 0, 0, Capacity::Units, false, GET(Num(p.GetResolution())),
     SET(p.SetResolution(static_cast<RESOLUTION>(Int(v))))},
    {"print-quality",
     "page",
     Kind::Integer,
     "horizontal resolution in dpi (read only)",
     {},
     0,
     0,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.QueryPrintQuality())),
     nullptr},
    {"y-resolution",
     "page",
     Kind::Integer,
     "vertical resolution in dpi (read only)",
     {},
     0,
     0,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.QueryPrintYResolution())),
     nullptr},
    {"page-size",
     "page",
     Kind::Paper,
     "the paper, by id or name from `papers list`",
     {},
     0,
     0,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetPageSize())),
     // A paper given by name is chosen by name, one given by id by id.
     SET(if (!v.text.empty()) p.SetPaperByName(Lib(v).c_str()); else p.SetPageSize(Int(v)))},
    {"page-width",
     "page",
     Kind::Integer,
     "paper width in tenths of a millimetre (set: custom-size paper only)",
     {},
     1,
     32767,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetPageWidth())),
     SET(p.SetPageWidth(Int(v))),
     CheckCustomSize},
    {"page-height",
     "page",
     Kind::Integer,
     "paper height in tenths of a millimetre (set: custom-size paper only)",
     {},
     1,
     32767,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetPageHeight())),
     SET(p.SetPageHeight(Int(v))),
     CheckCustomSize},

    // -- Colour, compression and dither --
    {"color-depth", "colour", Kind::Enum,
     "colour depth; a compression that does not suit the new depth is replaced "
     "(ccitt-g3-1d for mono, lzw for the others)",
     kColorDepth, 0, 5, false, 0, 0, 0, Capacity::Units, false, GET(Num(p.GetColorDepth())),
     SET(p.SetColorDepth(static_cast<COLOR_DEPTH>(Int(v))))},
    {"compression", "colour", Kind::Enum,
     "raster compression; the ccitt codings need color-depth mono, jpeg needs true-color",
     kCompression, 0, 7, false, 0, 0, 0, Capacity::Units, false, GET(Num(p.GetCompressionMethod())),
     SET(p.SetCompressionMethod(static_cast<COMPRESSION>(Int(v)))), CheckCompression},
    {"dither", "colour", Kind::Enum, "dither type (one byte, signed)", kDither, -128, 127, false, 0,
     0, 0, Capacity::Units, false, GET(Num(p.GetPrinterDither())),
     SET(p.SetPrinterDither(static_cast<DITHER_TYPE>(Int(v))))},
    {"dither-color-threshold", "colour", Kind::Enum, "dither colour threshold; off is 0",
     kThreshold, INT_RANGE, false, 0, 0, 0, Capacity::Units, false,
     GET(Num(p.GetDitherColorThreshold())),
     SET(p.SetDitherColorThreshold(static_cast<DITHER_COLOR_THRESHOLD>(Int(v))))},

    // -- Output file --
    {"image-format", "output", Kind::Enum, "format of the written file", kImageFormat, INT_RANGE,
     false, 0, 0, 0, Capacity::Units, false, GET(Num(p.GetCurImageFileFormat())),
     SET(p.SetCurImageFileFormat(static_cast<IMAGE_FORMAT>(Int(v))))},
    {"image-file-path",
     "output",
     Kind::Text,
     "folder the file is written to",
     {},
     0,
     0,
     false,
     0,
     0,
     260,
     Capacity::Units,
     false,
     GET(Oem(p.GetImageFilePath())),
     SET(p.SetImageFilePath(Lib(v).c_str()))},
    {"image-file-name",
     "output",
     Kind::Text,
     "name of the written file",
     {},
     0,
     0,
     false,
     0,
     0,
     260,
     Capacity::Units,
     false,
     GET(Oem(p.GetImageFileName())),
     SET(p.SetImageFileName(Lib(v).c_str()))},
    {"overwrite-existing-file",
     "output",
     Kind::Flag,
     "replace a file of the same name",
     {},
     0,
     0,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetOverwriteExistingFile())),
     SET(p.SetOverwriteExistingFile(v.number != 0))},
    {"save-mode", "output", Kind::Enum, "save under the name set, or ask for one", kSaveMode,
     INT_RANGE, false, 0, 0, 0, Capacity::Units, false, GET(Num(p.GetSaveMode())),
     SET(p.SetSaveMode(static_cast<SAVE_MODE>(Int(v))))},
    {"page-mode", "output", Kind::Enum, "one file per page, or one file for all pages", kPageMode,
     INT_RANGE, false, 0, 0, 0, Capacity::Units, false, GET(Num(p.GetPageMode())),
     SET(p.SetPageMode(static_cast<PAGE_MODE>(Int(v))))},
    {"segmentation", "output", Kind::Enum, "segmentation of raster output", kSegmentation,
     INT_RANGE, false, 0, 0, 0, Capacity::Units, false, GET(Num(p.GetSegmentation())),
     SET(p.SetSegmentation(static_cast<SEGMENTATION>(Int(v))))},
    {"fill-order", "output", Kind::Enum, "bit order within a byte", kFillOrder, INT_RANGE, false, 0,
     0, 0, Capacity::Units, false, GET(Num(p.GetFillOrder())),
     SET(p.SetFillOrder(static_cast<FILL_ORDER>(Int(v))))},
    {"tiff-jpeg-quality",
     "output",
     Kind::Integer,
     "JPEG quality inside TIFF files, 1..100",
     {},
     INT_RANGE,
     true,
     1,
     100,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetTiffJPEGQuality())),
     SET(p.SetTiffJPEGQuality(Int(v)))},
    {"jpeg-quality",
     "output",
     Kind::Integer,
     "JPEG quality, 1..100",
     {},
     INT_RANGE,
     true,
     1,
     100,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetJPEGQuality())),
     SET(p.SetJPEGQuality(Int(v)))},
    {"jpeg-progressive",
     "output",
     Kind::Flag,
     "progressive JPEG",
     {},
     0,
     0,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetJpegProgressive())),
     SET(p.SetJpegProgressive(v.number != 0))},
    {"print-max-page",
     "output",
     Kind::Integer,
     "most pages to print",
     {},
     INT_RANGE,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetPrintMaxPage())),
     SET(p.SetPrintMaxPage(Int(v)))},
    {"text-code-mode",
     "output",
     Kind::Integer,
     "text code mode (the driver's number)",
     {},
     INT_RANGE,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetTextCodeMode())),
     SET(p.SetTextCodeMode(Int(v)))},

    // -- After a file is written --
    {"auto-open",
     "delivery",
     Kind::Flag,
     "open the written file",
     {},
     0,
     0,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetAutoOpenMode())),
     SET(p.SetAutoOpenMode(v.number != 0))},
    {"run-notify-app",
     "delivery",
     Kind::Flag,
     "run the notification program",
     {},
     0,
     0,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetAllowRunNotifyApp())),
     SET(p.SetAllowRunNotifyApp(v.number != 0))},
    {"notify-app-path",
     "delivery",
     Kind::Text,
     "the notification program",
     {},
     0,
     0,
     false,
     0,
     0,
     260,
     Capacity::Units,
     false,
     GET(Oem(p.GetNotifyAppPath())),
     SET(p.SetNotifyAppPath(Lib(v).c_str()))},
    {"redirect-to-printer",
     "delivery",
     Kind::Flag,
     "also print on another printer",
     {},
     0,
     0,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetCanRedirectToPrinter())),
     SET(p.SetCanRedirectToPrinter(v.number != 0))},
    {"redirect-printer-name",
     "delivery",
     Kind::Text,
     "the printer to redirect to",
     {},
     0,
     0,
     false,
     0,
     0,
     128,
     Capacity::Units,
     false,
     GET(Oem(p.GetRedirectPrinterName())),
     SET(p.SetRedirectPrinterName(Lib(v).c_str()))},
    {"redirect-offset-x",
     "delivery",
     Kind::Integer,
     "horizontal offset on that printer",
     {},
     SHORT_RANGE,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetRedirectPrinterOffset_x())),
     SET(p.SetRedirectPrinterOffset_x(Int(v)))},
    {"redirect-offset-y",
     "delivery",
     Kind::Integer,
     "vertical offset on that printer",
     {},
     SHORT_RANGE,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetRedirectPrinterOffset_y())),
     SET(p.SetRedirectPrinterOffset_y(Int(v)))},
    {"transfer-to-ftp",
     "delivery",
     Kind::Flag,
     "send the written file by FTP",
     {},
     0,
     0,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetCanTransferToFtp())),
     SET(p.SetCanTransferToFtp(v.number != 0))},
    {"ftp-host-name",
     "delivery",
     Kind::Text,
     "FTP server",
     {},
     0,
     0,
     false,
     0,
     0,
     56,
     Capacity::Units,
     false,
     GET(Oem(p.GetFtpHostName())),
     SET(p.SetFtpHostName(Lib(v).c_str()))},
    {"ftp-port",
     "delivery",
     Kind::Integer,
     "FTP port",
     {},
     0,
     65535,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetFtpPort())),
     SET(p.SetFtpPort(Int(v)))},
    {"ftp-user-name",
     "delivery",
     Kind::Text,
     "FTP user",
     {},
     0,
     0,
     false,
     0,
     0,
     56,
     Capacity::Units,
     false,
     GET(Oem(p.GetFtpUserName())),
     SET(p.SetFtpUserName(Lib(v).c_str()))},
    {"ftp-password",
     "delivery",
     Kind::Text,
     "FTP password (secret)",
     {},
     0,
     0,
     false,
     0,
     0,
     20,
     Capacity::Units,
     true,
     GET(Oem(p.GetFtpPassword())),
     SET(p.SetFtpPassword(Lib(v).c_str()))},
    {"ftp-directory",
     "delivery",
     Kind::Text,
     "folder on the FTP server",
     {},
     0,
     0,
     false,
     0,
     0,
     260,
     Capacity::Units,
     false,
     GET(Oem(p.GetFtpDirector())),
     SET(p.SetFtpDirector(Lib(v).c_str()))},

    // -- PDF --
    {"pdf-version",
     "pdf",
     Kind::Integer,
     "PDF version (the driver's number)",
     {},
     INT_RANGE,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetPdfVer())),
     SET(p.SetPdfVer(Int(v)))},
    {"pdf-image-quality",
     "pdf",
     Kind::Integer,
     "image quality in PDF files, 0..100",
     {},
     INT_RANGE,
     true,
     0,
     100,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetPdfImageQuality())),
     SET(p.SetPdfImageQuality(Int(v)))},
    {"embed-fonts", "pdf", Kind::Enum, "fonts embedded in PDF files", kEmbedFonts, INT_RANGE, false,
     0, 0, 0, Capacity::Units, false, GET(Num(p.GetEmbedFonts())),
     SET(p.SetEmbedFonts(static_cast<EMBED_FONTS>(Int(v))))},
    {"pdf-needs-password",
     "pdf",
     Kind::Flag,
     "PDF files ask for a password to open",
     {},
     0,
     0,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetPdfOpenNeedPassword())),
     SET(p.SetPdfOpenNeedPassword(v.number != 0))},
    {"pdf-open-password",
     "pdf",
     Kind::Text,
     "password to open PDF files (secret)",
     {},
     0,
     0,
     false,
     0,
     0,
     20,
     Capacity::Units,
     true,
     GET(Oem(p.GetPdfOpenPassword())),
     SET(p.SetPdfOpenPassword(Lib(v).c_str()))},

    // -- Fax and paper --
    {"force-fax-resolution",
     "fax",
     Kind::Flag,
     "always use a fax resolution",
     {},
     0,
     0,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetForceFaxResolution() != 0)),
     SET(p.SetForceFaxResolution(Int(v)))},
    {"simulate-printer-paper",
     "fax",
     Kind::Flag,
     "simulate the virtual printer's paper",
     {},
     0,
     0,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetSimulateVPrinterPaper())),
     SET(p.SetSimulateVPrinterPaper(v.number != 0))},

    // -- Page header, footer and spreadsheet page --
    {"header-text",
     "page-text",
     Kind::Text,
     "page header text",
     {},
     0,
     0,
     false,
     0,
     0,
     260,
     Capacity::Bytes,
     false,
     GET(Ansi(Field(Header(p).content, 260).c_str())),
     SET(auto h = Header(p); CopyText(h.content, sizeof h.content, Lib(v)); Put(p, h))},
    {"header-font",
     "page-text",
     Kind::Text,
     "page header font name",
     {},
     0,
     0,
     false,
     0,
     0,
     56,
     Capacity::Bytes,
     false,
     GET(Ansi(Field(Header(p).fontName, 56).c_str())),
     SET(auto h = Header(p); CopyText(h.fontName, sizeof h.fontName, Lib(v)); Put(p, h))},
    {"header-font-size",
     "page-text",
     Kind::Integer,
     "page header font size",
     {},
     SHORT_RANGE,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(Header(p).fontSize)),
     SET(auto h = Header(p); h.fontSize = Int(v); Put(p, h))},
    {"header-left-margin",
     "page-text",
     Kind::Integer,
     "page header left margin",
     {},
     SHORT_RANGE,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(Header(p).leftMargin)),
     SET(auto h = Header(p); h.leftMargin = Int(v); Put(p, h))},
    {"header-top-margin",
     "page-text",
     Kind::Integer,
     "page header top margin",
     {},
     SHORT_RANGE,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(Header(p).topMargin)),
     SET(auto h = Header(p); h.topMargin = Int(v); Put(p, h))},
    {"footer-text",
     "page-text",
     Kind::Text,
     "page footer text",
     {},
     0,
     0,
     false,
     0,
     0,
     260,
     Capacity::Bytes,
     false,
     GET(Ansi(Field(Footer(p).content, 260).c_str())),
     SET(auto f = Footer(p); CopyText(f.content, sizeof f.content, Lib(v)); Put(p, f))},
    {"footer-font",
     "page-text",
     Kind::Text,
     "page footer font name",
     {},
     0,
     0,
     false,
     0,
     0,
     56,
     Capacity::Bytes,
     false,
     GET(Ansi(Field(Footer(p).fontName, 56).c_str())),
     SET(auto f = Footer(p); CopyText(f.fontName, sizeof f.fontName, Lib(v)); Put(p, f))},
    {"footer-font-size",
     "page-text",
     Kind::Integer,
     "page footer font size",
     {},
     SHORT_RANGE,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(Footer(p).fontSize)),
     SET(auto f = Footer(p); f.fontSize = Int(v); Put(p, f))},
    {"footer-left-margin",
     "page-text",
     Kind::Integer,
     "page footer left margin",
     {},
     SHORT_RANGE,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(Footer(p).leftMargin)),
     SET(auto f = Footer(p); f.leftMargin = Int(v); Put(p, f))},
    {"footer-bottom-margin",
     "page-text",
     Kind::Integer,
     "page footer bottom margin",
     {},
     SHORT_RANGE,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(Footer(p).bottomMargin)),
     SET(auto f = Footer(p); f.bottomMargin = Int(v); Put(p, f))},
    {"force-excel-page",
     "page-text",
     Kind::Flag,
     "print spreadsheets page by page",
     {},
     0,
     0,
     false,
     0,
     0,
     0,
     Capacity::Units,
     false,
     GET(Num(p.GetForceExcelPage())),
     SET(p.SetForceExcelPage(v.number != 0))},
};

#undef GET
#undef SET
#undef SHORT_RANGE
#undef INT_RANGE

constexpr SideEffect kSideEffects[] = {
    {"color-depth", "compression", "the colour/compression rule replaced it"},
};

std::size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

}  // namespace

std::span<const Group> Groups() { return kGroups; }
std::span<const Setting> Settings() { return kSettings; }
std::span<const SideEffect> SideEffects() { return kSideEffects; }

const Setting* FindSetting(std::string_view name) {
  for (const Setting& s : kSettings) {
    if (name == s.name) return &s;
  }
  return nullptr;
}

std::vector<std::string> SettingNames() {
  std::vector<std::string> names;
  for (const Setting& s : kSettings) names.emplace_back(s.name);
  return names;
}

std::vector<std::string> Closest(std::string_view wrong, const std::vector<std::string>& names) {
  std::vector<std::pair<std::size_t, std::string>> scored;
  const std::size_t limit = std::max<std::size_t>(2, wrong.size() / 3);
  for (const std::string& n : names) {
    std::size_t d = Distance(wrong, n);
    // A name that contains the mistyped one, or the reverse, is close too.
    if (!wrong.empty() &&
        (n.find(wrong) != std::string::npos || wrong.find(n) != std::string::npos))
      d = std::min<std::size_t>(d, 1);
    if (d <= limit) scored.emplace_back(d, n);
  }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (std::size_t i = 0; i < scored.size() && i < 3; ++i) out.push_back(scored[i].second);
  return out;
}

const char* NameOf(const Setting& s, long long value) {
  for (const Named& n : s.names) {
    if (n.value == value) return n.name;
  }
  return nullptr;
}

}  // namespace pstool
