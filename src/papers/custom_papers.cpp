#include "papers/custom_papers.h"

#include <cmath>
#include <cstdint>

#include "devmode/devmode_access.h"
#include "papers/paper_names.h"
#include "platform/platform.h"
#include "platform/scoped_key.h"
#include "platform/scoped_update.h"
#include "printer_settings.h"

namespace ps::papers {

using platform::kHkeyLocalMachine;
using platform::kKeyAllAccess;
using platform::kKeyRead;
using platform::kKeyWow64_64Key;
using platform::ScopedKey;
using platform::WChar;

bool ToStoredTenths(double value, int units, std::int32_t* tenths) {
  if (!std::isfinite(value) || value < 0.0) return false;
  const double converted = units == kUnitsTenthsOfMillimetre ? value : value * 254.0 + 0.5;
  if (!(converted < kLargestPaperTenths + 1.0)) return false;
  const auto truncated = static_cast<std::int32_t>(converted);
  if (truncated < kSmallestPaperTenths) return false;
  *tenths = truncated;
  return true;
}

int FindFreePaperId(int start, const PaperCatalogue& catalogue, int taken) {
  if (start < 0 || start > kLastCustomPaperId) return -1;
  // One pass marks the ids in use from `start` on; a second finds the gap.
  constexpr int kIds = kLastCustomPaperId + 1;
  std::uint64_t used[kIds / 64] = {};
  for (const PaperEntry& e : catalogue)
    if (e.id >= start) used[e.id / 64] |= std::uint64_t{1} << (e.id % 64);
  if (taken >= start && taken < kIds) used[taken / 64] |= std::uint64_t{1} << (taken % 64);
  for (int id = start; id < kIds; ++id)
    if ((used[id / 64] & (std::uint64_t{1} << (id % 64))) == 0) return id;
  return -1;
}

namespace {

// The three built-in papers and the custom-size entry have no key of their
// own; every other entry is a paper key of the registry.
bool IsFixedEntry(const PaperCatalogue& catalogue, const PaperEntry* entry) {
  if (entry < catalogue.begin() + kBuiltInCount) return true;
  return entry == catalogue.end() - 1 && entry->id == kCustomSizeId &&
         SamePaperName(entry->name, kCustomSizeEntry.name);
}

// The paper id the caller's DEVMODE selects; -1 without one. Another
// user's DEVMODE cannot be seen from here.
int SelectedPaper(const char* printer) {
  DevModeAccess access(printer, DevModeAccess::kReadNoCommit);
  const platform::DevModeA* devMode = access.DevMode();
  return devMode != nullptr ? devMode->dmPaperSize : -1;
}

}  // namespace

int WritePaperKey(const WChar* printer, const WChar* name, int width, int height, int units,
                  int selected) {
  if (printer == nullptr || name == nullptr) return kAddPaperRefused;
  // No other writer comes between finding a free id and writing it: on a
  // machine that can hold them off, two adds never get one id.
  platform::ScopedRegistryUpdate update(printer);
  if (!update.Begun()) return kAddPaperRefused;
  const PaperCatalogue catalogue = BuildPaperCatalogue(printer);
  if (!catalogue.built()) return kAddPaperRefused;
  const PaperEntry* listed = catalogue.FindByName(name);
  const int freeId = FindFreePaperId(kFirstCustomPaperId, catalogue, selected);

  const WidePath path(printer, name);
  if (!path.ok()) return kAddPaperRefused;
  ScopedKey key;
  const long opened = key.OpenW(kHkeyLocalMachine, path.get(), kKeyAllAccess | kKeyWow64_64Key);
  const bool existed = opened == platform::kErrorSuccess;
  const bool missing = opened == platform::kErrorFileNotFound;

  // Whether the paper is new is the registry's answer, not only the
  // catalogue's: the registry folds the case of every letter where the
  // catalogue folds ASCII only, and the catalogue lists long names cut to
  // 31 characters. An existing key keeps the id it holds; a key that is not
  // there yet is a new paper, unless the name is that of a built-in paper or
  // of the custom size, which keep theirs. A key that could not be opened for
  // another reason is taken to be the listed one.
  int id = 0;
  bool isNew = false;
  std::uint32_t storedId = 0;
  if (existed && key.QueryDword(u"ID", &storedId)) {
    id = static_cast<std::int16_t>(storedId & 0xFFFF);
  } else if (listed != nullptr && (!missing || IsFixedEntry(catalogue, listed))) {
    id = listed->id;
  } else {
    if (freeId < 0) return kAddPaperRefused;
    id = freeId;
    isNew = true;
  }
  // An id that reads as -1 would look like a refusal: such a paper is left
  // as it is.
  if (id == kAddPaperRefused) return kAddPaperRefused;

  if (!existed && key.CreateW(kHkeyLocalMachine, path.get(), kKeyAllAccess | kKeyWow64_64Key) != 0)
    return kAddPaperRefused;
  const bool written = key.SetDword(u"Units", static_cast<std::uint32_t>(units)) &&
                       key.SetDword(u"Width", static_cast<std::uint32_t>(width)) &&
                       key.SetDword(u"Height", static_cast<std::uint32_t>(height)) &&
                       (!isNew || key.SetDword(u"ID", static_cast<std::uint32_t>(id)));
  // The paper is added only once the span's commit is kept.
  return written && update.End() ? id : kAddPaperRefused;
}

int AddPaper(const char* printer, const char* name, double width, double height, int units) {
  const KeyName printerName(printer);
  const KeyName paperName(name);
  if (!printerName.ok() || !paperName.ok() || paperName.length() > kLongestPaperName)
    return kAddPaperRefused;
  std::int32_t w = 0;
  std::int32_t h = 0;
  if (!ToStoredTenths(width, units, &w) || !ToStoredTenths(height, units, &h))
    return kAddPaperRefused;
  // Whatever the caller's units, the key records tenths of a millimetre.
  return WritePaperKey(printerName.get(), paperName.get(), w, h, kUnitsTenthsOfMillimetre,
                       SelectedPaper(printer));
}

void DeletePaper(const char* printer, const char* name) {
  const KeyName printerName(printer);
  const KeyName paperName(name);
  if (!printerName.ok() || !paperName.ok()) return;
  // Papers live in the 64-bit view; delete them there, below their own
  // CustomPapers key.
  const WidePath path(printerName.get());
  ScopedKey papers;
  if (!path.ok() || papers.OpenW(kHkeyLocalMachine, path.get(), kKeyRead | kKeyWow64_64Key) != 0)
    return;
  // The narrow calls take the caller's own ANSI text, the code page the add
  // path converted it from, so both reach the same key.
  DeleteKeyTree(papers.get(), name, kKeyWow64_64Key);
}

long DeleteKeyTree(platform::HKey parent, const char* subKey, std::uint32_t view) {
  if (subKey == nullptr || *subKey == '\0') return platform::kErrorBadKey;
  auto& registry = platform::TheRegistry();
  ScopedKey key;
  const long opened =
      key.OpenA(parent, subKey, platform::kDelete | platform::kKeyEnumerateSubKeys | view);
  if (opened != 0) return opened;
  for (;;) {
    char child[kNameCapacity];
    std::uint32_t size = kNameCapacity;
    const long rc =
        registry.EnumKeyExA(key.get(), 0, child, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == platform::kErrorNoMoreItems) {
      key.Close();
      return registry.DeleteKeyExA(parent, subKey, view, 0);
    }
    if (rc != 0) return rc;
    // Index 0 again next time: the child just deleted is gone.
    const long deleted = DeleteKeyTree(key.get(), child, view);
    if (deleted != 0) return deleted;
  }
}

}  // namespace ps::papers

int CPrinterSettings::AddCustomPaper(const char* name, double width, double height, int units) {
  return ps::papers::AddPaper(printerName_, name, width, height, units);
}

int CPrinterSettings::DeleteCustomPaper(const char* name) {
  ps::papers::DeletePaper(printerName_, name);
  return ps::papers::kDeletePaperResult;
}
