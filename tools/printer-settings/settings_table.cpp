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
constexpr long long kShortMin = -32768;
constexpr long long kShortMax = 32767;

Value Num(long long n) { return Value{n, {}}; }
Value Oem(const char* text) { return Value{0, host::FromLibrary(text, host::GetterCodePage::Oem)}; }
Value Ansi(const char* text) {
  return Value{0, host::FromLibrary(text, host::GetterCodePage::Ansi)};
}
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

const Setting kSettings[] = {
    // -- Page --
    {.name = "orientation",
     .group = "page",
     .kind = Kind::Enum,
     .help = "page orientation",
     .names = kOrientation,
     .min = 1,
     .max = 2,
     .get = GET(Num(p.GetPageOrientation())),
     .set = SET(p.SetPageOrientation(static_cast<ORIENTATION>(Int(v))))},
    {.name = "resolution",
     .group = "page",
     .kind = Kind::Enum,
     .help = "output resolution in dpi, or a fax resolution (fax-fine 204x196 or 200x200, "
             "fax-standard 204x98 or 200x100, keeping the 204 or 200 width in use)",
     .names = kResolution,
     .max = 10,
     .get = GET(Num(p.GetResolution())),
     .set = SET(p.SetResolution(static_cast<RESOLUTION>(Int(v))))},
    {.name = "print-quality",
     .group = "page",
     .kind = Kind::Integer,
     .help = "horizontal resolution in dpi (read only)",
     .get = GET(Num(p.QueryPrintQuality()))},
    {.name = "y-resolution",
     .group = "page",
     .kind = Kind::Integer,
     .help = "vertical resolution in dpi (read only)",
     .get = GET(Num(p.QueryPrintYResolution()))},
    {.name = "page-size",
     .group = "page",
     .kind = Kind::Paper,
     .help = "the paper, by id or name from `papers list`",
     .get = GET(Num(p.GetPageSize())),
     // A paper given by name is chosen by name, one given by id by id.
     .set = SET(if (!v.text.empty()) p.SetPaperByName(Lib(v).c_str()); else p.SetPageSize(Int(v)))},
    {.name = "page-width",
     .group = "page",
     .kind = Kind::Integer,
     .help = "paper width in tenths of a millimetre (set: custom-size paper only)",
     .min = 1,
     .max = 32767,
     .get = GET(Num(p.GetPageWidth())),
     .set = SET(p.SetPageWidth(Int(v))),
     .check = CheckCustomSize},
    {.name = "page-height",
     .group = "page",
     .kind = Kind::Integer,
     .help = "paper height in tenths of a millimetre (set: custom-size paper only)",
     .min = 1,
     .max = 32767,
     .get = GET(Num(p.GetPageHeight())),
     .set = SET(p.SetPageHeight(Int(v))),
     .check = CheckCustomSize},

    // -- Colour, compression and dither --
    {.name = "color-depth",
     .group = "colour",
     .kind = Kind::Enum,
     .help = "colour depth; a compression that does not suit the new depth is replaced "
             "(ccitt-g3-1d for mono, lzw for the others)",
     .names = kColorDepth,
     .max = 5,
     .get = GET(Num(p.GetColorDepth())),
     .set = SET(p.SetColorDepth(static_cast<COLOR_DEPTH>(Int(v))))},
    {.name = "compression",
     .group = "colour",
     .kind = Kind::Enum,
     .help = "raster compression; the ccitt codings need color-depth mono, jpeg needs true-color",
     .names = kCompression,
     .max = 7,
     .get = GET(Num(p.GetCompressionMethod())),
     .set = SET(p.SetCompressionMethod(static_cast<COMPRESSION>(Int(v)))),
     .check = CheckCompression},
    {.name = "dither",
     .group = "colour",
     .kind = Kind::Enum,
     .help = "dither type (one byte, signed)",
     .names = kDither,
     .min = -128,
     .max = 127,
     .get = GET(Num(p.GetPrinterDither())),
     .set = SET(p.SetPrinterDither(static_cast<DITHER_TYPE>(Int(v))))},
    {.name = "dither-color-threshold",
     .group = "colour",
     .kind = Kind::Enum,
     .help = "dither colour threshold; off is 0",
     .names = kThreshold,
     .min = kIntMin,
     .max = kIntMax,
     .get = GET(Num(p.GetDitherColorThreshold())),
     .set = SET(p.SetDitherColorThreshold(static_cast<DITHER_COLOR_THRESHOLD>(Int(v))))},

    // -- Output file --
    {.name = "image-format",
     .group = "output",
     .kind = Kind::Enum,
     .help = "format of the written file",
     .names = kImageFormat,
     .min = kIntMin,
     .max = kIntMax,
     .get = GET(Num(p.GetCurImageFileFormat())),
     .set = SET(p.SetCurImageFileFormat(static_cast<IMAGE_FORMAT>(Int(v))))},
    {.name = "image-file-path",
     .group = "output",
     .kind = Kind::Text,
     .help = "folder the file is written to",
     .capacity = 260,
     .get = GET(Oem(p.GetImageFilePath())),
     .set = SET(p.SetImageFilePath(Lib(v).c_str()))},
    {.name = "image-file-name",
     .group = "output",
     .kind = Kind::Text,
     .help = "name of the written file",
     .capacity = 260,
     .get = GET(Oem(p.GetImageFileName())),
     .set = SET(p.SetImageFileName(Lib(v).c_str()))},
    {.name = "overwrite-existing-file",
     .group = "output",
     .kind = Kind::Flag,
     .help = "replace a file of the same name",
     .get = GET(Num(p.GetOverwriteExistingFile())),
     .set = SET(p.SetOverwriteExistingFile(v.number != 0))},
    {.name = "save-mode",
     .group = "output",
     .kind = Kind::Enum,
     .help = "save under the name set, or ask for one",
     .names = kSaveMode,
     .min = kIntMin,
     .max = kIntMax,
     .get = GET(Num(p.GetSaveMode())),
     .set = SET(p.SetSaveMode(static_cast<SAVE_MODE>(Int(v))))},
    {.name = "page-mode",
     .group = "output",
     .kind = Kind::Enum,
     .help = "one file per page, or one file for all pages",
     .names = kPageMode,
     .min = kIntMin,
     .max = kIntMax,
     .get = GET(Num(p.GetPageMode())),
     .set = SET(p.SetPageMode(static_cast<PAGE_MODE>(Int(v))))},
    {.name = "segmentation",
     .group = "output",
     .kind = Kind::Enum,
     .help = "segmentation of raster output",
     .names = kSegmentation,
     .min = kIntMin,
     .max = kIntMax,
     .get = GET(Num(p.GetSegmentation())),
     .set = SET(p.SetSegmentation(static_cast<SEGMENTATION>(Int(v))))},
    {.name = "fill-order",
     .group = "output",
     .kind = Kind::Enum,
     .help = "bit order within a byte",
     .names = kFillOrder,
     .min = kIntMin,
     .max = kIntMax,
     .get = GET(Num(p.GetFillOrder())),
     .set = SET(p.SetFillOrder(static_cast<FILL_ORDER>(Int(v))))},
    {.name = "tiff-jpeg-quality",
     .group = "output",
     .kind = Kind::Integer,
     .help = "JPEG quality inside TIFF files, 1..100",
     .min = kIntMin,
     .max = kIntMax,
     .clamps = true,
     .clampMin = 1,
     .clampMax = 100,
     .get = GET(Num(p.GetTiffJPEGQuality())),
     .set = SET(p.SetTiffJPEGQuality(Int(v)))},
    {.name = "jpeg-quality",
     .group = "output",
     .kind = Kind::Integer,
     .help = "JPEG quality, 1..100",
     .min = kIntMin,
     .max = kIntMax,
     .clamps = true,
     .clampMin = 1,
     .clampMax = 100,
     .get = GET(Num(p.GetJPEGQuality())),
     .set = SET(p.SetJPEGQuality(Int(v)))},
    {.name = "jpeg-progressive",
     .group = "output",
     .kind = Kind::Flag,
     .help = "progressive JPEG",
     .get = GET(Num(p.GetJpegProgressive())),
     .set = SET(p.SetJpegProgressive(v.number != 0))},
    {.name = "print-max-page",
     .group = "output",
     .kind = Kind::Integer,
     .help = "most pages to print",
     .min = kIntMin,
     .max = kIntMax,
     .get = GET(Num(p.GetPrintMaxPage())),
     .set = SET(p.SetPrintMaxPage(Int(v)))},
    {.name = "text-code-mode",
     .group = "output",
     .kind = Kind::Integer,
     .help = "text code mode (the driver's number)",
     .min = kIntMin,
     .max = kIntMax,
     .get = GET(Num(p.GetTextCodeMode())),
     .set = SET(p.SetTextCodeMode(Int(v)))},

    // -- After a file is written --
    {.name = "auto-open",
     .group = "delivery",
     .kind = Kind::Flag,
     .help = "open the written file",
     .get = GET(Num(p.GetAutoOpenMode())),
     .set = SET(p.SetAutoOpenMode(v.number != 0))},
    {.name = "run-notify-app",
     .group = "delivery",
     .kind = Kind::Flag,
     .help = "run the notification program",
     .get = GET(Num(p.GetAllowRunNotifyApp())),
     .set = SET(p.SetAllowRunNotifyApp(v.number != 0))},
    {.name = "notify-app-path",
     .group = "delivery",
     .kind = Kind::Text,
     .help = "the notification program",
     .capacity = 260,
     .get = GET(Oem(p.GetNotifyAppPath())),
     .set = SET(p.SetNotifyAppPath(Lib(v).c_str()))},
    {.name = "redirect-to-printer",
     .group = "delivery",
     .kind = Kind::Flag,
     .help = "also print on another printer",
     .get = GET(Num(p.GetCanRedirectToPrinter())),
     .set = SET(p.SetCanRedirectToPrinter(v.number != 0))},
    {.name = "redirect-printer-name",
     .group = "delivery",
     .kind = Kind::Text,
     .help = "the printer to redirect to",
     .capacity = 128,
     .get = GET(Oem(p.GetRedirectPrinterName())),
     .set = SET(p.SetRedirectPrinterName(Lib(v).c_str()))},
    {.name = "redirect-offset-x",
     .group = "delivery",
     .kind = Kind::Integer,
     .help = "horizontal offset on that printer",
     .min = kShortMin,
     .max = kShortMax,
     .get = GET(Num(p.GetRedirectPrinterOffset_x())),
     .set = SET(p.SetRedirectPrinterOffset_x(Int(v)))},
    {.name = "redirect-offset-y",
     .group = "delivery",
     .kind = Kind::Integer,
     .help = "vertical offset on that printer",
     .min = kShortMin,
     .max = kShortMax,
     .get = GET(Num(p.GetRedirectPrinterOffset_y())),
     .set = SET(p.SetRedirectPrinterOffset_y(Int(v)))},
    {.name = "transfer-to-ftp",
     .group = "delivery",
     .kind = Kind::Flag,
     .help = "send the written file by FTP",
     .get = GET(Num(p.GetCanTransferToFtp())),
     .set = SET(p.SetCanTransferToFtp(v.number != 0))},
    {.name = "ftp-host-name",
     .group = "delivery",
     .kind = Kind::Text,
     .help = "FTP server",
     .capacity = 56,
     .get = GET(Oem(p.GetFtpHostName())),
     .set = SET(p.SetFtpHostName(Lib(v).c_str()))},
    {.name = "ftp-port",
     .group = "delivery",
     .kind = Kind::Integer,
     .help = "FTP port",
     .max = 65535,
     .get = GET(Num(p.GetFtpPort())),
     .set = SET(p.SetFtpPort(Int(v)))},
    {.name = "ftp-user-name",
     .group = "delivery",
     .kind = Kind::Text,
     .help = "FTP user",
     .capacity = 56,
     .get = GET(Oem(p.GetFtpUserName())),
     .set = SET(p.SetFtpUserName(Lib(v).c_str()))},
    {.name = "ftp-password",
     .group = "delivery",
     .kind = Kind::Text,
     .help = "FTP password (secret)",
     .capacity = 20,
     .secret = true,
     .get = GET(Oem(p.GetFtpPassword())),
     .set = SET(p.SetFtpPassword(Lib(v).c_str()))},
    {.name = "ftp-directory",
     .group = "delivery",
     .kind = Kind::Text,
     .help = "folder on the FTP server",
     .capacity = 260,
     .get = GET(Oem(p.GetFtpDirector())),
     .set = SET(p.SetFtpDirector(Lib(v).c_str()))},

    // -- PDF --
    {.name = "pdf-version",
     .group = "pdf",
     .kind = Kind::Integer,
     .help = "PDF version (the driver's number)",
     .min = kIntMin,
     .max = kIntMax,
     .get = GET(Num(p.GetPdfVer())),
     .set = SET(p.SetPdfVer(Int(v)))},
    {.name = "pdf-image-quality",
     .group = "pdf",
     .kind = Kind::Integer,
     .help = "image quality in PDF files, 0..100",
     .min = kIntMin,
     .max = kIntMax,
     .clamps = true,
     .clampMax = 100,
     .get = GET(Num(p.GetPdfImageQuality())),
     .set = SET(p.SetPdfImageQuality(Int(v)))},
    {.name = "embed-fonts",
     .group = "pdf",
     .kind = Kind::Enum,
     .help = "fonts embedded in PDF files",
     .names = kEmbedFonts,
     .min = kIntMin,
     .max = kIntMax,
     .get = GET(Num(p.GetEmbedFonts())),
     .set = SET(p.SetEmbedFonts(static_cast<EMBED_FONTS>(Int(v))))},
    {.name = "pdf-needs-password",
     .group = "pdf",
     .kind = Kind::Flag,
     .help = "PDF files ask for a password to open",
     .get = GET(Num(p.GetPdfOpenNeedPassword())),
     .set = SET(p.SetPdfOpenNeedPassword(v.number != 0))},
    {.name = "pdf-open-password",
     .group = "pdf",
     .kind = Kind::Text,
     .help = "password to open PDF files (secret)",
     .capacity = 20,
     .secret = true,
     .get = GET(Oem(p.GetPdfOpenPassword())),
     .set = SET(p.SetPdfOpenPassword(Lib(v).c_str()))},

    // -- Fax and paper --
    {.name = "force-fax-resolution",
     .group = "fax",
     .kind = Kind::Flag,
     .help = "always use a fax resolution",
     .get = GET(Num(p.GetForceFaxResolution() != 0)),
     .set = SET(p.SetForceFaxResolution(Int(v)))},
    {.name = "simulate-printer-paper",
     .group = "fax",
     .kind = Kind::Flag,
     .help = "simulate the virtual printer's paper",
     .get = GET(Num(p.GetSimulateVPrinterPaper())),
     .set = SET(p.SetSimulateVPrinterPaper(v.number != 0))},

    // -- Page header, footer and spreadsheet page --
    {.name = "header-text",
     .group = "page-text",
     .kind = Kind::Text,
     .help = "page header text",
     .capacity = 260,
     .capacityIn = Capacity::Bytes,
     .get = GET(Ansi(Field(Header(p).content, 260).c_str())),
     .set = SET(auto h = Header(p); CopyText(h.content, sizeof h.content, Lib(v)); Put(p, h))},
    {.name = "header-font",
     .group = "page-text",
     .kind = Kind::Text,
     .help = "page header font name",
     .capacity = 56,
     .capacityIn = Capacity::Bytes,
     .get = GET(Ansi(Field(Header(p).fontName, 56).c_str())),
     .set = SET(auto h = Header(p); CopyText(h.fontName, sizeof h.fontName, Lib(v)); Put(p, h))},
    {.name = "header-font-size",
     .group = "page-text",
     .kind = Kind::Integer,
     .help = "page header font size",
     .min = kShortMin,
     .max = kShortMax,
     .get = GET(Num(Header(p).fontSize)),
     .set = SET(auto h = Header(p); h.fontSize = Int(v); Put(p, h))},
    {.name = "header-left-margin",
     .group = "page-text",
     .kind = Kind::Integer,
     .help = "page header left margin",
     .min = kShortMin,
     .max = kShortMax,
     .get = GET(Num(Header(p).leftMargin)),
     .set = SET(auto h = Header(p); h.leftMargin = Int(v); Put(p, h))},
    {.name = "header-top-margin",
     .group = "page-text",
     .kind = Kind::Integer,
     .help = "page header top margin",
     .min = kShortMin,
     .max = kShortMax,
     .get = GET(Num(Header(p).topMargin)),
     .set = SET(auto h = Header(p); h.topMargin = Int(v); Put(p, h))},
    {.name = "footer-text",
     .group = "page-text",
     .kind = Kind::Text,
     .help = "page footer text",
     .capacity = 260,
     .capacityIn = Capacity::Bytes,
     .get = GET(Ansi(Field(Footer(p).content, 260).c_str())),
     .set = SET(auto f = Footer(p); CopyText(f.content, sizeof f.content, Lib(v)); Put(p, f))},
    {.name = "footer-font",
     .group = "page-text",
     .kind = Kind::Text,
     .help = "page footer font name",
     .capacity = 56,
     .capacityIn = Capacity::Bytes,
     .get = GET(Ansi(Field(Footer(p).fontName, 56).c_str())),
     .set = SET(auto f = Footer(p); CopyText(f.fontName, sizeof f.fontName, Lib(v)); Put(p, f))},
    {.name = "footer-font-size",
     .group = "page-text",
     .kind = Kind::Integer,
     .help = "page footer font size",
     .min = kShortMin,
     .max = kShortMax,
     .get = GET(Num(Footer(p).fontSize)),
     .set = SET(auto f = Footer(p); f.fontSize = Int(v); Put(p, f))},
    {.name = "footer-left-margin",
     .group = "page-text",
     .kind = Kind::Integer,
     .help = "page footer left margin",
     .min = kShortMin,
     .max = kShortMax,
     .get = GET(Num(Footer(p).leftMargin)),
     .set = SET(auto f = Footer(p); f.leftMargin = Int(v); Put(p, f))},
    {.name = "footer-bottom-margin",
     .group = "page-text",
     .kind = Kind::Integer,
     .help = "page footer bottom margin",
     .min = kShortMin,
     .max = kShortMax,
     .get = GET(Num(Footer(p).bottomMargin)),
     .set = SET(auto f = Footer(p); f.bottomMargin = Int(v); Put(p, f))},
    {.name = "force-excel-page",
     .group = "page-text",
     .kind = Kind::Flag,
     .help = "print spreadsheets page by page",
     .get = GET(Num(p.GetForceExcelPage())),
     .set = SET(p.SetForceExcelPage(v.number != 0))},
};

#undef GET
#undef SET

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
