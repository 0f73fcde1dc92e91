// What a snapshot or an edit holds: the printer name, the DEVMODE read when
// it was made (for an edit, with its changes applied), the text getters'
// result buffers, and for an edit the changes not yet committed.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "devmode/devmode_access.h"
#include "edit/devmode_target.h"
#include "edit/held_devmode.h"
#include "papers/paper_catalogue.h"
#include "printer_settings.h"
#include "settings/record_settings.h"

namespace ps::edit {

// One setter call of an edit: which setting, and the setting function with
// its argument, run once on the edit's copy and again on the fresh read at
// commit. It returns false when it changed nothing (no record, a rejected
// text, no such paper).
struct Change {
  PRINTER_SETTING setting;
  std::function<bool(DevModeTarget&)> apply;
};

// Where each text setting's result buffer stands among the nine.
constexpr std::size_t TextSlotOf(BlockField f) {
  std::size_t slot = 0;
  for (const RecordSettingRow& row : kRecordSettings) {
    if (row.shape != SettingShape::Text) continue;
    if (row.field == f) return slot;
    ++slot;
  }
  return slot;
}
inline constexpr std::size_t kTextSlots = TextSlotOf(BlockField::Count);
static_assert(kTextSlots == 9);

}  // namespace ps::edit

struct CPrinterSettingsView::Impl {
  char name[ps::DevModeAccess::kNameCapacity] = {};
  bool hasName = false;
  ps::edit::HeldDevMode held;
  char text[ps::edit::kTextSlots][ps::kTextResultBytes] = {};
  std::vector<ps::edit::Change> changes;

  // The name as the platform takes it, or null.
  const char* Name() const { return hasName ? name : nullptr; }
};

namespace ps::edit {

// For the C interface's edits, which set settings by name: a change run on
// the edit's copy and kept for the commit, as the setters do; false, keeping
// nothing, when it changed nothing or no memory could be had.
bool KeepChange(CPrinterSettingsView::Impl* impl, PRINTER_SETTING setting,
                std::function<bool(DevModeTarget&)> apply);
// The paper as the catalogue listed it, selected by name or by id.
bool KeepPaper(CPrinterSettingsView::Impl* impl, const papers::PaperEntry& entry, bool byName);

}  // namespace ps::edit
