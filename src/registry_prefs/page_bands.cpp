// The page header and footer, each a key below the printer's branch of the
// current user's registry, read and written through the narrow calls in the
// 64-bit view.
#include <cstring>

#include "platform/scoped_update.h"
#include "printer_settings.h"
#include "registry_prefs/page_bands.h"
#include "registry_prefs/prefs_paths.h"
#include "registry_prefs/regkey.h"

namespace ps::prefs {
namespace {

// One band's key and value names. The three numbers are stored in this
// order, the band's own margin last.
struct BandKey {
  const char* leaf;
  const char* numberNames[3];
};

constexpr const char* kContentName = "Content";
constexpr const char* kFontNameName = "FontName";
constexpr BandKey kBandKeys[] = {
    {"PageHeader", {"FontSize", "LeftMargin", "TopMargin"}},
    {"PageFooter", {"FontSize", "LeftMargin", "BottomMargin"}},
};

const BandKey& KeyOf(Band band) { return kBandKeys[static_cast<int>(band)]; }

// A null text is stored as an empty one.
const char* TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

PrefsRead ReadBand(const char* printer, Band which, const BandFields& fields) {
  const BandKey& band = KeyOf(which);
  char path[kBranchPathCapacity];
  if (!NarrowBranchPath(printer, band.leaf, path)) return PrefsRead::Unreachable;
  RegKey key(platform::kHkeyCurrentUser);
  if (!key.Open(path, platform::kKeyRead))
    return key.LastOpenError() == platform::kErrorFileNotFound ? PrefsRead::NoKey
                                                               : PrefsRead::Unreachable;
  for (int i = 0; i < 3; ++i) key.ReadDword(band.numberNames[i], fields.numbers[i]);
  key.ReadString(kContentName, fields.content, fields.contentCapacity);
  key.ReadString(kFontNameName, fields.fontName, fields.fontNameCapacity);
  key.Close();
  // A value there that could not be read leaves the record unknown.
  return key.ReadFailed() ? PrefsRead::Unreachable : PrefsRead::Read;
}

namespace {

// Opens the band's key for writing, creating it when missing.
bool OpenForWrite(const char* printer, Band which, RegKey& key) {
  char path[kBranchPathCapacity];
  if (!NarrowBranchPath(printer, KeyOf(which).leaf, path)) return false;
  return key.Open(path, platform::kKeyAllAccess) || key.Create(path);
}

}  // namespace

bool WriteBandNumber(const char* printer, Band which, int slot, short value) {
  if (slot < 0 || slot > 2) return false;
  RegKey key(platform::kHkeyCurrentUser);
  if (!OpenForWrite(printer, which, key)) return false;
  return key.WriteDword(KeyOf(which).numberNames[slot],
                        static_cast<std::uint32_t>(std::int32_t{value}));
}

bool WriteBandText(const char* printer, Band which, bool fontName, const char* text) {
  RegKey key(platform::kHkeyCurrentUser);
  if (!OpenForWrite(printer, which, key)) return false;
  return key.WriteString(fontName ? kFontNameName : kContentName, TextOrEmpty(text));
}

bool WriteBand(const char* printer, Band which, const char* content, const char* fontName,
               const short (&numbers)[3]) {
  const BandKey& band = KeyOf(which);
  // The record is one registry span: on a machine that keeps spans whole,
  // its five values are kept together.
  platform::ScopedRegistryUpdate update(printer);
  if (!update.Begun()) return false;
  RegKey key(platform::kHkeyCurrentUser);
  if (!OpenForWrite(printer, which, key)) return false;
  // Every value is written, whichever failed before it.
  bool stored = true;
  for (int i = 0; i < 3; ++i) {
    stored &=
        key.WriteDword(band.numberNames[i], static_cast<std::uint32_t>(std::int32_t{numbers[i]}));
  }
  stored &= key.WriteString(kContentName, TextOrEmpty(content));
  stored &= key.WriteString(kFontNameName, TextOrEmpty(fontName));
  key.Close();
  return update.End() && stored;
}

}  // namespace ps::prefs

using ps::prefs::Band;

bool CPrinterSettings::GetPageHeader(tagPageHeader& h) {
  std::memset(&h, 0, sizeof h);
  return ps::prefs::ReadBand(printerName_, Band::Header,
                             {h.content,
                              sizeof h.content,
                              h.fontName,
                              sizeof h.fontName,
                              {&h.fontSize, &h.leftMargin, &h.topMargin}}) ==
         ps::prefs::PrefsRead::Read;
}

void CPrinterSettings::SetPageHeader(const char* content, short fontSize, const char* fontName,
                                     short leftMargin, short topMargin) {
  ps::prefs::WriteBand(printerName_, Band::Header, content, fontName,
                       {fontSize, leftMargin, topMargin});
}

bool CPrinterSettings::GetPageFooter(tagPageFooter& f) {
  std::memset(&f, 0, sizeof f);
  return ps::prefs::ReadBand(printerName_, Band::Footer,
                             {f.content,
                              sizeof f.content,
                              f.fontName,
                              sizeof f.fontName,
                              {&f.fontSize, &f.leftMargin, &f.bottomMargin}}) ==
         ps::prefs::PrefsRead::Read;
}

void CPrinterSettings::SetPageFooter(const char* content, short fontSize, const char* fontName,
                                     short leftMargin, short bottomMargin) {
  ps::prefs::WriteBand(printerName_, Band::Footer, content, fontName,
                       {fontSize, leftMargin, bottomMargin});
}
