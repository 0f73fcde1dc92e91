// Settings by name: the schema entry says which store and which setting
// functions serve the name; each call opens that store, calls them and ends
// the access, storing nothing when it refuses the value.
#include <cstdio>
#include <cstring>
#include <string>

#include "capi/capi_support.h"
#include "capi/utf8_text.h"
#include "papers/paper_names.h"
#include "papers/paper_selection.h"
#include "registry_prefs/page_bands.h"
#include "schema/schema.h"
#include "settings/record_settings.h"

namespace ps::capi {

using schema::Access;
using schema::Entry;

bool Suits(const Entry& e, Call call) {
  switch (e.info.type) {
    case PS_TYPE_INTEGER:
      return call == Call::Int;
    case PS_TYPE_BOOLEAN:
      return call == Call::Bool || call == Call::Int;
    case PS_TYPE_ENUMERATION:
    case PS_TYPE_PAPER:
      return call == Call::Int || call == Call::Text;
    case PS_TYPE_TEXT:
      return call == Call::Text;
  }
  return false;
}

// Finds the entry for a call of this kind.
static int Lookup(const ps_printer* printer, const char* setting, Call call, const Entry** entry) {
  if (printer == nullptr || setting == nullptr) return PS_E_INVALID_ARGUMENT;
  *entry = schema::Find(setting);
  if (*entry == nullptr) return PS_E_NO_SUCH_SETTING;
  return Suits(**entry, call) ? PS_OK : PS_E_WRONG_TYPE;
}

int CheckNumber(const Entry& e, Call call, int* value) {
  if (!e.info.writable) return PS_E_READ_ONLY;
  if (call == Call::Bool) *value = *value != 0 ? 1 : 0;
  if (*value < e.info.minimum || *value > e.info.maximum) return PS_E_OUT_OF_RANGE;
  return PS_OK;
}

int ReadViewNumber(const schema::DevModeView& view, const Entry& e, int* value) {
  const platform::DevModeA& dm = *view.devMode;
  switch (e.access) {
    case Access::PageSize:
      *value = dm.dmPaperSize;
      return PS_OK;
    case Access::PageWidth:
      *value = dm.dmPaperWidth;
      return PS_OK;
    case Access::PageHeight:
      *value = dm.dmPaperLength;
      return PS_OK;
    default:
      break;
  }
  return schema::ReadNumber(view, e, value) ? PS_OK : PS_E_STORE_UNREACHABLE;
}

int ReadViewText(const schema::DevModeView& view, const Entry& e, std::string* text) {
  if (view.block == nullptr) return PS_E_STORE_UNREACHABLE;
  platform::WChar wide[kLargestTextUnits + 1];
  ReadWideTextSetting(*view.block, e.field, wide);
  return WideToUtf8(wide, text);
}

int EnumerationValue(const Entry& e, const char* name, int* value) {
  for (unsigned i = 0; i < e.info.value_count; ++i) {
    if (std::strcmp(e.info.values[i].name, name) == 0) {
      *value = e.info.values[i].value;
      return PS_OK;
    }
  }
  return PS_E_OUT_OF_RANGE;
}

namespace {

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

int WriteBandRecord(const ps_printer& printer, prefs::Band band, const BandRecord& r) {
  const short numbers[3] = {static_cast<short>(r.numbers[0]), static_cast<short>(r.numbers[1]),
                            static_cast<short>(r.numbers[2])};
  std::string content(r.content, strnlen(r.content, sizeof r.content));
  std::string font(r.fontName, strnlen(r.fontName, sizeof r.fontName));
  return prefs::WriteBand(printer.name, band, content.c_str(), font.c_str(), numbers)
             ? PS_OK
             : PS_E_NOT_STORED;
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
  BandRecord r;
  if (const int status = ReadBandRecord(printer, BandOf(e), &r); status != PS_OK) return status;
  r.numbers[e.slot] = value;
  return WriteBandRecord(printer, BandOf(e), r);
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

// ---- DEVMODE-kept settings ----------------------------------------------------

int ReadDevModeNumber(const ps_printer& printer, const Entry& e, int* value) {
  DevModeAccess access(printer.name, DevModeAccess::kReadNoCommit);
  if (access.DevMode() == nullptr) return EmptyAccessStatus(printer);
  return ReadViewNumber(ViewOf(access), e, value);
}

// Commits an access that stores only when told: stored and announced, or
// nothing stored. The status is the one place the C API maps the access's
// commit, the update span's End() included.
int Commit(DevModeAccess& access) {
  const DevModeAccess::CommitResult committed = access.Commit();
  return committed.stored ? PS_OK : PS_E_NOT_STORED;
}

// Selects a paper by id (name null) or by name.
int SelectPaper(const ps_printer& printer, int id, const platform::WChar* name) {
  papers::PaperCatalogue catalogue;
  if (const int status = Catalogue(printer, &catalogue); status != PS_OK) return status;
  const papers::PaperEntry* paper =
      name != nullptr ? catalogue.FindByName(name) : catalogue.FindById(id);
  if (paper == nullptr) return PS_E_NO_SUCH_PAPER;
  DevModeAccess access(printer.name, DevModeAccess::kWriteNoCommitAtEnd);
  if (access.DevMode() == nullptr) return EmptyAccessStatus(printer);
  const bool selected = name != nullptr
                            ? papers::SelectPaperByName(*access.DevMode(), catalogue, name)
                            : papers::SelectPaperById(*access.DevMode(), catalogue, id);
  if (!selected) {
    return PS_E_NO_SUCH_PAPER;
  }
  return Commit(access);
}

int ResizePaper(const ps_printer& printer, papers::PaperSide side, int value) {
  DevModeAccess access(printer.name, DevModeAccess::kWriteNoCommitAtEnd);
  if (access.DevMode() == nullptr) return EmptyAccessStatus(printer);
  int width = 0;
  int height = 0;
  if (!papers::ResizeCustomPaper(*access.DevMode(), side, value, &width, &height)) {
    return PS_E_NOT_APPLICABLE;
  }
  // The custom size is recorded once the DEVMODE holds it.
  if (const int status = Commit(access); status != PS_OK) return status;
  papers::StoreCustomPaperSize(printer.name, width, height);
  return PS_OK;
}

int WriteDevModeNumber(const ps_printer& printer, const Entry& e, int value) {
  switch (e.access) {
    case Access::PageSize:
      return SelectPaper(printer, value, nullptr);
    case Access::PageWidth:
      return ResizePaper(printer, papers::PaperSide::Width, value);
    case Access::PageHeight:
      return ResizePaper(printer, papers::PaperSide::Length, value);
    default:
      break;
  }
  DevModeAccess access(printer.name, DevModeAccess::kWriteNoCommitAtEnd);
  if (access.DevMode() == nullptr) return EmptyAccessStatus(printer);
  schema::DevModeView view = ViewOf(access);
  if (!schema::ApplyNumber(view, e, value)) {
    return PS_E_STORE_UNREACHABLE;
  }
  return Commit(access);
}

// ---- Numbers ------------------------------------------------------------------

int GetNumber(ps_printer* printer, const char* setting, Call call, int* value) {
  const Entry* e = nullptr;
  if (const int status = Lookup(printer, setting, call, &e); status != PS_OK) return status;
  if (value == nullptr) return PS_E_INVALID_ARGUMENT;
  int read = 0;
  const int status = e->info.store == PS_STORE_REGISTRY ? ReadRegistryNumber(*printer, *e, &read)
                                                        : ReadDevModeNumber(*printer, *e, &read);
  if (status == PS_OK) *value = read;
  return status;
}

int SetNumber(ps_printer* printer, const char* setting, Call call, int value) {
  const Entry* e = nullptr;
  if (const int status = Lookup(printer, setting, call, &e); status != PS_OK) return status;
  if (const int status = CheckNumber(*e, call, &value); status != PS_OK) return status;
  return e->info.store == PS_STORE_REGISTRY ? WriteRegistryNumber(*printer, *e, value)
                                            : WriteDevModeNumber(*printer, *e, value);
}

// ---- Texts --------------------------------------------------------------------

int ReadRecordText(const ps_printer& printer, const Entry& e, std::string* text) {
  DevModeAccess access(printer.name, DevModeAccess::kReadNoCommit);
  if (access.DevMode() == nullptr) return EmptyAccessStatus(printer);
  return ReadViewText(ViewOf(access), e, text);
}

int WriteRecordText(const ps_printer& printer, const Entry& e, const char* utf8) {
  std::u16string wide;
  if (const int status = Utf8ToWide(utf8, &wide); status != PS_OK) return status;
  if (wide.size() + 1 > e.info.text_capacity) return PS_E_OUT_OF_RANGE;
  DevModeAccess access(printer.name, DevModeAccess::kWriteNoCommitAtEnd);
  if (access.DevMode() == nullptr) return EmptyAccessStatus(printer);
  PrivateSettingsBlock* block = access.PrivateBlock();
  if (block == nullptr || !ApplyWideTextSetting(*block, e.field, wide.data(), wide.size())) {
    return block == nullptr ? PS_E_STORE_UNREACHABLE : PS_E_OUT_OF_RANGE;
  }
  return Commit(access);
}

int ReadBandText(const ps_printer& printer, const Entry& e, std::string* text) {
  BandRecord r;
  if (const int status = ReadBandRecord(printer, BandOf(e), &r); status != PS_OK) return status;
  std::size_t capacity = 0;
  const char* field = BandText(r, e, &capacity);
  return AnsiToUtf8(std::string(field, strnlen(field, capacity)).c_str(), text);
}

int WriteBandText(const ps_printer& printer, const Entry& e, const char* utf8) {
  std::string ansi;
  if (const int status = Utf8ToAnsi(utf8, &ansi); status != PS_OK) return status;
  if (ansi.size() + 1 > e.info.text_capacity) return PS_E_OUT_OF_RANGE;
  BandRecord r;
  if (const int status = ReadBandRecord(printer, BandOf(e), &r); status != PS_OK) return status;
  std::size_t capacity = 0;
  char* field = BandText(r, e, &capacity);
  std::memset(field, 0, capacity);
  std::memcpy(field, ansi.data(), ansi.size());
  return WriteBandRecord(printer, BandOf(e), r);
}

}  // namespace

// An enumeration's name, or its number in decimal when it has none.
std::string EnumerationName(const Entry& e, int value) {
  for (unsigned i = 0; i < e.info.value_count; ++i)
    if (e.info.values[i].value == value) return e.info.values[i].name;
  return std::to_string(value);
}

// A paper's name, or its id in decimal when the catalogue lacks it.
int PaperName(const ps_printer& printer, int id, std::string* text) {
  papers::PaperCatalogue catalogue;
  if (const int status = Catalogue(printer, &catalogue); status != PS_OK) return status;
  const papers::PaperEntry* paper = catalogue.FindById(id);
  if (paper == nullptr) {
    *text = std::to_string(id);
    return PS_OK;
  }
  return WideToUtf8(paper->name, text);
}

namespace {

int GetText(ps_printer* printer, const char* setting, std::string* text) {
  const Entry* e = nullptr;
  if (const int status = Lookup(printer, setting, Call::Text, &e); status != PS_OK) return status;
  switch (e->info.type) {
    case PS_TYPE_ENUMERATION:
    case PS_TYPE_PAPER: {
      int value = 0;
      const int status = e->info.store == PS_STORE_REGISTRY
                             ? ReadRegistryNumber(*printer, *e, &value)
                             : ReadDevModeNumber(*printer, *e, &value);
      if (status != PS_OK) return status;
      if (e->info.type == PS_TYPE_PAPER) return PaperName(*printer, value, text);
      *text = EnumerationName(*e, value);
      return PS_OK;
    }
    default:
      return e->info.store == PS_STORE_REGISTRY ? ReadBandText(*printer, *e, text)
                                                : ReadRecordText(*printer, *e, text);
  }
}

int SetText(ps_printer* printer, const char* setting, const char* value) {
  const Entry* e = nullptr;
  if (const int status = Lookup(printer, setting, Call::Text, &e); status != PS_OK) return status;
  if (value == nullptr) return PS_E_INVALID_ARGUMENT;
  if (!e->info.writable) return PS_E_READ_ONLY;
  switch (e->info.type) {
    case PS_TYPE_ENUMERATION: {
      int number = 0;
      if (const int status = EnumerationValue(*e, value, &number); status != PS_OK) return status;
      return WriteDevModeNumber(*printer, *e, number);
    }
    case PS_TYPE_PAPER: {
      std::u16string wide;
      if (const int status = Utf8ToWide(value, &wide); status != PS_OK) return status;
      return SelectPaper(*printer, 0, wide.c_str());
    }
    default:
      return e->info.store == PS_STORE_REGISTRY ? WriteBandText(*printer, *e, value)
                                                : WriteRecordText(*printer, *e, value);
  }
}

}  // namespace
}  // namespace ps::capi

using ps::capi::Call;
using ps::capi::Guarded;

extern "C" {

int PS_CALL ps_get_int(ps_printer* printer, const char* setting, int* value) {
  return Guarded([&] { return ps::capi::GetNumber(printer, setting, Call::Int, value); });
}

int PS_CALL ps_set_int(ps_printer* printer, const char* setting, int value) {
  return Guarded([&] { return ps::capi::SetNumber(printer, setting, Call::Int, value); });
}

int PS_CALL ps_get_bool(ps_printer* printer, const char* setting, int* value) {
  return Guarded([&] { return ps::capi::GetNumber(printer, setting, Call::Bool, value); });
}

int PS_CALL ps_set_bool(ps_printer* printer, const char* setting, int value) {
  return Guarded([&] { return ps::capi::SetNumber(printer, setting, Call::Bool, value); });
}

int PS_CALL ps_get_text(ps_printer* printer, const char* setting, char* buffer, size_t size,
                        size_t* needed) {
  return Guarded([&] {
    std::string text;
    const int status = ps::capi::GetText(printer, setting, &text);
    return status != PS_OK ? status : ps::capi::CopyOut(text, buffer, size, needed);
  });
}

int PS_CALL ps_set_text(ps_printer* printer, const char* setting, const char* value) {
  return Guarded([&] { return ps::capi::SetText(printer, setting, value); });
}

int PS_CALL ps_select_paper(ps_printer* printer, const char* name) {
  return ps_set_text(printer, "page-size", name);
}

}  // extern "C"
