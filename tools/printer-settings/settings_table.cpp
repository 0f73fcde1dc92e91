// The settings table: the schema's settings, each with the tool's row where
// it has one (group, help wording where it has its own, the C++ members that
// read and set it). What a setting is (type, named values, range, clamp,
// text capacity, secret) comes from the library's schema.
#include "settings_table.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>

#include "host.h"
#include "printer_handle.h"
#include "printer_settings.h"
#include "printer_settings_c.h"

namespace pstool {
namespace {

// Fills the number half and leaves the text empty. For a paper that empty text matters: the
// page-size setter and StoreByName both take it to mean a choice by id.
Value Num(long long n) { return Value{n, {}}; }
// The helper must match the code page the getter delivers. The rows use Oem for texts read through
// the settings members and Ansi for the header and footer fields; swapping them would garble
// characters outside ASCII.
Value Oem(const char* text) { return Value{0, host::FromLibrary(text, host::GetterCodePage::Oem)}; }
Value Ansi(const char* text) {
  return Value{0, host::FromLibrary(text, host::GetterCodePage::Ansi)};
}
// Texts are checked before any setter runs, so the conversion succeeds here.
std::string Lib(const Value& v) { return host::ToLibrary(v.text).value_or(std::string()); }
// Narrows without a check, so the number must already lie in the range of int when a setter or
// StoreByName uses it.
int Int(const Value& v) { return static_cast<int>(v.number); }

// The named values of a setting of the library's schema.
std::span<const Named> NamesOf(const char* setting);

// ---- Checks against the other settings in effect ---------------------------

// The depth each compression needs, as the library's rule has it: -1 any.
long long DepthNeeded(long long compression) {
  // Three CCITT methods share one answer, so G4 gives COLOR_DEPTH_MONO just as both G3 forms do. A
  // number with no case of its own falls to -1 and therefore passes CheckCompression at whatever
  // depth is in effect.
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

// Returns nothing when the compression suits the depth, else the sentence that explains the
// refusal. The depth comes through inEffect, so a command that sets color-depth and compression
// together is judged by its new depth and not by the stored one.
std::optional<std::string> CheckCompression(const Value& v, const InEffect& inEffect) {
  const long long depth = inEffect("color-depth").number;
  const long long needed = DepthNeeded(v.number);
  // The rule judges only depths and compressions of its tables.
  if (needed < 0 || depth < COLOR_DEPTH_MONO || depth > COLOR_DEPTH_TRUE_COLOR) return std::nullopt;
  if (depth == needed) return std::nullopt;
  // Gathers the compressions that would work at the present depth, so that the refusal also offers
  // alternatives.
  std::string suits;
  const std::span<const Named> compressions = NamesOf("compression");
  const std::span<const Named> depths = NamesOf("color-depth");
  for (const Named& n : compressions) {
    const long long d = DepthNeeded(n.value);
    // Keeps methods without a demand and those that demand this very depth. At
    // COLOR_DEPTH_TRUE_COLOR, for example, JPEG is listed and the three CCITT methods are left
    // out. The separator is added once suits holds a name, so the list has no leading comma.
    if (d < 0 || d == depth) suits += std::string(suits.empty() ? "" : ", ") + n.name;
  }
  // The named values are indexed by number here, not searched. This relies on the schema listing
  // the names of both settings in order of value, from 0 and without gaps; NameOf is the lookup
  // that does not depend on that order.
  return std::string(compressions[v.number].name) + " needs color-depth " + depths[needed].name +
         ", and color-depth is " + depths[depth].name + " (with " + depths[depth].name + ": " +
         suits + ")";
}

// The message in CheckCustomSize spells this number out as text, so the two have to change
// together.
constexpr long long kCustomSize = 256;

// Shared by page-width and page-height. The width or height itself is ignored, since the paper
// alone decides: page-size=256 given in the same command lets both through, while a page size of 9
// in effect gets the message.
std::optional<std::string> CheckCustomSize(const Value&, const InEffect& inEffect) {
  if (inEffect("page-size").number == kCustomSize) return std::nullopt;
  return std::string(
      "only the custom-size paper (page-size 256) takes a width and height of its own; "
      "select it with page-size=256, or use `papers size`");
}

// ---- Header and footer fields ----------------------------------------------

}  // namespace

// Reads both bands in one go, so the BAND_GET rows can pick their fields from a single result
// instead of asking the object again for each field.
PageBands ReadPageBands(CPrinterSettings& p) {
  PageBands b;
  // Clears both structures before the getters run, so a field that a getter leaves alone reads as
  // 0 or empty text and not as leftover stack contents.
  std::memset(&b, 0, sizeof b);
  p.GetPageHeader(b.header);
  p.GetPageFooter(b.footer);
  return b;
}

namespace {

// Stops at the first terminator or at size, whichever comes first. A 260-character array filled to
// the end without a terminator gives a string of 260 characters and no read beyond it. The size
// passed must not exceed the array's own.
std::string Field(const char* text, std::size_t size) {
  return std::string(text, strnlen(text, size));
}

// ---- Settings by name through the C interface ------------------------------

// The object's printer as the C interface opens it; null when it cannot.
PrinterHandle Open(CPrinterSettings& p) {
  const char* printer = p.GetPrinterName();
  ps_printer* handle = nullptr;
  // The null test has to come first, because FromLibrary would otherwise be handed the null name.
  // A missing name and a failed open both end in a null handle, which GetByName turns into an
  // empty value.
  if (printer == nullptr ||
      ps_open(host::FromLibrary(printer, host::GetterCodePage::Ansi).c_str(), &handle) != PS_OK)
    return nullptr;
  return PrinterHandle(handle);
}

// One setting through the C interface's getter of that name: its number, or
// its text as UTF-8; an empty value when the read is refused.
Value GetByName(CPrinterSettings& p, const char* setting, Kind kind) {
  // Opens the printer anew for each setting read, so nothing is kept between calls.
  const PrinterHandle handle = Open(p);
  // The empty value looks just like a stored 0 or an empty text, so a caller cannot tell a refused
  // read from those.
  if (handle == nullptr) return {};
  // All kinds but Text are read as an int, Paper included, so a paper read here comes back as its
  // id and never as a name.
  if (kind != Kind::Text) {
    int number = 0;
    return ps_get_int(handle.get(), setting, &number) == PS_OK ? Num(number) : Value{};
  }
  std::size_t needed = 0;
  // The first call passes no buffer and is expected to fail with PS_E_BUFFER_TOO_SMALL, leaving
  // the required size in needed. Another status, PS_OK included, means there is no size to work
  // with, and the value stays empty.
  if (ps_get_text(handle.get(), setting, nullptr, 0, &needed) != PS_E_BUFFER_TOO_SMALL) return {};
  std::string text(needed, '\0');
  if (ps_get_text(handle.get(), setting, text.data(), text.size(), &needed) != PS_OK) return {};
  // Drops the terminator and whatever follows it. If needed is 4 for "abc", the string holds four
  // characters until this line cuts it to three; without the cut it would compare unequal to a
  // plain "abc".
  text.resize(std::strlen(text.c_str()));
  return Value{0, text};
}

// ---- The table --------------------------------------------------------------

constexpr Group kGroups[] = {
    {"page", "Page"},
    {"colour", "Colour, compression and dither", true},
    {"output", "Output file", true},
    {"delivery", "After a file is written", true},
    {"pdf", "PDF", true},
    {"fax", "Fax and paper", true},
    {"page-text", "Page header, footer and spreadsheet page"},
};

// Shorthands for the rows. A DEVMODE setting's getter is written once and
// serves the member, a snapshot and an edit; its setter is the edit's.
#define GET(...)                                          \
  .get = [](CPrinterSettings& p) { return __VA_ARGS__; }, \
  .view = [](const CPrinterSettingsView& p) { return __VA_ARGS__; }
// Takes variable arguments so that commas in the body survive the macro, and wraps statements
// rather than an expression, which lets the page-size row use if and else. The lambda captures
// nothing, as it must to convert to the plain function pointer in Row.
#define SET(...) .edit = [](CPrinterSettingsEdit& p, const Value& v) { __VA_ARGS__; }
// The registry-kept settings' reads: a member, or a field of a band.
#define REG_GET(expr) [](CPrinterSettings& p) { return expr; }
// Works on bands already read by ReadPageBands and not on the settings object. A row that uses it
// has no get, so its Setting keeps an empty getter and has to be read through band.
#define BAND_GET(expr) [](const PageBands& b) { return expr; }

// Fields within a row must follow the order in which Row declares them, as C++ designated
// initialisers demand: help before the getters, view before edit, check last. Flag setters compare
// with 0, so any other number counts as true. Rows without SET leave edit null, and MakeTable
// copies that null into the Setting.
const Row kRows[] = {
    // -- Page --
    {.name = "orientation",
     .group = "page",
     GET(Num(p.GetPageOrientation())),
     SET(p.SetPageOrientation(static_cast<ORIENTATION>(Int(v))))},
    {.name = "resolution",
     .group = "page",
     GET(Num(p.GetResolution())),
     SET(p.SetResolution(static_cast<RESOLUTION>(Int(v))))},
    {.name = "print-quality", .group = "page", GET(Num(p.QueryPrintQuality()))},
    {.name = "y-resolution", .group = "page", GET(Num(p.QueryPrintYResolution()))},
    {.name = "page-size",
     .group = "page",
     .help = "the paper, by id or name from `papers list`",
     GET(Num(p.GetPageSize())),
     // A paper given by name is chosen by name, one given by id by id.
     SET(if (!v.text.empty()) p.SetPaperByName(Lib(v).c_str()); else p.SetPageSize(Int(v)))},
    {.name = "page-width",
     .group = "page",
     GET(Num(p.GetPageWidth())),
     SET(p.SetPageWidth(Int(v))),
     .check = CheckCustomSize},
    {.name = "page-height",
     .group = "page",
     GET(Num(p.GetPageHeight())),
     SET(p.SetPageHeight(Int(v))),
     .check = CheckCustomSize},

    // -- Colour, compression and dither --
    {.name = "color-depth",
     .group = "colour",
     GET(Num(p.GetColorDepth())),
     SET(p.SetColorDepth(static_cast<COLOR_DEPTH>(Int(v))))},
    {.name = "compression",
     .group = "colour",
     GET(Num(p.GetCompressionMethod())),
     SET(p.SetCompressionMethod(static_cast<COMPRESSION>(Int(v)))),
     .check = CheckCompression},
    {.name = "dither",
     .group = "colour",
     GET(Num(p.GetPrinterDither())),
     SET(p.SetPrinterDither(static_cast<DITHER_TYPE>(Int(v))))},
    {.name = "dither-color-threshold",
     .group = "colour",
     GET(Num(p.GetDitherColorThreshold())),
     SET(p.SetDitherColorThreshold(static_cast<DITHER_COLOR_THRESHOLD>(Int(v))))},

    // -- Output file --
    {.name = "image-format",
     .group = "output",
     GET(Num(p.GetCurImageFileFormat())),
     SET(p.SetCurImageFileFormat(static_cast<IMAGE_FORMAT>(Int(v))))},
    {.name = "image-file-path",
     .group = "output",
     GET(Oem(p.GetImageFilePath())),
     SET(p.SetImageFilePath(Lib(v).c_str()))},
    {.name = "image-file-name",
     .group = "output",
     GET(Oem(p.GetImageFileName())),
     SET(p.SetImageFileName(Lib(v).c_str()))},
    {.name = "overwrite-existing-file",
     .group = "output",
     GET(Num(p.GetOverwriteExistingFile())),
     SET(p.SetOverwriteExistingFile(v.number != 0))},
    {.name = "save-mode",
     .group = "output",
     GET(Num(p.GetSaveMode())),
     SET(p.SetSaveMode(static_cast<SAVE_MODE>(Int(v))))},
    {.name = "page-mode",
     .group = "output",
     GET(Num(p.GetPageMode())),
     SET(p.SetPageMode(static_cast<PAGE_MODE>(Int(v))))},
    {.name = "segmentation",
     .group = "output",
     GET(Num(p.GetSegmentation())),
     SET(p.SetSegmentation(static_cast<SEGMENTATION>(Int(v))))},
    {.name = "fill-order",
     .group = "output",
     GET(Num(p.GetFillOrder())),
     SET(p.SetFillOrder(static_cast<FILL_ORDER>(Int(v))))},
    {.name = "tiff-jpeg-quality",
     .group = "output",
     GET(Num(p.GetTiffJPEGQuality())),
     SET(p.SetTiffJPEGQuality(Int(v)))},
    {.name = "jpeg-quality",
     .group = "output",
     GET(Num(p.GetJPEGQuality())),
     SET(p.SetJPEGQuality(Int(v)))},
    {.name = "jpeg-progressive",
     .group = "output",
     GET(Num(p.GetJpegProgressive())),
     SET(p.SetJpegProgressive(v.number != 0))},
    {.name = "print-max-page",
     .group = "output",
     GET(Num(p.GetPrintMaxPage())),
     SET(p.SetPrintMaxPage(Int(v)))},
    {.name = "text-code-mode",
     .group = "output",
     GET(Num(p.GetTextCodeMode())),
     SET(p.SetTextCodeMode(Int(v)))},

    // -- After a file is written --
    {.name = "auto-open",
     .group = "delivery",
     GET(Num(p.GetAutoOpenMode())),
     SET(p.SetAutoOpenMode(v.number != 0))},
    {.name = "run-notify-app",
     .group = "delivery",
     GET(Num(p.GetAllowRunNotifyApp())),
     SET(p.SetAllowRunNotifyApp(v.number != 0))},
    {.name = "notify-app-path",
     .group = "delivery",
     GET(Oem(p.GetNotifyAppPath())),
     SET(p.SetNotifyAppPath(Lib(v).c_str()))},
    {.name = "redirect-to-printer",
     .group = "delivery",
     GET(Num(p.GetCanRedirectToPrinter())),
     SET(p.SetCanRedirectToPrinter(v.number != 0))},
    {.name = "redirect-printer-name",
     .group = "delivery",
     GET(Oem(p.GetRedirectPrinterName())),
     SET(p.SetRedirectPrinterName(Lib(v).c_str()))},
    {.name = "redirect-offset-x",
     .group = "delivery",
     GET(Num(p.GetRedirectPrinterOffset_x())),
     SET(p.SetRedirectPrinterOffset_x(Int(v)))},
    {.name = "redirect-offset-y",
     .group = "delivery",
     GET(Num(p.GetRedirectPrinterOffset_y())),
     SET(p.SetRedirectPrinterOffset_y(Int(v)))},
    {.name = "transfer-to-ftp",
     .group = "delivery",
     GET(Num(p.GetCanTransferToFtp())),
     SET(p.SetCanTransferToFtp(v.number != 0))},
    {.name = "ftp-host-name",
     .group = "delivery",
     GET(Oem(p.GetFtpHostName())),
     SET(p.SetFtpHostName(Lib(v).c_str()))},
    {.name = "ftp-port", .group = "delivery", GET(Num(p.GetFtpPort())), SET(p.SetFtpPort(Int(v)))},
    {.name = "ftp-user-name",
     .group = "delivery",
     GET(Oem(p.GetFtpUserName())),
     SET(p.SetFtpUserName(Lib(v).c_str()))},
    {.name = "ftp-password",
     .group = "delivery",
     GET(Oem(p.GetFtpPassword())),
     SET(p.SetFtpPassword(Lib(v).c_str()))},
    {.name = "ftp-directory",
     .group = "delivery",
     GET(Oem(p.GetFtpDirector())),
     SET(p.SetFtpDirector(Lib(v).c_str()))},

    // -- PDF --
    {.name = "pdf-version", .group = "pdf", GET(Num(p.GetPdfVer())), SET(p.SetPdfVer(Int(v)))},
    {.name = "pdf-image-quality",
     .group = "pdf",
     GET(Num(p.GetPdfImageQuality())),
     SET(p.SetPdfImageQuality(Int(v)))},
    {.name = "embed-fonts",
     .group = "pdf",
     GET(Num(p.GetEmbedFonts())),
     SET(p.SetEmbedFonts(static_cast<EMBED_FONTS>(Int(v))))},
    {.name = "pdf-needs-password",
     .group = "pdf",
     GET(Num(p.GetPdfOpenNeedPassword())),
     SET(p.SetPdfOpenNeedPassword(v.number != 0))},
    {.name = "pdf-open-password",
     .group = "pdf",
     GET(Oem(p.GetPdfOpenPassword())),
     SET(p.SetPdfOpenPassword(Lib(v).c_str()))},

    // -- Fax and paper --
    {.name = "force-fax-resolution",
     .group = "fax",
     GET(Num(p.GetForceFaxResolution() != 0)),
     SET(p.SetForceFaxResolution(Int(v)))},
    {.name = "simulate-printer-paper",
     .group = "fax",
     GET(Num(p.GetSimulateVPrinterPaper())),
     SET(p.SetSimulateVPrinterPaper(v.number != 0))},

    // -- Page header, footer and spreadsheet page --
    {.name = "header-text",
     .group = "page-text",
     .band = BAND_GET(Ansi(Field(b.header.content, 260).c_str()))},
    {.name = "header-font",
     .group = "page-text",
     .band = BAND_GET(Ansi(Field(b.header.fontName, 56).c_str()))},
    {.name = "header-font-size", .group = "page-text", .band = BAND_GET(Num(b.header.fontSize))},
    {.name = "header-left-margin",
     .group = "page-text",
     .band = BAND_GET(Num(b.header.leftMargin))},
    {.name = "header-top-margin", .group = "page-text", .band = BAND_GET(Num(b.header.topMargin))},
    {.name = "footer-text",
     .group = "page-text",
     .band = BAND_GET(Ansi(Field(b.footer.content, 260).c_str()))},
    {.name = "footer-font",
     .group = "page-text",
     .band = BAND_GET(Ansi(Field(b.footer.fontName, 56).c_str()))},
    {.name = "footer-font-size", .group = "page-text", .band = BAND_GET(Num(b.footer.fontSize))},
    {.name = "footer-left-margin",
     .group = "page-text",
     .band = BAND_GET(Num(b.footer.leftMargin))},
    {.name = "footer-bottom-margin",
     .group = "page-text",
     .band = BAND_GET(Num(b.footer.bottomMargin))},
    {.name = "force-excel-page", .group = "page-text", .get = REG_GET(Num(p.GetForceExcelPage()))},
};

#undef GET
#undef SET
#undef REG_GET

// Follows from the rule in DepthNeeded: with JPEG in effect, moving color-depth away from
// COLOR_DEPTH_TRUE_COLOR leaves a pair the rule does not accept, so a setting the user never named
// may change as well.
constexpr SideEffect kSideEffects[] = {
    {"color-depth", "compression", "the colour/compression rule replaced it"},
};

// A type without a case here is handled as an Integer, which means it is read and stored as an
// int.
Kind KindOf(int type) {
  switch (type) {
    case PS_TYPE_BOOLEAN:
      return Kind::Flag;
    case PS_TYPE_ENUMERATION:
      return Kind::Enum;
    case PS_TYPE_TEXT:
      return Kind::Text;
    case PS_TYPE_PAPER:
      return Kind::Paper;
    default:
      return Kind::Integer;
  }
}

// Where a setting without a row is shown, by its store.
constexpr Group kUnlistedGroups[] = {
    {"other-devmode", "Other DEVMODE settings"},
    {"other-record", "Other settings of the private record", true},
    {"other-registry", "Other registry settings"},
};

// Picks by position, so the order of kUnlistedGroups must match these cases. Stores other than the
// DEVMODE and the private record land in the registry group.
const Group& UnlistedGroupOf(int store) {
  switch (store) {
    case PS_STORE_DEVMODE:
      return kUnlistedGroups[0];
    case PS_STORE_PRIVATE_RECORD:
      return kUnlistedGroups[1];
    default:
      return kUnlistedGroups[2];
  }
}

// A setting as the schema has it, in that group.
Setting FromSchema(const ps_setting_info& info, const char* group, const char* help,
                   std::vector<Named>& names) {
  // Copies the schema's values into the caller's vector, which has to outlive the returned Setting
  // because that Setting only points into it.
  for (unsigned i = 0; i < info.value_count; ++i)
    names.push_back({info.values[i].name, info.values[i].value});
  Setting s{.name = info.name,
            .group = group,
            .kind = KindOf(info.type),
            .help = help != nullptr ? help : info.description};
  // The span is taken after the vector is full. Appending to names later could move its buffer and
  // leave the span dangling.
  s.names = names;
  s.min = info.minimum;
  s.max = info.maximum;
  s.clamps = info.clamps != 0;
  s.clampMin = info.clamp_minimum;
  s.clampMax = info.clamp_maximum;
  s.capacity = info.text_capacity;
  // The unit tells how capacity is to be counted. Texts not measured in ANSI bytes are counted in
  // units.
  s.capacityIn = info.text_units == PS_UNITS_ANSI_BYTES ? Capacity::Bytes : Capacity::Units;
  s.secret = info.secret != 0;
  s.writable = info.writable != 0;
  s.inRegistry = info.store == PS_STORE_REGISTRY;
  return s;
}

// Built on first use and kept until the program ends, so spans and Setting pointers taken from it
// stay valid. MakeTable must not call NamesOf or Settings, since that would re-enter this
// initialisation while it is still running.
const SettingsTable& TheTable() {
  static const SettingsTable table = MakeTable(kRows);
  return table;
}

}  // namespace

SettingsTable MakeTable(std::span<const Row> rows) {
  SettingsTable t;
  t.groups.assign(std::begin(kGroups), std::end(kGroups));
  // Each setting's named values stay where its span points.
  t.names.reserve(rows.size() + ps_schema_count());
  // Holds views of the schema's own name strings, and tells the second loop which settings a row
  // has already covered.
  std::set<std::string_view> listed;
  for (const Row& row : rows) {
    const ps_setting_info* info = ps_schema_find(row.name);
    if (info == nullptr) continue;
    listed.insert(info->name);
    // The new inner vector is filled by FromSchema and stays in t.names, which owns the named
    // values for as long as the table exists.
    Setting s = FromSchema(*info, row.group, row.help, t.names.emplace_back());
    if (row.get != nullptr) s.get = row.get;
    s.band = row.band;
    s.view = row.view;
    s.edit = row.edit;
    s.check = row.check;
    t.settings.push_back(std::move(s));
  }
  for (unsigned i = 0; i < ps_schema_count(); ++i) {
    const ps_setting_info& info = *ps_schema_entry(i);
    if (listed.contains(info.name)) continue;
    const Group& group = UnlistedGroupOf(info.store);
    // Adds a store's group when the first setting needs it and not again after that, so a store
    // whose settings all have rows brings no empty group. Ids are compared by content, not by
    // pointer.
    if (std::none_of(t.groups.begin(), t.groups.end(),
                     [&](const Group& g) { return g.id == std::string_view(group.id); }))
      t.groups.push_back(group);
    Setting s = FromSchema(info, group.id, nullptr, t.names.emplace_back());
    // The getter captures copies of the name pointer and the kind, because s is moved from and
    // goes out of scope before the getter is ever called.
    const char* name = info.name;
    const Kind kind = s.kind;
    s.get = [name, kind](CPrinterSettings& p) { return GetByName(p, name, kind); };
    // Marks the setting for StoreByName. Its view, edit and check stay null, so code that uses
    // those must test them first.
    s.byName = true;
    t.settings.push_back(std::move(s));
  }
  // Returning the table keeps the inner buffers in place, so the spans remain good. A copy of a
  // table would be different: its settings would still point into the names of the table it was
  // copied from.
  return t;
}

StoredByName StoreByName(const std::string& printer, const Setting& s, const Value& v) {
  // Starts as null so that the wrapper below receives a defined pointer even when the open fails.
  // Both store calls are then skipped, and the status of the open is what gets reported.
  ps_printer* opened = nullptr;
  int status = ps_open(printer.c_str(), &opened);
  const PrinterHandle handle(opened);
  // A paper given by name is chosen by name, one given by id by id.
  if (status == PS_OK && (s.kind == Kind::Text || (s.kind == Kind::Paper && !v.text.empty())))
    status = ps_set_text(handle.get(), s.name, v.text.c_str());
  else if (status == PS_OK)
    status = ps_set_int(handle.get(), s.name, Int(v));
  // The message is fetched right after the failing call, and before the handle's destructor runs,
  // so no later library call comes between the failure and its account.
  return {status, status == PS_OK ? std::string() : ps_last_error_message()};
}

namespace {

// Gives an empty span when the schema has no such setting, so a caller that indexes the result
// must know that the name exists.
std::span<const Named> NamesOf(const char* setting) {
  for (const Setting& s : TheTable().settings)
    if (std::string_view(s.name) == setting) return s.names;
  return {};
}

// Counts the single-character insertions, deletions and replacements that turn one text into the
// other, keeping one row of the usual table. For "ab" and "b" the row goes from 0 1 to 1 1 to 2 1,
// and the answer is 1.
std::size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Keeps the previous row's value from one column to the left, which the assignment to row[0]
    // is about to overwrite.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before row[j] is replaced, since the next column needs the old value as its
      // diagonal.
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

}  // namespace

std::span<const Row> Rows() { return kRows; }
std::span<const Group> Groups() { return TheTable().groups; }
std::span<const Setting> Settings() { return TheTable().settings; }

const Group& GroupOf(const Setting& s) {
  for (const Group& g : Groups()) {
    if (std::string_view(g.id) == s.group) return g;
  }
  // A group id that matches nothing falls back to the first group, so there is always a valid
  // reference to return.
  return kGroups[0];
}
std::span<const SideEffect> SideEffects() { return kSideEffects; }

// Matches the whole name, case included. The pointer leads into the shared table, so the caller
// must not free it, and it is null for an unknown name.
const Setting* FindSetting(std::string_view name) {
  for (const Setting& s : Settings()) {
    if (name == s.name) return &s;
  }
  return nullptr;
}

std::vector<std::string> SettingNames() {
  std::vector<std::string> names;
  for (const Setting& s : Settings()) names.emplace_back(s.name);
  return names;
}

std::vector<std::string> Closest(std::string_view wrong, const std::vector<std::string>& names) {
  std::vector<std::pair<std::size_t, std::string>> scored;
  // Allows more slips in longer names: 5 characters give a limit of 2, since 5 / 3 is only 1, and
  // 12 characters give 4.
  const std::size_t limit = std::max<std::size_t>(2, wrong.size() / 3);
  for (const std::string& n : names) {
    // The distance is at least the difference in length, which is all a
    // long name (a profile's hostile key) needs.
    const std::size_t apart = std::max(wrong.size(), n.size()) - std::min(wrong.size(), n.size());
    // With a 6-character input the limit is 2, so a name of 300 characters gets 294 at once and
    // the costly row-by-row comparison is skipped.
    std::size_t d = apart > limit ? apart : Distance(wrong, n);
    // A name that contains the mistyped one, or the reverse, is close too.
    if (!wrong.empty() &&
        (n.find(wrong) != std::string::npos || wrong.find(n) != std::string::npos))
      d = std::min<std::size_t>(d, 1);
    // Containment rescues names that are far apart in length: "jpeg" and "jpeg-quality" differ by
    // 8 against a limit of 2, yet count as 1 and are kept. An empty input is barred from that rule
    // because it is found inside every name.
    if (d <= limit) scored.emplace_back(d, n);
  }
  // Stable, so names at equal distance keep the order they were passed in. The several names that
  // contain "jpeg" all score 1 and come out in that order.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (std::size_t i = 0; i < scored.size() && i < 3; ++i) out.push_back(scored[i].second);
  return out;
}

// Null is an ordinary result here, as an Enum also accepts raw numbers that have no name. If two
// names shared a value, the first listed would be returned.
const char* NameOf(const Setting& s, long long value) {
  for (const Named& n : s.names) {
    if (n.value == value) return n.name;
  }
  return nullptr;
}

}  // namespace pstool
