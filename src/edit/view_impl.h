// What a snapshot or an edit holds: the printer name, the DEVMODE read when
// it was made (for an edit, with its changes applied), the text getters'
// result buffers, and for an edit the changes not yet committed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "devmode/devmode_access.h"
#include "devmode/devmode_target.h"
#include "devmode/heap_buffer.h"
#include "edit/held_devmode.h"
#include "edit/kept_changes.h"
#include "edit/setting_change.h"
#include "papers/paper_catalogue.h"
#include "platform/scoped_printer.h"
#include "printer_settings.h"
#include "settings/record_settings.h"

namespace ps::edit {

// Where each text setting's result buffer stands among the record's text
// settings.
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
// The record's text fields, by slot.
inline constexpr auto kTextFields = [] {
  std::array<BlockField, kTextSlots> fields{};
  std::size_t slot = 0;
  for (const RecordSettingRow& row : kRecordSettings)
    if (row.shape == SettingShape::Text) fields[slot++] = row.field;
  return fields;
}();

// Room in the state for a snapshot's converted texts, end to end: texts of
// common length need no allocation of their own.
inline constexpr std::size_t kKeptTextBytes = 512;

// The state of a snapshot or an edit, which the C++ objects and the C
// interface's handles both hold.
struct ViewState {
  // Up to its terminator, and only when hasName: making the state does not
  // clear it.
  char name[DevModeAccess::kNameCapacity];
  bool hasName = false;
  // Made over DEVMODE bytes a caller handed in: no printer, no catalogue.
  bool overBytes = false;
  HeldDevMode held;
  // The text getters' results, made at the first one's call. A snapshot's
  // DEVMODE never changes (keepsTexts): every text field is converted at
  // once, the texts end to end in `keptTexts`, or in `texts` when they take
  // more room, each at textAt[slot] (kTextNotRead when it does not fit a
  // getter's buffer). An edit's text getters convert their field at every
  // call, as its setters change the copy, each into its slot's
  // kTextResultBytes of `texts`.
  HeapBuffer texts;
  // Written before it is read, so making the state does not clear it.
  char keptTexts[kKeptTextBytes];
  std::uint16_t textAt[kTextSlots] = {};
  bool keepsTexts = false;
  bool textsKept = false;
  // One row per setter call, made on the edit's copy when set and again on
  // the fresh read at commit (unless that read finds the bytes the edit
  // read, see HeldDevMode::TakeWithBase).
  KeptChanges changes;
  // The custom size the last resize of the changes records, as made on the
  // edit's copy.
  std::optional<CustomSize> customSize;
  // An edit made on a printer holds it open from its read to its end, so a
  // commit opens none; when it no longer serves, a commit opens one by name.
  platform::ScopedPrinter printer;

  // The name as the platform takes it, or null.
  const char* Name() const { return hasName ? name : nullptr; }
  // Whether the DEVMODE held carries the driver's private record.
  bool HoldsRecord() { return held.Target().block != nullptr; }
};

// Keeps the printer's name; false, the state without one, when it is null or
// too long.
bool KeepName(ViewState& state, const char* printerName);

// Keeps the printer's name and reads its DEVMODE once, as a snapshot is
// made; a name too long or null leaves the state without one.
void Open(ViewState& state, const char* printerName);

// The same as an edit is made: the printer stays open for the edit's life,
// and the bytes as read are kept for the commit.
void OpenEdit(ViewState& state, const char* printerName);

// Copies DEVMODE bytes a caller handed in, as a snapshot or an edit over
// bytes is made: no name, no printer. Holds nothing when CheckDevModeBytes
// refuses them.
void OpenBytes(ViewState& state, const void* devMode, std::size_t size);

// Makes the change on the edit's copy and keeps it for the commit, as every
// setter of an edit does; keeps nothing unless it was made (NoMemory when no
// room could be had for it).
Applied Keep(ViewState* impl, const SettingChange& change);

// Commit() of an edit: COMMIT_PRINTER_GONE when the state has no name.
tagCommitResult CommitEdit(ViewState& state);

// The DEVMODE of one print job (CPrinterJobDevMode): the state's changes on
// a fresh read of the user's DEVMODE, merged by the driver, neither stored
// nor broadcast; the merged bytes (dmSize + dmDriverExtra of them) go to
// *bytes when Made.
enum class JobOutcome {
  Made,
  Unreachable,   // no name, or the printer or its DEVMODE cannot be had
  MergeRefused,  // the driver refused the merged DEVMODE
  NoMemory,
};
JobOutcome MakeJobDevMode(const ViewState& state, HeapBuffer* bytes);

}  // namespace ps::edit

// What the public classes' private Impl is: the state, reached by the
// library's own code as ps::edit::ViewState.
struct CPrinterSettingsView::Impl : ps::edit::ViewState {};
