/*
 * Carries out one change on a DEVMODE and reports how it went. Orientation, resolution and paper
 * settings are handled first, as they can do without the private record; the record's own settings
 * follow, and then four more that answer NoRecord when there is no record. A paper is selected
 * through the catalogue functions, and a resize hands the new size back in the target.
 */
#include "edit/setting_change.h"

#include "papers/paper_selection.h"
#include "settings/color.h"
#include "settings/record_settings.h"
#include "settings/resolution.h"

namespace ps::edit {
namespace {

Applied Paper(const SettingChange& c, DevModeTarget& t) {
  if (t.devMode == nullptr) return Applied::Refused;
  // No catalogue listed it (DEVMODE bytes): the id by its number alone.
  if (c.paper == nullptr)
    return papers::SelectPaperNumber(*t.devMode, c.number) ? Applied::Yes : Applied::Refused;
  // A catalogue of this one entry lets the usual selection functions work from the paper kept in
  // the change, without looking it up in a printer's list again.
  papers::PaperCatalogue one(1);
  if (!one.built()) return Applied::NoMemory;
  if (!one.Append(*c.paper)) return Applied::Refused;
  const bool selected = c.byName ? papers::SelectPaperByName(*t.devMode, one, c.paper->name)
                                 : papers::SelectPaperById(*t.devMode, one, c.paper->id);
  return selected ? Applied::Yes : Applied::Refused;
}

Applied Resize(const SettingChange& c, papers::PaperSide side, DevModeTarget& t) {
  int width = 0;
  int height = 0;
  if (t.devMode == nullptr ||
      !papers::ResizeCustomPaper(*t.devMode, side, c.number, &width, &height))
    return Applied::Refused;
  t.customSize = CustomSize{width, height};
  return Applied::Yes;
}

}  // namespace

// The loop takes entries by reference, so the change points into the built-in list itself and not
// at a loop copy. byName stays false, which makes Paper select by id.
SettingChange PaperChangeOverBytes(int id) {
  SettingChange c = ChangeOf(PRINTER_SETTING_PAGE_SIZE, id);
  for (const papers::PaperEntry& entry : papers::kBuiltInPapers) {
    if (entry.id == id) {
      c.paper = &entry;
      break;
    }
  }
  return c;
}

Applied ApplyChange(const SettingChange& c, DevModeTarget& t) {
  switch (c.setting) {
    case PRINTER_SETTING_PAGE_ORIENTATION:
      // This case and the next use the DEVMODE unchecked, so the caller must have one; the paper
      // cases check for themselves.
      ApplyOrientation(*t.devMode, c.number);
      return Applied::Yes;
    case PRINTER_SETTING_RESOLUTION:
      ApplyResolution(*t.devMode, c.number);
      return Applied::Yes;
    case PRINTER_SETTING_PAGE_SIZE:
      return Paper(c, t);
    case PRINTER_SETTING_PAGE_WIDTH:
      return Resize(c, papers::PaperSide::Width, t);
    case PRINTER_SETTING_PAGE_HEIGHT:
      return Resize(c, papers::PaperSide::Length, t);
    default:
      break;
  }
  if (IsRecordSetting(c.setting)) return ApplyRecordChange(c, t.block);
  // The four settings below write through t.block, so the check has to stand before the switch.
  if (t.block == nullptr) return Applied::NoRecord;
  switch (c.setting) {
    case PRINTER_SETTING_COLOR_DEPTH:
      ApplyColorDepth(*t.devMode, t.extra, t.extraSize, *t.block, c.number);
      return Applied::Yes;
    case PRINTER_SETTING_COMPRESSION:
      ApplyCompression(*t.block, c.number);
      return Applied::Yes;
    case PRINTER_SETTING_PRINTER_DITHER:
      ApplyDither(t.extra, t.extraSize, *t.block, c.number);
      return Applied::Yes;
    case PRINTER_SETTING_DITHER_COLOR_THRESHOLD:
      ApplyDitherThreshold(*t.block, c.number);
      return Applied::Yes;
    default:
      return Applied::Refused;
  }
}

}  // namespace ps::edit
