// CPrinterSettingsEdit: setters that change the edit's copy and remember
// the change, and Commit(), which makes the changes again on a fresh read of
// the user's DEVMODE and stores it once. Every setter calls the setting's
// own function, the one the member of the same name calls.
#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "boundary/text_conversion.h"
#include "devmode/devmode_access.h"
#include "edit/view_impl.h"
#include "papers/paper_catalogue.h"
#include "papers/paper_names.h"
#include "papers/paper_selection.h"
#include "printer_settings.h"
#include "settings/color.h"
#include "settings/record_settings.h"
#include "settings/resolution.h"

namespace ps::edit {
namespace {

using Impl = ViewState;

bool Set(Impl* impl, const SettingChange& change) { return Keep(impl, change) == Applied::Yes; }

void SetRecord(Impl* impl, PRINTER_SETTING setting, int value) {
  Set(impl, ChangeOf(setting, value));
}

// The text is converted once, as it is set; the change keeps its units,
// which the commit writes again as they are.
bool SetRecordText(Impl* impl, PRINTER_SETTING setting, const char* text) {
  if (text == nullptr) return false;
  platform::WChar units[kLargestTextUnits + 1];
  const auto capacity =
      static_cast<int>(PrivateSettingsBlock::TextCapacity(RecordFieldOf(setting)));
  if (!NarrowToWide(text, units, capacity)) return false;
  SettingChange c = ChangeOf(setting);
  c.wide = units;
  c.wideUnits = std::char_traits<platform::WChar>::length(units);
  return Set(impl, c);
}

// The paper goes into the change as the catalogue listed it when it was set.
bool SetPaper(Impl* impl, const papers::PaperEntry& entry, bool byName) {
  SettingChange c = ChangeOf(PRINTER_SETTING_PAGE_SIZE);
  c.paper = &entry;
  c.byName = byName;
  return Set(impl, c);
}

}  // namespace

Applied Keep(ps::edit::ViewState* impl, const SettingChange& change) {
  if (impl == nullptr || !impl->held.valid()) return Applied::Refused;
  if (!impl->changes.Add(change)) return Applied::NoMemory;
  impl->held.Changing();
  // A setting of the record needs only the record, which the copy has
  // located already.
  if (IsRecordSetting(change.setting)) {
    const Applied applied = ApplyRecordChange(change, impl->held.Block());
    if (applied != Applied::Yes) impl->changes.DropLast();
    return applied;
  }
  DevModeTarget t = impl->held.Target();
  const Applied applied = ApplyChange(change, t);
  if (applied != Applied::Yes)
    impl->changes.DropLast();
  else if (t.customSize)
    impl->customSize = t.customSize;
  return applied;
}

void OpenEdit(ViewState& state, const char* printerName) {
  if (!KeepName(state, printerName)) return;
  DevModeAccess access(state.name, DevModeAccess::kReadNoCommit, platform::ScopedPrinter());
  // The printer first: taking the read's copy over leaves the access empty.
  state.printer = access.TakePrinter();
  if (!state.held.TakeWithBase(access)) state.printer.Close();
}

}  // namespace ps::edit

using ps::DevModeTarget;
using ps::edit::SetRecord;
using ps::edit::SetRecordText;

// The view is made without a name, which reads nothing; the edit's own open
// reads the DEVMODE once and keeps the printer.
CPrinterSettingsEdit::CPrinterSettingsEdit(const char* printerName)
    : CPrinterSettingsView(static_cast<const char*>(nullptr)) {
  if (impl_ != nullptr) ps::edit::OpenEdit(*impl_, printerName);
}

CPrinterSettingsEdit CPrinterSettings::BeginEdit() { return CPrinterSettingsEdit(printerName_); }

CPrinterSettingsEdit::CPrinterSettingsEdit(const void* devMode, std::size_t size)
    : CPrinterSettingsView(devMode, size) {}

CPrinterSettingsEdit CPrinterSettingsEdit::OverDevMode(const void* devMode, std::size_t size) {
  return CPrinterSettingsEdit(devMode, size);
}

const void* CPrinterSettingsEdit::DevMode() const {
  return IsValid() ? impl_->held.data() : nullptr;
}

std::size_t CPrinterSettingsEdit::DevModeSize() const { return IsValid() ? impl_->held.size() : 0; }

void CPrinterSettingsEdit::SetPageOrientation(ORIENTATION o) {
  ps::edit::Set(impl_, ps::edit::ChangeOf(PRINTER_SETTING_PAGE_ORIENTATION, o));
}

void CPrinterSettingsEdit::SetResolution(RESOLUTION r) {
  ps::edit::Set(impl_, ps::edit::ChangeOf(PRINTER_SETTING_RESOLUTION, r));
}

void CPrinterSettingsEdit::SetColorDepth(COLOR_DEPTH c) {
  ps::edit::Set(impl_, ps::edit::ChangeOf(PRINTER_SETTING_COLOR_DEPTH, c));
}

void CPrinterSettingsEdit::SetCompressionMethod(COMPRESSION m) {
  ps::edit::Set(impl_, ps::edit::ChangeOf(PRINTER_SETTING_COMPRESSION, m));
}

void CPrinterSettingsEdit::SetPrinterDither(DITHER_TYPE d) {
  ps::edit::Set(impl_, ps::edit::ChangeOf(PRINTER_SETTING_PRINTER_DITHER, d));
}

void CPrinterSettingsEdit::SetDitherColorThreshold(DITHER_COLOR_THRESHOLD th) {
  ps::edit::Set(impl_, ps::edit::ChangeOf(PRINTER_SETTING_DITHER_COLOR_THRESHOLD, th));
}

// A text setter says whether it took the text; the others return nothing.
template <typename T>
using EditResult = std::conditional_t<std::is_same_v<T, const char*>, bool, void>;

template <typename T>
EditResult<T> EditRecord(ps::edit::ViewState* impl, PRINTER_SETTING setting, T value) {
  if constexpr (std::is_same_v<T, const char*>)
    return SetRecordText(impl, setting, value);
  else
    SetRecord(impl, setting, value);
}

#define PS_RECORD_FIELD(...)
#define PS_RECORD_SETTING(Id, Member, Type, Setting, ...)          \
  EditResult<Type> CPrinterSettingsEdit::Set##Member(Type value) { \
    return EditRecord<Type>(impl_, Setting, value);                \
  }
#include "devmode/private_record_fields.inc"

int CPrinterSettingsEdit::SetPageSize(int id) {
  if (!IsValid()) return -1;
  if (impl_->overBytes)
    return ps::edit::Keep(impl_, ps::edit::PaperChangeOverBytes(id)) == ps::edit::Applied::Yes ? id
                                                                                               : -1;
  const ps::papers::KeyName printer(impl_->Name());
  if (!printer.ok()) return -1;
  const ps::papers::PaperCatalogue catalogue = ps::papers::BuildPaperCatalogue(printer.get());
  const ps::papers::PaperEntry* entry = catalogue.FindById(id);
  return entry != nullptr && ps::edit::SetPaper(impl_, *entry, false) ? id : -1;
}

bool CPrinterSettingsEdit::SetPaperByName(const char* name) {
  if (!IsValid()) return false;
  const ps::papers::KeyName printer(impl_->Name());
  const ps::papers::KeyName paper(name);
  if (!paper.ok() || (!impl_->overBytes && !printer.ok())) return false;
  const ps::papers::PaperCatalogue catalogue = impl_->overBytes
                                                   ? ps::papers::BuiltInPaperCatalogue()
                                                   : ps::papers::BuildPaperCatalogue(printer.get());
  const ps::papers::PaperEntry* entry = catalogue.FindByName(paper.get());
  return entry != nullptr && ps::edit::SetPaper(impl_, *entry, true);
}

void CPrinterSettingsEdit::SetPageWidth(int width) {
  ps::edit::Set(impl_, ps::edit::ChangeOf(PRINTER_SETTING_PAGE_WIDTH, width));
}

void CPrinterSettingsEdit::SetPageHeight(int height) {
  ps::edit::Set(impl_, ps::edit::ChangeOf(PRINTER_SETTING_PAGE_HEIGHT, height));
}

bool CPrinterSettingsEdit::HasChanges() const {
  return impl_ != nullptr && !impl_->changes.empty();
}
