// Settings by name on a printer: the schema entry says which store and which
// setting functions serve the name; each call opens that store, calls them
// and ends the access, storing nothing when it refuses the value.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "capi/by_name.h"
#include "capi/capi_support.h"
#include "capi/utf8_text.h"
#include "devmode/devmode_target.h"
#include "papers/paper_selection.h"
#include "platform/scoped_update.h"
#include "registry_prefs/page_bands.h"
#include "schema/schema.h"

namespace ps::capi {
namespace {

using schema::Access;
using schema::Entry;

// ---- Registry-kept settings ---------------------------------------------------

struct BandRecord {
  char content[260] = {};
  char fontName[56] = {};
  int numbers[3] = {};
};

prefs::Band BandOf(const Entry& e) {
  return e.band == 0 ? prefs::Band::Header : prefs::Band::Footer;
}

int ReadBandRecord(const ps_printer& printer, prefs::Band band, BandRecord* r) {
  const prefs::PrefsRead read = prefs::ReadBand(printer.name, band,
                                                {r->content,
                                                 sizeof r->content,
                                                 r->fontName,
                                                 sizeof r->fontName,
                                                 {&r->numbers[0], &r->numbers[1], &r->numbers[2]}});
  return read == prefs::PrefsRead::Unreachable ? PS_E_STORE_UNREACHABLE : PS_OK;
}

int ReadRegistryNumber(const ps_printer& printer, const Entry& e, int* value) {
  if (e.access == Access::ForceExcelPage) {
    bool force = false;
    if (prefs::ReadForceExcelPage(printer.name, &force) == prefs::PrefsRead::Unreachable)
      return PS_E_STORE_UNREACHABLE;
    *value = force ? 1 : 0;
    return PS_OK;
  }
  BandRecord r;
  if (const int status = ReadBandRecord(printer, BandOf(e), &r); status != PS_OK) return status;
  *value = r.numbers[e.slot];
  return PS_OK;
}

int WriteRegistryNumber(const ps_printer& printer, const Entry& e, int value) {
  if (e.access == Access::ForceExcelPage)
    return prefs::WriteForceExcelPage(printer.name, value != 0) ? PS_OK : PS_E_NOT_STORED;
  // The one value alone: a writer of another field of the band loses nothing.
  return prefs::WriteBandNumber(printer.name, BandOf(e), e.slot, static_cast<short>(value))
             ? PS_OK
             : PS_E_NOT_STORED;
}

// The band's text field the entry names.
char* BandText(BandRecord& r, const Entry& e, std::size_t* capacity) {
  if (e.access == Access::BandContent) {
    *capacity = sizeof r.content;
    return r.content;
  }
  *capacity = sizeof r.fontName;
  return r.fontName;
}

int ReadBandText(const ps_printer& printer, const Entry& e, std::string* text) {
  BandRecord r;
  if (const int status = ReadBandRecord(printer, BandOf(e), &r); status != PS_OK) return status;
  std::size_t capacity = 0;
  const char* field = BandText(r, e, &capacity);
  return AnsiToUtf8(std::string(field, strnlen(field, capacity)).c_str(), text);
}

// A band text as the key holds it: in the ANSI code page, within the field.
int BandTextToAnsi(const Entry& e, const char* utf8, std::string* ansi) {
  if (const int status = Utf8ToAnsi(utf8, ansi); status != PS_OK) return status;
  if (ansi->size() + 1 > e.info.text_capacity) return TooLong(e, ansi->size());
  return PS_OK;
}

int WriteAnsiBandText(const ps_printer& printer, const Entry& e, const std::string& ansi) {
  return prefs::WriteBandText(printer.name, BandOf(e), e.access == Access::BandFont, ansi.c_str())
             ? PS_OK
             : PS_E_NOT_STORED;
}

int WriteBandText(const ps_printer& printer, const Entry& e, const char* utf8) {
  std::string ansi;
  if (const int status = BandTextToAnsi(e, utf8, &ansi); status != PS_OK) return status;
  return WriteAnsiBandText(printer, e, ansi);
}

// ---- DEVMODE-kept settings ----------------------------------------------------

// Commits an access that stores only when told: stored and announced, or
// nothing stored. The status is the one place the C API maps the access's
// commit, the update span's End() included.
int Commit(DevModeAccess& access) {
  const DevModeAccess::CommitResult committed = access.Commit();
  return committed.stored && committed.spanEnded ? PS_OK : PS_E_NOT_STORED;
}

// A printer's own stores: each reading opens its access and ends it, each
// change opens a write access, makes the change and commits it.
class PrinterPlace final : public Place {
 public:
  explicit PrinterPlace(const ps_printer* printer) : printer_(printer) {}

  bool Present() const override { return printer_ != nullptr; }
  const ps_printer& Printer() const override { return *printer_; }
  int Admit(const Entry&) const override { return PS_OK; }

  int ReadNumber(const Entry& e, int* value) override {
    if (e.info.store == PS_STORE_REGISTRY) return ReadRegistryNumber(*printer_, e, value);
    DevModeAccess access(printer_->name, DevModeAccess::kReadNoCommit);
    if (access.DevMode() == nullptr) return EmptyAccessStatus(*printer_);
    return ReadViewNumber(TargetOf(access), e, value);
  }

  int ReadText(const Entry& e, std::string* text) override {
    if (e.info.store == PS_STORE_REGISTRY) return ReadBandText(*printer_, e, text);
    DevModeAccess access(printer_->name, DevModeAccess::kReadNoCommit);
    if (access.DevMode() == nullptr) return EmptyAccessStatus(*printer_);
    return ReadViewText(TargetOf(access), e, text);
  }

  int WriteRegistryNumber(const Entry& e, int value) override {
    return capi::WriteRegistryNumber(*printer_, e, value);
  }
  int WriteRegistryText(const Entry& e, const char* utf8) override {
    return WriteBandText(*printer_, e, utf8);
  }

  int Put(const edit::SettingChange& change, int refused) override {
    DevModeAccess access(printer_->name, DevModeAccess::kWriteNoCommitAtEnd);
    if (access.DevMode() == nullptr) return EmptyAccessStatus(*printer_);
    DevModeTarget t = TargetOf(access);
    if (const int status = AsGiven(change, t); status != PS_OK) return status;
    if (const edit::Applied applied = edit::ApplyChange(change, t); applied != edit::Applied::Yes)
      return StatusOf(applied, refused);
    if (const int status = Commit(access); status != PS_OK) return status;
    // The custom size is recorded once the DEVMODE holds it.
    if (t.customSize)
      papers::StoreCustomPaperSize(printer_->name, t.customSize->width, t.customSize->height);
    return PS_OK;
  }

 private:
  const ps_printer* printer_;
};

// ---- Several registry-kept settings, one span --------------------------------

// One registry-kept value, checked as the printer's own setter checks it and
// not yet written: a number, or a band text in the ANSI code page.
struct RegistryWrite {
  const Entry* entry;
  bool text;
  int number;
  std::string ansi;
};

// Takes registry-kept values only, checks each and keeps it for Store.
class RegistryValues final : public Place {
 public:
  explicit RegistryValues(const ps_printer* printer) : printer_(printer) {}

  bool Present() const override { return printer_ != nullptr; }
  const ps_printer& Printer() const override { return *printer_; }
  int Admit(const Entry& e) const override {
    return e.info.store == PS_STORE_REGISTRY ? PS_OK : NotInRegistry(e);
  }
  // Setters of registry-kept settings neither read nor reach the DEVMODE.
  int ReadNumber(const Entry&, int*) override { return PS_E_INVALID_ARGUMENT; }
  int ReadText(const Entry&, std::string*) override { return PS_E_INVALID_ARGUMENT; }
  int Put(const edit::SettingChange&, int) override { return PS_E_INVALID_ARGUMENT; }

  int WriteRegistryNumber(const Entry& e, int value) override {
    writes_.push_back({&e, false, value, {}});
    return PS_OK;
  }
  int WriteRegistryText(const Entry& e, const char* utf8) override {
    std::string ansi;
    if (const int status = BandTextToAnsi(e, utf8, &ansi); status != PS_OK) return status;
    writes_.push_back({&e, true, 0, std::move(ansi)});
    return PS_OK;
  }

  // Writes every value kept, in order, in one registry update span; stops
  // at the first that fails.
  int Store() {
    platform::ScopedRegistryUpdate update(printer_->name);
    if (!update.Begun()) return PS_E_NOT_STORED;
    for (const RegistryWrite& w : writes_) {
      const int status = w.text ? WriteAnsiBandText(*printer_, *w.entry, w.ansi)
                                : capi::WriteRegistryNumber(*printer_, *w.entry, w.number);
      if (status != PS_OK)
        return Refuse(status, std::string(w.entry->info.name) + ": " + ps_error_text(status) +
                                  "; the values before it stay written");
    }
    return update.End() ? PS_OK : PS_E_NOT_STORED;
  }

 private:
  const ps_printer* printer_;
  std::vector<RegistryWrite> writes_;
};

int SetRegistryValues(ps_printer* printer, const ps_setting_value* values, size_t count) {
  if (printer == nullptr || (values == nullptr && count > 0)) return PS_E_INVALID_ARGUMENT;
  RegistryValues place(printer);
  // Every value is checked before any is written.
  for (size_t i = 0; i < count; ++i) {
    const ps_setting_value& v = values[i];
    const int status = v.text != nullptr ? SetText(place, v.setting, v.text)
                                         : SetNumber(place, v.setting, Call::Int, v.number);
    if (status != PS_OK) return status;
  }
  return place.Store();
}

}  // namespace
}  // namespace ps::capi

using ps::capi::Call;
using ps::capi::Guarded;
using ps::capi::PrinterPlace;

extern "C" {

int PS_CALL ps_get_int(ps_printer* printer, const char* setting, int* value) {
  return Guarded(
      [&] {
        PrinterPlace place(printer);
        return ps::capi::GetNumber(place, setting, Call::Int, value);
      },
      setting);
}

int PS_CALL ps_set_int(ps_printer* printer, const char* setting, int value) {
  return Guarded(
      [&] {
        PrinterPlace place(printer);
        return ps::capi::SetNumber(place, setting, Call::Int, value);
      },
      setting);
}

int PS_CALL ps_get_bool(ps_printer* printer, const char* setting, int* value) {
  return Guarded(
      [&] {
        PrinterPlace place(printer);
        return ps::capi::GetNumber(place, setting, Call::Bool, value);
      },
      setting);
}

int PS_CALL ps_set_bool(ps_printer* printer, const char* setting, int value) {
  return Guarded(
      [&] {
        PrinterPlace place(printer);
        return ps::capi::SetNumber(place, setting, Call::Bool, value);
      },
      setting);
}

int PS_CALL ps_get_text(ps_printer* printer, const char* setting, char* buffer, size_t size,
                        size_t* needed) {
  return Guarded(
      [&] {
        PrinterPlace place(printer);
        std::string text;
        const int status = ps::capi::GetText(place, setting, &text);
        return status != PS_OK ? status : ps::capi::CopyOut(text, buffer, size, needed);
      },
      setting);
}

int PS_CALL ps_set_text(ps_printer* printer, const char* setting, const char* value) {
  return Guarded(
      [&] {
        PrinterPlace place(printer);
        return ps::capi::SetText(place, setting, value);
      },
      setting);
}

int PS_CALL ps_set_registry_values(ps_printer* printer, const ps_setting_value* values,
                                   size_t count) {
  return Guarded([&] { return ps::capi::SetRegistryValues(printer, values, count); });
}

int PS_CALL ps_select_paper(ps_printer* printer, const char* name) {
  return ps_set_text(printer, "page-size", name);
}

}  // extern "C"
