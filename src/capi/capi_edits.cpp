// Edits and snapshots by name: the handle holds the C++ edit or snapshot, the
// schema entry says which setting functions serve the name, and they run over
// the DEVMODE the edit or snapshot holds. An edit's setter keeps its change
// for the commit, as the C++ setters do.
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "capi/capi_support.h"
#include "capi/utf8_text.h"
#include "edit/setting_reads.h"
#include "edit/view_impl.h"
#include "papers/paper_selection.h"
#include "printer_settings.h"
#include "schema/schema.h"
#include "settings/record_settings.h"

namespace {

using Impl = CPrinterSettingsView::Impl;

// The C++ objects with their DEVMODE reachable from here.
struct EditHandle : CPrinterSettingsEdit {
  using CPrinterSettingsEdit::CPrinterSettingsEdit;
  Impl* Held() const { return impl_; }
  tagCommitResult last{};
};

struct SnapshotHandle : CPrinterSettingsSnapshot {
  using CPrinterSettingsSnapshot::CPrinterSettingsSnapshot;
  Impl* Held() const { return impl_; }
};

}  // namespace

struct ps_edit {
  explicit ps_edit(const char* printerName) : object(printerName) {}
  EditHandle object;
};

struct ps_snapshot {
  explicit ps_snapshot(const char* printerName) : object(printerName) {}
  SnapshotHandle object;
};

namespace ps::capi {
namespace {

using schema::Access;
using schema::Entry;

schema::DevModeView ViewOf(const edit::DevModeTarget& t) {
  return {t.devMode, t.extra, t.extraSize, t.block};
}

ps_printer PrinterOf(const Impl& impl) {
  ps_printer printer{};
  static_assert(sizeof printer.name == sizeof impl.name);
  std::memcpy(printer.name, impl.name, sizeof printer.name);
  return printer;
}

// Finds a DEVMODE-kept entry for a call of this kind.
int Lookup(const Impl* impl, const char* setting, Call call, const Entry** entry) {
  if (impl == nullptr || setting == nullptr) return PS_E_INVALID_ARGUMENT;
  *entry = schema::Find(setting);
  if (*entry == nullptr) return PS_E_NO_SUCH_SETTING;
  if (!Suits(**entry, call)) return PS_E_WRONG_TYPE;
  if ((*entry)->info.store == PS_STORE_REGISTRY) return PS_E_NOT_IN_DEVMODE;
  return impl->held.valid() ? PS_OK : PS_E_STORE_UNREACHABLE;
}

// The edit's name for the setting an entry serves; schema::kNoSetting for one
// no edit sets.
PRINTER_SETTING SettingOf(const Entry& e) { return e.setting; }

const char* NameOf(PRINTER_SETTING s) {
  const Entry* e = schema::Find(s);
  return e != nullptr ? e->info.name : nullptr;
}

// ---- Reading what an edit or a snapshot holds -----------------------------------

int GetNumber(Impl* impl, const char* setting, Call call, int* value) {
  const Entry* e = nullptr;
  if (const int status = Lookup(impl, setting, call, &e); status != PS_OK) return status;
  if (value == nullptr) return PS_E_INVALID_ARGUMENT;
  int read = 0;
  const int status = ReadViewNumber(ViewOf(impl->held.Target()), *e, &read);
  if (status == PS_OK) *value = read;
  return status;
}

int GetText(Impl* impl, const char* setting, std::string* text) {
  const Entry* e = nullptr;
  if (const int status = Lookup(impl, setting, Call::Text, &e); status != PS_OK) return status;
  const schema::DevModeView view = ViewOf(impl->held.Target());
  if (e->info.type == PS_TYPE_TEXT) return ReadViewText(view, *e, text);
  int value = 0;
  if (const int status = ReadViewNumber(view, *e, &value); status != PS_OK) return status;
  if (e->info.type == PS_TYPE_PAPER) return PaperName(PrinterOf(*impl), value, text);
  *text = EnumerationName(*e, value);
  return PS_OK;
}

int CopyText(Impl* impl, const char* setting, char* buffer, std::size_t size, std::size_t* needed) {
  std::string text;
  const int status = GetText(impl, setting, &text);
  return status != PS_OK ? status : CopyOut(text, buffer, size, needed);
}

// ---- Setting on an edit's copy ----------------------------------------------------

// Selects a paper by id (name null) or by name, as the catalogue lists it now.
int SelectPaper(Impl* impl, int id, const platform::WChar* name) {
  papers::PaperCatalogue catalogue;
  if (const int status = Catalogue(PrinterOf(*impl), &catalogue); status != PS_OK) return status;
  const papers::PaperEntry* paper =
      name != nullptr ? catalogue.FindByName(name) : catalogue.FindById(id);
  if (paper == nullptr || !edit::KeepPaper(impl, *paper, name != nullptr))
    return PS_E_NO_SUCH_PAPER;
  return PS_OK;
}

int ResizePaper(Impl* impl, PRINTER_SETTING setting, papers::PaperSide side, int value) {
  const bool kept = edit::KeepChange(impl, setting, [side, value](edit::DevModeTarget& t) {
    int width = 0;
    int height = 0;
    if (!papers::ResizeCustomPaper(*t.devMode, side, value, &width, &height)) return false;
    t.customSize = edit::CustomSize{width, height};
    return true;
  });
  return kept ? PS_OK : PS_E_NOT_APPLICABLE;
}

int ApplyNumber(Impl* impl, const Entry& e, int value) {
  switch (e.access) {
    case Access::PageSize:
      return SelectPaper(impl, value, nullptr);
    case Access::PageWidth:
      return ResizePaper(impl, PRINTER_SETTING_PAGE_WIDTH, papers::PaperSide::Width, value);
    case Access::PageHeight:
      return ResizePaper(impl, PRINTER_SETTING_PAGE_HEIGHT, papers::PaperSide::Length, value);
    default:
      break;
  }
  const PRINTER_SETTING setting = SettingOf(e);
  if (setting == PRINTER_SETTING_COUNT) return PS_E_READ_ONLY;
  const Entry* entry = &e;
  const bool kept = edit::KeepChange(impl, setting, [entry, value](edit::DevModeTarget& t) {
    schema::DevModeView view = ViewOf(t);
    return schema::ApplyNumber(view, *entry, value);
  });
  return kept ? PS_OK : PS_E_STORE_UNREACHABLE;
}

int SetNumber(Impl* impl, const char* setting, Call call, int value) {
  const Entry* e = nullptr;
  if (const int status = Lookup(impl, setting, call, &e); status != PS_OK) return status;
  if (const int status = CheckNumber(*e, call, &value); status != PS_OK) return status;
  return ApplyNumber(impl, *e, value);
}

int SetRecordText(Impl* impl, const Entry& e, const char* utf8) {
  std::u16string wide;
  if (const int status = Utf8ToWide(utf8, &wide); status != PS_OK) return status;
  if (wide.size() + 1 > e.info.text_capacity) return PS_E_OUT_OF_RANGE;
  if (impl->held.Target().block == nullptr) return PS_E_STORE_UNREACHABLE;
  const BlockField field = e.field;
  const bool kept =
      edit::KeepChange(impl, SettingOf(e), [field, wide = std::move(wide)](edit::DevModeTarget& t) {
        return t.block != nullptr &&
               ApplyWideTextSetting(*t.block, field, wide.data(), wide.size());
      });
  return kept ? PS_OK : PS_E_OUT_OF_RANGE;
}

int SetText(Impl* impl, const char* setting, const char* value) {
  const Entry* e = nullptr;
  if (const int status = Lookup(impl, setting, Call::Text, &e); status != PS_OK) return status;
  if (value == nullptr) return PS_E_INVALID_ARGUMENT;
  if (!e->info.writable) return PS_E_READ_ONLY;
  switch (e->info.type) {
    case PS_TYPE_ENUMERATION: {
      int number = 0;
      if (const int status = EnumerationValue(*e, value, &number); status != PS_OK) return status;
      return ApplyNumber(impl, *e, number);
    }
    case PS_TYPE_PAPER: {
      std::u16string wide;
      if (const int status = Utf8ToWide(value, &wide); status != PS_OK) return status;
      return SelectPaper(impl, 0, wide.c_str());
    }
    default:
      return SetRecordText(impl, *e, value);
  }
}

Impl* HeldBy(const ps_edit* edit) { return edit != nullptr ? edit->object.Held() : nullptr; }
Impl* HeldBy(const ps_snapshot* snapshot) {
  return snapshot != nullptr ? snapshot->object.Held() : nullptr;
}

// A C++ object of that kind for the printer, or a status.
template <typename Handle>
int Make(ps_printer* printer, Handle** made) {
  if (made == nullptr) return PS_E_INVALID_ARGUMENT;
  *made = nullptr;
  if (printer == nullptr) return PS_E_INVALID_ARGUMENT;
  auto* handle = new (std::nothrow) Handle(printer->name);
  if (handle == nullptr || handle->object.Held() == nullptr) {
    delete handle;
    return PS_E_NO_MEMORY;
  }
  if (!handle->object.IsValid()) {
    delete handle;
    return EmptyAccessStatus(*printer);
  }
  *made = handle;
  return PS_OK;
}

}  // namespace
}  // namespace ps::capi

using ps::capi::Call;
using ps::capi::Guarded;
using ps::capi::HeldBy;

extern "C" {

int PS_CALL ps_edit_begin(ps_printer* printer, ps_edit** edit) {
  return Guarded([&] { return ps::capi::Make(printer, edit); });
}

int PS_CALL ps_edit_get_int(ps_edit* edit, const char* setting, int* value) {
  return Guarded([&] { return ps::capi::GetNumber(HeldBy(edit), setting, Call::Int, value); });
}

int PS_CALL ps_edit_set_int(ps_edit* edit, const char* setting, int value) {
  return Guarded([&] { return ps::capi::SetNumber(HeldBy(edit), setting, Call::Int, value); });
}

int PS_CALL ps_edit_get_bool(ps_edit* edit, const char* setting, int* value) {
  return Guarded([&] { return ps::capi::GetNumber(HeldBy(edit), setting, Call::Bool, value); });
}

int PS_CALL ps_edit_set_bool(ps_edit* edit, const char* setting, int value) {
  return Guarded([&] { return ps::capi::SetNumber(HeldBy(edit), setting, Call::Bool, value); });
}

int PS_CALL ps_edit_get_text(ps_edit* edit, const char* setting, char* buffer, size_t size,
                             size_t* needed) {
  return Guarded([&] { return ps::capi::CopyText(HeldBy(edit), setting, buffer, size, needed); });
}

int PS_CALL ps_edit_set_text(ps_edit* edit, const char* setting, const char* value) {
  return Guarded([&] { return ps::capi::SetText(HeldBy(edit), setting, value); });
}

int PS_CALL ps_edit_commit(ps_edit* edit) {
  if (edit == nullptr) return PS_E_INVALID_ARGUMENT;
  // Commit() keeps its exceptions inside.
  tagCommitResult& last = edit->object.last;
  last = edit->object.Commit();
  return last.status == COMMIT_STORED || last.status == COMMIT_NOTHING_SET ? PS_OK
                                                                           : PS_E_NOT_STORED;
}

unsigned PS_CALL ps_edit_changed_count(ps_edit* edit) {
  return edit != nullptr ? static_cast<unsigned>(edit->object.last.driverChangedCount) : 0;
}

const char* PS_CALL ps_edit_changed_name(ps_edit* edit, unsigned index) {
  if (edit == nullptr || index >= static_cast<unsigned>(edit->object.last.driverChangedCount))
    return nullptr;
  return ps::capi::NameOf(edit->object.last.driverChanged[index]);
}

void PS_CALL ps_edit_abandon(ps_edit* edit) { delete edit; }

int PS_CALL ps_snapshot_take(ps_printer* printer, ps_snapshot** snapshot) {
  return Guarded([&] { return ps::capi::Make(printer, snapshot); });
}

int PS_CALL ps_snapshot_get_int(ps_snapshot* snapshot, const char* setting, int* value) {
  return Guarded([&] { return ps::capi::GetNumber(HeldBy(snapshot), setting, Call::Int, value); });
}

int PS_CALL ps_snapshot_get_bool(ps_snapshot* snapshot, const char* setting, int* value) {
  return Guarded([&] { return ps::capi::GetNumber(HeldBy(snapshot), setting, Call::Bool, value); });
}

int PS_CALL ps_snapshot_get_text(ps_snapshot* snapshot, const char* setting, char* buffer,
                                 size_t size, size_t* needed) {
  return Guarded(
      [&] { return ps::capi::CopyText(HeldBy(snapshot), setting, buffer, size, needed); });
}

void PS_CALL ps_snapshot_free(ps_snapshot* snapshot) { delete snapshot; }

}  // extern "C"
