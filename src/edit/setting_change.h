// One change of a DEVMODE-kept setting: which setting, and the value its
// setting function takes. A change does not own its text or paper: whoever
// makes one holds them while it is made or kept, and an edit keeps a copy
// of both (KeptChanges) to make the change again at its commit; the C
// interface makes one on a printer's DEVMODE or keeps it on an edit.
// ApplyChange, with its record part ApplyRecordChange, is the one place a
// setting's id leads to the function that changes it.
#pragma once

#include <cstddef>

#include "devmode/devmode_target.h"
#include "papers/paper_catalogue.h"
#include "platform/types.h"
#include "printer_settings.h"
#include "settings/record_settings.h"

namespace ps::edit {

struct SettingChange {
  PRINTER_SETTING setting = PRINTER_SETTING_COUNT;
  // A number, enumeration or flag; the length of a paper side.
  int number = 0;
  // A text of the private record, wideUnits UTF-16 units, or null: the
  // members' narrow text is converted once, when it is set.
  const platform::WChar* wide = nullptr;
  std::size_t wideUnits = 0;
  // Page size: the paper as the catalogue listed it when it was set, and
  // whether it was chosen by name; without one (DEVMODE bytes, which have no
  // catalogue), the id in `number`, selected by its number alone.
  const papers::PaperEntry* paper = nullptr;
  bool byName = false;
};

// A change of a setting that takes a number (or none besides its id).
inline SettingChange ChangeOf(PRINTER_SETTING setting, int number = 0) {
  SettingChange c;
  c.setting = setting;
  c.number = number;
  return c;
}

// The page-size change for DEVMODE bytes, which have no catalogue: a
// built-in paper by id as the built-in list holds it, any other id by its
// number alone.
SettingChange PaperChangeOverBytes(int id);

enum class Applied {
  Yes,
  NoRecord,  // the setting lives in the private record and there is none
  Refused,   // a text that does not fit, a paper not selected, a resize of
             // a paper that is not the custom-size one
  NoMemory,  // no room could be had to make or keep the change
};

// Makes the change on the DEVMODE. A resize of the custom-size paper leaves
// the size to record in t.customSize.
Applied ApplyChange(const SettingChange& change, DevModeTarget& t);

// ApplyChange's part for a setting of the private record (IsRecordSetting),
// which needs only the record: a number, or a text by its units.
inline Applied ApplyRecordChange(const SettingChange& c, PrivateSettingsBlock* block) {
  if (block == nullptr) return Applied::NoRecord;
  const BlockField f = RecordFieldOf(c.setting);
  if (LayoutOf(f).shape != FieldShape::Text) {
    ApplySetting(*block, f, c.number);
    return Applied::Yes;
  }
  const bool taken = c.wide != nullptr && ApplyWideTextSetting(*block, f, c.wide, c.wideUnits);
  return taken ? Applied::Yes : Applied::Refused;
}

}  // namespace ps::edit
