/*
 * Puts catalogue papers into a printer's DEVMODE and looks up paper ids and sizes by name. The
 * functions in the namespace work on a DEVMODE or catalogue handed to them; the CPrinterSettings
 * methods at the end open a DevModeAccess where one is needed, build a fresh catalogue for a
 * lookup and pass both down. Selecting copies an entry's id, size and form name together. Resizing
 * works only while the custom size is the selected paper, and it also records the size in the
 * registry. Catalogue sizes are centimetres, DEVMODE sizes tenths of a millimetre.
 */
#include "papers/paper_selection.h"

#include <cmath>
#include <cstring>

#include "boundary/text_conversion.h"
#include "devmode/devmode_access.h"
#include "devmode/devmode_target.h"
#include "papers/paper_names.h"
#include "printer_settings.h"
#include "settings/devmode_reads.h"

namespace ps::papers {

using platform::DevModeA;
using platform::WChar;

std::int16_t CentimetresToDevMode(double centimetres) {
  const double tenths = centimetres * 100.0;
  // Catalogue sizes come from 32-bit registry values and stay far inside
  // this range; anything else is not a size.
  if (!(std::fabs(tenths) < 9.0e18)) return 0;
  // Nearest, not truncated: the catalogue keeps tenths * 0.01, which for
  // many values lies just below the tenths the key holds.
  const auto whole = std::llround(tenths);
  // Only the low 16 bits are kept, read as signed: 29.7 cm gives 2970, but 400 cm gives 40000,
  // which is stored as -25536.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(whole & 0xFFFF));
}

int WholeCentimetres(double centimetres) {
  // Written as a negated comparison so that NaN also ends up as 0; the bound keeps the cast to int
  // defined. The cast drops the fraction, so 29.7 becomes 29.
  if (!(std::fabs(centimetres) < 2147483648.0)) return 0;
  return static_cast<int>(centimetres);
}

void StoreFormName(DevModeA& devMode, const WChar* name) {
  char field[sizeof devMode.dmFormName] = {};
  // A name this call refuses leaves an all-zero form name, never a partial one.
  if (!WideToAnsiExactly(name, field, static_cast<int>(sizeof field)))
    std::memset(field, 0, sizeof field);
  std::memcpy(devMode.dmFormName, field, sizeof field);
}

void ApplyPaper(DevModeA& devMode, const PaperEntry& entry, std::uint32_t fields) {
  devMode.dmPaperSize = entry.id;
  // Bits are only added, so fields marked earlier stay marked.
  devMode.dmFields |= fields;
  devMode.dmPaperWidth = CentimetresToDevMode(entry.width);
  devMode.dmPaperLength = CentimetresToDevMode(entry.height);
  StoreFormName(devMode, entry.name);
}

bool SelectPaperById(DevModeA& devMode, const PaperCatalogue& catalogue, int id) {
  const PaperEntry* entry = catalogue.FindById(id);
  if (entry == nullptr) return false;
  ApplyPaper(devMode, *entry, kSelectByIdFields);
  return true;
}

bool SelectPaperByName(DevModeA& devMode, const PaperCatalogue& catalogue, const WChar* name) {
  // The first match wins, and a printer's catalogue lists the built-in papers first, so a registry
  // paper with a built-in name is not reached here. Without a match the DEVMODE stays untouched.
  const PaperEntry* entry = catalogue.FindByName(name);
  if (entry == nullptr) return false;
  ApplyPaper(devMode, *entry, kSelectByNameFields);
  return true;
}

bool SelectPaperNumber(DevModeA& devMode, int id) {
  // The upper limit is the largest id a signed 16-bit dmPaperSize can hold.
  if (id < 1 || id > 32767) return false;
  devMode.dmPaperSize = static_cast<std::int16_t>(id);
  // No catalogue is consulted, so width and length keep their old values and are not marked. The
  // form name is cleared below for ids other than 256, because the old one would belong to another
  // paper.
  devMode.dmFields |= platform::kDmPaperSize;
  if (id == kCustomSizeId)
    StoreFormName(devMode, kCustomSizeEntry.name);
  else
    std::memset(devMode.dmFormName, 0, sizeof devMode.dmFormName);
  return true;
}

bool ResizeCustomPaper(DevModeA& devMode, PaperSide side, int value, int* recordWidth,
                       int* recordHeight) {
  if (devMode.dmPaperSize != kCustomSizeId) return false;
  devMode.dmFields |= kSelectByIdFields;
  StoreFormName(devMode, kCustomSizeEntry.name);
  // The DEVMODE gets the low 16 bits while the record gets the full value: 70000 is stored as 4464
  // but recorded as 70000. The other side's record is read back from the DEVMODE. Both outputs are
  // written only when the result is true.
  const auto low16 = static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
  if (side == PaperSide::Width) {
    devMode.dmPaperWidth = low16;
    *recordWidth = value;
    *recordHeight = devMode.dmPaperLength;
  } else {
    devMode.dmPaperLength = low16;
    *recordWidth = devMode.dmPaperWidth;
    *recordHeight = value;
  }
  return true;
}

bool WholePaperSize(const PaperCatalogue& catalogue, const WChar* name, int* width, int* height) {
  const PaperEntry* entry = catalogue.FindByName(name);
  if (entry == nullptr) return false;
  // Either output may be null to skip that side. For "test page 3s", 41.0 by 29.7 cm, the results
  // are 41 and 29.
  if (width != nullptr) *width = WholeCentimetres(entry->width);
  if (height != nullptr) *height = WholeCentimetres(entry->height);
  return true;
}

namespace {

// Reads one public DEVMODE field through a read access, by its setting's read.
int ReadDevMode(const char* printer, int (*read)(const DevModeTarget&)) {
  DevModeAccess access(printer, DevModeAccess::kReadNoCommit);
  return read(PublicPartOf(access));
}

// A write access that records the custom size while it is still open.
void ResizeThroughAccess(const char* printer, PaperSide side, int value) {
  DevModeAccess access(printer, DevModeAccess::kWriteCommitAtEnd);
  DevModeA* devMode = access.DevMode();
  int width = 0;
  int height = 0;
  if (devMode != nullptr && ResizeCustomPaper(*devMode, side, value, &width, &height))
    StoreCustomPaperSize(printer, width, height);
  // Ending the access commits, whether or not anything changed.
}

}  // namespace
}  // namespace ps::papers

using ps::DevModeAccess;
using ps::papers::BuildPaperCatalogue;
using ps::papers::KeyName;
using ps::papers::PaperCatalogue;

int CPrinterSettings::SetPageSize(int id) {
  // Tested before the access opens, because an opened write access commits when it ends.
  if (!ps::papers::CanHaveCatalogue(printerName_)) return -1;
  DevModeAccess access(printerName_, DevModeAccess::kWriteCommitAtEnd);
  if (access.DevMode() == nullptr) return -1;
  // The catalogue goes before the access ends; the access commits even
  // when the id is not in the catalogue.
  const PaperCatalogue catalogue = BuildPaperCatalogue(printerName_);
  return ps::papers::SelectPaperById(*access.DevMode(), catalogue, id) ? id : -1;
}

bool CPrinterSettings::SetPaperByName(const char* name) {
  const KeyName paper(name);
  if (!ps::papers::CanHaveCatalogue(printerName_) || !paper.ok()) return false;
  DevModeAccess access(printerName_, DevModeAccess::kWriteCommitAtEnd);
  if (access.DevMode() == nullptr) return false;
  const PaperCatalogue catalogue = BuildPaperCatalogue(printerName_);
  return ps::papers::SelectPaperByName(*access.DevMode(), catalogue, paper.get());
}

int CPrinterSettings::GetPageSize() {
  return ps::papers::ReadDevMode(printerName_, ps::reads::PageSize);
}

int CPrinterSettings::GetPageWidth() {
  return ps::papers::ReadDevMode(printerName_, ps::reads::PageWidth);
}

int CPrinterSettings::GetPageHeight() {
  return ps::papers::ReadDevMode(printerName_, ps::reads::PageHeight);
}

// The width is in tenths of a millimetre. It has no effect unless paper 256 is already selected,
// so that selection must come first.
void CPrinterSettings::SetPageWidth(int width) {
  ps::papers::ResizeThroughAccess(printerName_, ps::papers::PaperSide::Width, width);
}

void CPrinterSettings::SetPageHeight(int height) {
  ps::papers::ResizeThroughAccess(printerName_, ps::papers::PaperSide::Length, height);
}

int CPrinterSettings::QueryCustomPaper(const char* name) {
  const KeyName paper(name);
  if (!ps::papers::CanHaveCatalogue(printerName_) || !paper.ok()) return -1;
  // No DEVMODE is opened, yet this lookup can write to the registry: building the catalogue
  // records the custom size when the 32-bit view has no CustomPapers key to read.
  const PaperCatalogue catalogue = BuildPaperCatalogue(printerName_);
  const ps::papers::PaperEntry* entry = catalogue.FindByName(paper.get());
  return entry != nullptr ? entry->id : -1;
}

bool CPrinterSettings::QueryCustomPaperSize(const char* name, int* width, int* height) {
  const KeyName paper(name);
  if (!ps::papers::CanHaveCatalogue(printerName_) || !paper.ok()) return false;
  const PaperCatalogue catalogue = BuildPaperCatalogue(printerName_);
  // When the name is not listed, both outputs keep the caller's values.
  return ps::papers::WholePaperSize(catalogue, paper.get(), width, height);
}
