// The page header and footer, each a key below the printer's branch of the
// current user's registry, read and written through the narrow calls in the
// 64-bit view.
#include <cstring>

#include "printer_settings.h"
#include "registry_prefs/prefs_paths.h"
#include "registry_prefs/regkey.h"

namespace {

using ps::RegKey;

// One band's key and value names. The three numbers are stored in this
// order, the band's own margin last.
struct BandKey {
  const char* leaf;
  const char* numberNames[3];
};

constexpr const char* kContentName = "Content";
constexpr const char* kFontNameName = "FontName";
constexpr BandKey kHeaderKey{"PageHeader", {"FontSize", "LeftMargin", "TopMargin"}};
constexpr BandKey kFooterKey{"PageFooter", {"FontSize", "LeftMargin", "BottomMargin"}};

// Where a record keeps what its band's key holds.
struct BandFields {
  char* content;
  std::size_t contentCapacity;
  char* fontName;
  std::size_t fontNameCapacity;
  int* numbers[3];
};

// A null text is stored as an empty one.
const char* TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

// The record must already be zeroed: missing values leave their fields so.
bool ReadBand(const char* printer, const BandKey& band, const BandFields& fields) {
  char path[ps::prefs::kBranchPathCapacity];
  if (!ps::prefs::NarrowBranchPath(printer, band.leaf, path)) return false;
  RegKey key(ps::platform::kHkeyCurrentUser);
  if (!key.Open(path, ps::platform::kKeyRead)) return false;
  for (int i = 0; i < 3; ++i) key.ReadDword(band.numberNames[i], fields.numbers[i]);
  key.ReadString(kContentName, fields.content, fields.contentCapacity);
  key.ReadString(kFontNameName, fields.fontName, fields.fontNameCapacity);
  key.Close();
  return true;
}

void WriteBand(const char* printer, const BandKey& band, const char* content, const char* fontName,
               const short (&numbers)[3]) {
  char path[ps::prefs::kBranchPathCapacity];
  if (!ps::prefs::NarrowBranchPath(printer, band.leaf, path)) return;
  RegKey key(ps::platform::kHkeyCurrentUser);
  if (!key.Open(path, ps::platform::kKeyAllAccess) && !key.Create(path)) return;
  // Individual write failures are ignored.
  for (int i = 0; i < 3; ++i) {
    key.WriteDword(band.numberNames[i], static_cast<std::uint32_t>(std::int32_t{numbers[i]}));
  }
  key.WriteString(kContentName, TextOrEmpty(content));
  key.WriteString(kFontNameName, TextOrEmpty(fontName));
  key.Close();
}

}  // namespace

bool CPrinterSettings::GetPageHeader(tagPageHeader& h) {
  std::memset(&h, 0, sizeof h);
  return ReadBand(printerName_, kHeaderKey,
                  {h.content,
                   sizeof h.content,
                   h.fontName,
                   sizeof h.fontName,
                   {&h.fontSize, &h.leftMargin, &h.topMargin}});
}

void CPrinterSettings::SetPageHeader(const char* content, short fontSize, const char* fontName,
                                     short leftMargin, short topMargin) {
  WriteBand(printerName_, kHeaderKey, content, fontName, {fontSize, leftMargin, topMargin});
}

bool CPrinterSettings::GetPageFooter(tagPageFooter& f) {
  std::memset(&f, 0, sizeof f);
  return ReadBand(printerName_, kFooterKey,
                  {f.content,
                   sizeof f.content,
                   f.fontName,
                   sizeof f.fontName,
                   {&f.fontSize, &f.leftMargin, &f.bottomMargin}});
}

void CPrinterSettings::SetPageFooter(const char* content, short fontSize, const char* fontName,
                                     short leftMargin, short bottomMargin) {
  WriteBand(printerName_, kFooterKey, content, fontName, {fontSize, leftMargin, bottomMargin});
}
