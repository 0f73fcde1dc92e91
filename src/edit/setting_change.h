// One change of a DEVMODE-kept setting, as a row: which setting, and the
// value its setting function takes. An edit keeps its changes as these rows
// and makes them again at its commit; the C interface makes one on a
// printer's DEVMODE or keeps it on an edit. ApplyChange is the one place a
// setting's id leads to the function that changes it.
#pragma once

#include <optional>
#include <string>

#include "devmode/devmode_target.h"
#include "papers/paper_catalogue.h"
#include "printer_settings.h"

namespace ps::edit {

struct SettingChange {
  PRINTER_SETTING setting = PRINTER_SETTING_COUNT;
  // A number, enumeration or flag; the length of a paper side.
  int number = 0;
  // A text of the private record, as UTF-16 units: the members' narrow text
  // is converted once, when it is set.
  std::optional<std::u16string> wide;
  // Page size: the paper as the catalogue listed it when it was set, and
  // whether it was chosen by name; without one (DEVMODE bytes, which have no
  // catalogue), the id in `number`, selected by its number alone.
  std::optional<papers::PaperEntry> paper;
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
// built-in paper by id as a catalogue lists it, any other id by its number
// alone.
SettingChange PaperChangeOverBytes(int id);

enum class Applied {
  Yes,
  NoRecord,  // the setting lives in the private record and there is none
  Refused,   // a text that does not fit, a paper not selected, a resize of
             // a paper that is not the custom-size one
};

// Makes the change on the DEVMODE. A resize of the custom-size paper leaves
// the size to record in t.customSize.
Applied ApplyChange(const SettingChange& change, DevModeTarget& t);

}  // namespace ps::edit
